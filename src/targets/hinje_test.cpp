// The hinge push: the first push at the start step, and the strict edges of the push zone.
#include "targets/hinje.h"

#include <gtest/gtest.h>

#include <cmath>

#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

class HinjeTest : public TargetTest {
 protected:
  // The zone is symmetric, from -0.15 to 0.15, and the least speed is 60; the cases below are
  // chosen around these numbers.
  Hinje& makeHinge() {
    auto& o = engine.createObject("swing");
    o.add<Rigidbody2D>();
    auto& h = o.add<Hinje>();
    h.rightPushRange = 0.15f;
    h.leftPushRange = -0.15f;
    h.velocityThreshold = 60;
    return h;
  }
  static Rigidbody2D& body(Hinje& h) { return *h.gameObject().get<Rigidbody2D>(); }
  /// Turns the object so that the z component of its rotation quaternion is `z`.
  static void turnTo(Hinje& h, float z) {
    // A turn by an angle about z has the quaternion z sin(angle / 2), so the angle is twice the
    // arcsine, converted to degrees. For z 0.1 that is about 11.5 degrees.
    h.gameObject().setRotation(2 * std::asin(z) / kDegToRad);
  }
};

// While the component is disabled its start step is held back, so three frames leave the body
// still. The first frame after enabling gives the push and fills in rb2D.
TEST_F(HinjeTest, StartStepGivesTheFirstPushWhenFirstEnabled) {
  Hinje& h = makeHinge();
  h.setEnabled(false);
  driver.run(3);
  EXPECT_FLOAT_EQ(body(h).angularVelocity(), 0);
  h.setEnabled(true);
  driver.run(1);
  EXPECT_FLOAT_EQ(body(h).angularVelocity(), 60);
  EXPECT_EQ(h.rb2D.get(), &body(h));
}

struct Swing {
  const char* name;
  float z;
  float v;
  float after;
};

class HinjePush : public HinjeTest, public ::testing::WithParamInterface<Swing> {};

// The first frame uses up the start push, which would otherwise overwrite the case's speed. Push
// is then called directly, so no physics step changes the angle or speed in between.
TEST_P(HinjePush, RaisesTheAngularSpeedOnlyInsideTheZone) {
  Hinje& h = makeHinge();
  driver.run(1);
  turnTo(h, GetParam().z);
  body(h).setAngularVelocity(GetParam().v);
  h.Push();
  EXPECT_FLOAT_EQ(body(h).angularVelocity(), GetParam().after);
}

// Both signs must agree for a push: at z 0.1 a speed of 10 becomes 60, while -10, turning back, is
// left alone.
INSTANTIATE_TEST_SUITE_P(
    Zone, HinjePush,
    ::testing::Values(Swing{"RightSlow", 0.1f, 10, 60}, Swing{"LeftSlow", -0.1f, -10, -60},
                      Swing{"AtRest", 0, 0, 0}, Swing{"UnturnedButMoving", 0, 10, 10},
                      Swing{"TurnedButStill", 0.1f, 0, 0}, Swing{"RightAtThreshold", 0.1f, 60, 60},
                      Swing{"RightFaster", 0.1f, 90, 90}, Swing{"RightTurningBack", 0.1f, -10, -10},
                      Swing{"LeftTurningBack", -0.1f, 10, 10},
                      Swing{"LeftAtThreshold", -0.1f, -60, -60},
                      Swing{"BeyondRightEdge", 0.2f, 10, 10},
                      Swing{"BeyondLeftEdge", -0.2f, -10, -10}),
    [](const auto& info) { return std::string(info.param.name); });

// The start push is spent in the first frame, so the rise from 5 to 60 can only come from the
// frame step.
TEST_F(HinjeTest, TheFrameStepPushes) {
  Hinje& h = makeHinge();
  driver.run(1);
  turnTo(h, 0.05f);
  body(h).setAngularVelocity(5);
  driver.run(1);
  EXPECT_FLOAT_EQ(body(h).angularVelocity(), 60);
}

}  // namespace
}  // namespace sky::targets_test
