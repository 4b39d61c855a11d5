// Particles and trails: bursts, streams, lifetimes, the emission cone, and that effects never
// draw from the game's seeded random sequence.
#include "platform/anim/effects_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/headless.h"
#include "platform/core/random.h"

namespace sky {
namespace {

// Every test steps time by this amount, so frame counts read as time: 30 frames are half a second,
// 60 are one second.
constexpr double kDt = 1.0 / 60.0;

// Each test gets an engine with just the effects system added, steps it with the driver and reads
// the component's own particle or point list afterwards.
class EffectsSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.addSystem(std::make_unique<EffectsSystem>()); }
  // With playOnAwake off before the first frame, nothing is emitted until the test calls play().
  ParticleSystem& particlesAt(Vec3 pos, float rotation = 0) {
    auto& o = engine.createObject("Sparks");
    o.setPosition(pos);
    o.setLocalRotation(rotation);
    auto& ps = o.add<ParticleSystem>();
    ps.playOnAwake = false;
    return ps;
  }
  // Must stay declared before the driver, which is constructed from it.
  Engine engine;
  HeadlessDriver driver{engine, kDt};
};

TEST_F(EffectsSystemTest, ABurstEmitsItsCountAndDiesAfterItsLifetime) {
  ParticleSystem& ps = particlesAt({1, 2, 0});
  ps.burstCount = 25;
  ps.lifetime = 0.5f;
  driver.run(2);
  EXPECT_TRUE(ps.particles.empty());  // not playing on awake

  ps.play();
  // A frame moves the existing particles before it emits, so the new ones still have age 0 and sit
  // exactly on the object's position.
  driver.run(1);
  ASSERT_EQ(ps.particles.size(), 25u);
  for (const auto& p : ps.particles) {
    EXPECT_EQ(p.position, (Vec3{1, 2, 0}));
    float speed = p.velocity.magnitude();
    EXPECT_GE(speed, ps.speedMin - 1e-4f);
    EXPECT_LE(speed, ps.speedMax + 1e-4f);
  }
  driver.run(28);  // 28/60 s < 0.5 s
  EXPECT_EQ(ps.particles.size(), 25u);
  // These frames bring the age to 30/60 = 0.5 s. A particle is dropped once its age is within 1e-6
  // of its lifetime, so float rounding does not delay it a frame.
  driver.run(2);
  EXPECT_TRUE(ps.particles.empty());
  EXPECT_EQ(ps.playCount(), 1);
}

TEST_F(EffectsSystemTest, PlayOnAwakePlaysOnTheFirstActiveFrameAndAgainAfterReactivation) {
  auto& o = engine.createObject("Puff");
  auto& ps = o.add<ParticleSystem>();
  ps.burstCount = 4;
  // Long enough that only deactivation can empty the list in this test.
  ps.lifetime = 10;
  driver.run(1);
  EXPECT_EQ(ps.playCount(), 1);
  EXPECT_EQ(ps.particles.size(), 4u);
  driver.run(5);
  EXPECT_EQ(ps.playCount(), 1);

  o.setActive(false);
  // The system notices a change of activity only when a frame runs. Without this frame, switching
  // off and on again would go unseen and no second play would follow.
  driver.run(1);
  EXPECT_TRUE(ps.particles.empty());  // an inactive effect shows nothing
  o.setActive(true);
  driver.run(1);
  EXPECT_EQ(ps.playCount(), 2);
  EXPECT_EQ(ps.particles.size(), 4u);
}

TEST_F(EffectsSystemTest, AStreamEmitsAtItsRateForItsDurationUnlessLooping) {
  ParticleSystem& once = particlesAt({});
  ParticleSystem& looped = particlesAt({});
  for (ParticleSystem* ps : {&once, &looped}) {
    // With no burst and a lifetime longer than the test, the list size is the total the stream has
    // emitted.
    ps->burstCount = 0;
    ps->emissionRate = 30;
    ps->duration = 1;
    ps->lifetime = 100;
    ps->play();
  }
  looped.loop = true;
  driver.run(30);
  // 30 per second at 1/60 s adds 0.5 a frame to the accumulator, so one particle comes out every
  // second frame: 15 after 30 frames.
  EXPECT_NEAR(static_cast<double>(once.particles.size()), 15, 1);
  driver.run(60);
  EXPECT_NEAR(static_cast<double>(once.particles.size()), 30, 1);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_NEAR(static_cast<double>(looped.particles.size()), 45, 1);
  EXPECT_TRUE(looped.isPlaying());
  once.stop();
  looped.stop();
  // Stopping ends emission but leaves living particles alone; another half second of streaming
  // would have added 15.
  driver.run(30);
  EXPECT_NEAR(static_cast<double>(looped.particles.size()), 45, 1);
}

TEST_F(EffectsSystemTest, ParticlesLeaveInAConeAroundTheObjectsUpAndFallWithGravity) {
  ParticleSystem& narrow = particlesAt({0, 0, 0}, 90);  // up points to -x
  narrow.spreadDegrees = 0;
  narrow.burstCount = 5;
  narrow.speedMin = narrow.speedMax = 2;
  ParticleSystem& cone = particlesAt({0, 0, 0});
  // The spread is the full opening angle, so 60 allows -30 to 30 degrees from up.
  cone.spreadDegrees = 60;
  cone.burstCount = 200;
  ParticleSystem& heavy = particlesAt({0, 0, 0});
  heavy.spreadDegrees = 0;
  heavy.burstCount = 1;
  heavy.speedMin = heavy.speedMax = 0;
  heavy.gravity = 1;
  for (ParticleSystem* ps : {&narrow, &cone, &heavy}) {
    ps->lifetime = 10;
    ps->play();
  }
  driver.run(1);
  for (const auto& p : narrow.particles) {
    EXPECT_NEAR(p.velocity.x, -2, 1e-4);
    EXPECT_NEAR(p.velocity.y, 0, 1e-4);
  }
  float minAngle = 180, maxAngle = -180;
  for (const auto& p : cone.particles) {
    // Undoes the launch direction, which is (-sin a, cos a) for an angle a from up: 30 degrees
    // gives (-0.5, 0.87) and comes back as 30.
    float fromUp = std::atan2(-p.velocity.x, p.velocity.y) / kDegToRad;
    minAngle = std::min(minAngle, fromUp);
    maxAngle = std::max(maxAngle, fromUp);
  }
  EXPECT_GE(minAngle, -30.001f);
  EXPECT_LE(maxAngle, 30.001f);
  EXPECT_LT(minAngle, -20);  // the cone is used, not just its axis
  EXPECT_GT(maxAngle, 20);

  driver.run(60);
  ASSERT_EQ(heavy.particles.size(), 1u);
  EXPECT_NEAR(heavy.particles[0].velocity.y, -9.81f, 0.01f);
  // Velocity is updated before position, so the fall after 60 steps is 9.81 / 3600 * (60 * 61 /
  // 2), about 4.99.
  EXPECT_LT(heavy.particles[0].position.y, -4);
  EXPECT_NEAR(narrow.particles[0].position.x, -2, 1e-3);
}

// The game's random sequence after some frames, with or without an effect playing meanwhile.
std::vector<int> gameDraws(bool withEffects) {
  Engine e;
  if (withEffects) e.addSystem(std::make_unique<EffectsSystem>());
  auto& o = e.createObject("Fx");
  auto& ps = o.add<ParticleSystem>();
  ps.burstCount = 50;
  ps.emissionRate = 100;
  ps.loop = true;
  HeadlessDriver d(e, kDt);
  // Seeding on each call lets the two sequences be compared whichever is made first.
  seedRandom(1234);
  std::vector<int> draws;
  for (int i = 0; i < 20; ++i) {
    d.run(1);
    draws.push_back(randomRange(0, 1000000));
  }
  // Shows that the effect really emitted in one case and not in the other; otherwise equal draws
  // would prove nothing.
  EXPECT_EQ(withEffects, !ps.particles.empty());
  return draws;
}

TEST_F(EffectsSystemTest, EffectsLeaveTheGamesRandomSequenceAlone) {
  EXPECT_EQ(gameDraws(true), gameDraws(false));
}

TEST_F(EffectsSystemTest, TwoRunsWithTheSameSeedMakeTheSameParticles) {
  auto run = [] {
    Engine e;
    e.addSystem(std::make_unique<EffectsSystem>(42));
    auto& ps = e.createObject("Fx").add<ParticleSystem>();
    HeadlessDriver(e, kDt).run(3);
    std::vector<float> v;
    // The x velocity depends on both the random angle and the random speed.
    for (const auto& p : ps.particles) v.push_back(p.velocity.x);
    return v;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(EffectsSystemTest, ATrailKeepsRecentPositionsWhileEnabledAndClearsWhenDisabled) {
  auto& o = engine.createObject("Knife");
  auto& tr = o.add<TrailRenderer>();
  tr.time = 0.25f;
  tr.setEnabled(false);
  auto moveUp = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // Moving before each frame gives the trail a new position to record every time.
      o.setPosition(o.position() + Vec3{0, 0.1f, 0});
      driver.run(1);
    }
  };
  moveUp(5);
  EXPECT_TRUE(tr.points.empty());

  tr.setEnabled(true);
  moveUp(3);
  ASSERT_EQ(tr.points.size(), 3u);
  EXPECT_NEAR(tr.points.back().position.y, o.position().y, 1e-5);
  EXPECT_LT(tr.points.front().born, tr.points.back().born);

  moveUp(60);  // only a quarter second of points is kept
  // Points up to 0.25 s old stay: 15 frames back plus the current one makes 16.
  EXPECT_NEAR(static_cast<double>(tr.points.size()), 16, 1);
  for (const auto& p : tr.points) EXPECT_LE(engine.time() - p.born, 0.25 + 1e-6);

  driver.run(3);  // at rest: no new points pile up on the same spot
  EXPECT_LE(tr.points.size(), 16u);

  tr.setEnabled(false);
  driver.run(1);
  EXPECT_TRUE(tr.points.empty());

  // Re-enabled elsewhere: no ribbon back to the old place.
  o.setPosition({5, 5, 0});
  tr.setEnabled(true);
  driver.run(1);
  ASSERT_EQ(tr.points.size(), 1u);
  EXPECT_EQ(tr.points[0].position, (Vec3{5, 5, 0}));
}

}  // namespace
}  // namespace sky
