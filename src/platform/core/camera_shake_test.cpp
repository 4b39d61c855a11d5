// The view shake: how kicks add up, fade and stay inside their amplitude.
#include "platform/core/camera_shake.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sky {
namespace {

TEST(CameraShake, AKickFadesOutWithinItsTimeAndStaysInsideItsAmplitude) {
  CameraShake s;
  EXPECT_EQ(s.offset(0), (Vec2{}));
  s.kick(0.03f, 0.2f, 10);
  EXPECT_FLOAT_EQ(s.amplitude(10), 0.03f);
  bool moved = false;
  for (int frame = 0; frame < 60; ++frame) {
    const double t = 10 + frame / 60.0;
    const Vec2 o = s.offset(t);
    EXPECT_LE(std::fabs(o.x), s.amplitude(t) + 1e-7f);
    EXPECT_LE(std::fabs(o.y), s.amplitude(t) + 1e-7f);
    moved = moved || o.length() > 0.005f;
    // The kick ends at about 10.2; the margin keeps this check away from the exact end, where
    // float rounding of the duration would decide.
    if (t >= 10.21) {
      EXPECT_EQ(o, (Vec2{})) << "frame " << frame;
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_LT(s.amplitude(10.1), s.amplitude(10.05));
}

TEST(CameraShake, KicksAddUpToTheCapAndReducedMotionIgnoresThem) {
  struct Case {
    const char* what;
    bool enabled;
    int kicks;
    float expected;
  };
  // Kicks at the same instant lose nothing to fading: two give 0.03 + 0.03 = 0.06, while five
  // would reach 0.15 and stop at maxAmplitude.
  for (const Case& c :
       {Case{"one kick", true, 1, 0.03f}, Case{"two at once", true, 2, 0.06f},
        Case{"five at once: capped", true, 5, 0.08f}, Case{"reduced motion", false, 3, 0.0f}}) {
    SCOPED_TRACE(c.what);
    CameraShake s;
    s.enabled = c.enabled;
    for (int i = 0; i < c.kicks; ++i) s.kick(0.03f, 0.2f, 1);
    EXPECT_NEAR(s.amplitude(1), c.expected, 1e-6f);
    // Capped kicks still count; disabled ones return before the counter.
    EXPECT_EQ(s.kicks(), c.enabled ? c.kicks : 0);
  }
}

TEST(CameraShake, ALaterShortKickKeepsTheLongerShakeGoing) {
  CameraShake s;
  s.kick(0.06f, 0.4f, 0);
  // At 0.1 a quarter of the first shake has passed, leaving 0.06 * 0.75 * 0.75 = 0.03375 and 0.3
  // seconds. The merged shake keeps those 0.3 seconds and ends at 0.4.
  s.kick(0.01f, 0.05f, 0.1);
  EXPECT_GT(s.amplitude(0.3), 0.0f);
  EXPECT_EQ(s.amplitude(0.41), 0.0f);
}

}  // namespace
}  // namespace sky
