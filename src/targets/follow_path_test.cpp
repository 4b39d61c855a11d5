// The path follower: where it starts, how it moves, when it takes the next waypoint and the
// "fall" flag, and its two errors.
#include "targets/follow_path.h"

#include <gtest/gtest.h>

#include "platform/testing/log_capture.h"
#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

class FollowPathTest : public TargetTest {
 protected:
  // The fields are set after the component is added, which works because the start step waits for
  // the next driver run. A null path is allowed, for the error cases.
  FollowPath& makeFollower(MovementPath* path, Vec3 at = {9, 9, 0}, float speed = 1,
                           FollowPath::MovementType type = FollowPath::MovementType::MoveTowards) {
    auto& o = engine.createObject("mover");
    o.setPosition(at);
    o.add<Animator>();
    auto& f = o.add<FollowPath>();
    f.myPath = path;
    f.speed = speed;
    f.type = type;
    return f;
  }
  static Vec3 pos(FollowPath& f) { return f.gameObject().position(); }
  // Needs the Animator that makeFollower adds; there is no null check here.
  static bool falling(FollowPath& f) { return f.gameObject().get<Animator>()->getBool("fall"); }
};

// The tolerance absorbs the rounding that builds up over many small float steps.
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

// Notes where its object stands at its own start step, which runs after the follower's.
class PlacementProbe : public Behaviour {
 public:
  Vec3 seenAtStart{-1, -1, -1};
  void start() override { seenAtStart = gameObject().position(); }
};

// The cursor is set to 1, so the start must be (1, 2, 0) and not waypoint 0. The probe reads the
// position during the start steps, so a later frame step cannot be what put the object there.
TEST_F(FollowPathTest, StartsOnTheWaypointAtThePathsCursorBeforeAnyFrameStep) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}});
  path.movingTo = 1;
  FollowPath& f = makeFollower(&path, {9, 9, 0}, 0);
  auto& probe = f.gameObject().add<PlacementProbe>();
  driver.run(1);
  EXPECT_EQ(probe.seenAtStart, (Vec3{1, 2, 0}));
}

TEST_F(FollowPathTest, MoveTowardsGoesStraightAtConstantSpeed) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {3, 4, 0}});
  FollowPath& f = makeFollower(&path, {}, 6);  // 0.1 units per frame
  // Half a frame's step, so that the follower has to land on a waypoint before it takes the next
  // and does not turn round one step early.
  f.maxDistanceToGoal = 0.05f;
  driver.run(1);  // placed on waypoint 0, which counts as reached: heads for 1
  expectNear(pos(f), {0, 0, 0});
  // Ten steps cover 1 unit of the 5 unit way, a fifth of (3, 4, 0).
  driver.run(10);
  expectNear(pos(f), {0.6f, 0.8f, 0});
  driver.run(40);  // 50 steps of 0.1: lands on waypoint 1 and heads back for 0
  expectNear(pos(f), {3, 4, 0});
  driver.run(1);
  expectNear(pos(f), {2.94f, 3.92f, 0});
}

// Speed 6 at 60 frames per second gives the fraction 0.1. The first frame only takes waypoint 1;
// the next moves 0.1 x 6 = 0.6, and the one after 0.1 x 5.4 = 0.54.
TEST_F(FollowPathTest, LerpTowardsTakesAFixedFractionOfTheRemainingWay) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {6, 0, 0}});
  FollowPath& f = makeFollower(&path, {}, 6, FollowPath::MovementType::LerpTowards);
  driver.run(1);
  driver.run(1);  // a tenth of the way
  expectNear(pos(f), {0.6f, 0, 0});
  driver.run(1);  // a tenth of what is left
  expectNear(pos(f), {0.6f + 0.54f, 0, 0});
}

// Speed 90 gives a fraction of 1.5 per frame, which is clamped to 1. The object therefore lands on
// the waypoint without overshooting, and exact comparison works.
TEST_F(FollowPathTest, LerpWithAWholeFractionReachesEachWaypointInOneFrame) {
  MovementPath& path = makePath(engine, {{0, 5, 0}, {4, 5, 2}, {1, 1, 1}});
  FollowPath& f = makeFollower(&path, {}, 90, FollowPath::MovementType::LerpTowards);
  driver.run(1);
  driver.run(1);
  EXPECT_EQ(pos(f), (Vec3{4, 5, 2}));
  driver.run(1);
  EXPECT_EQ(pos(f), (Vec3{1, 1, 1}));
}

TEST_F(FollowPathTest, TakesTheNextWaypointOnlyWhenStrictlyCloserThanTheGoal) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  FollowPath& f = makeFollower(&path, {}, 0);
  f.maxDistanceToGoal = 0.5f;
  driver.run(1);  // standing on waypoint 0 with speed 0 still takes waypoint 1
  EXPECT_EQ(path.movingTo, 1);
  f.gameObject().setPosition({0.5f, 0, 0});  // exactly the goal distance away
  driver.run(1);
  EXPECT_EQ(path.movingTo, 1);
  f.gameObject().setPosition({0.51f, 0, 0});
  driver.run(1);
  EXPECT_EQ(path.movingTo, 2);
}

// The height of the second waypoint and the flag expected for it; the first waypoint is fixed at y
// 0.2.
struct Drop {
  const char* name;
  float nextY;
  bool fall;
};

class FollowPathFall : public FollowPathTest, public ::testing::WithParamInterface<Drop> {};

// With speed 0 the follower stays on waypoint 0, takes waypoint 1 in the first frame and sets the
// flag from the height difference. A second height of 0 makes that difference exactly 0.2f, which
// tests the strict edge without rounding.
TEST_P(FollowPathFall, FallIsSetWhenTheNextWaypointIsMoreThanATenthLower) {
  MovementPath& path = makePath(engine, {{0, 0.2f, 0}, {1, GetParam().nextY, 0}});
  FollowPath& f = makeFollower(&path, {}, 0);
  driver.run(1);
  EXPECT_EQ(path.movingTo, 1);
  EXPECT_EQ(falling(f), GetParam().fall);
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Waypoints, FollowPathFall,
                         ::testing::Values(Drop{"ExactlyPointTwoLower", 0, false},
                                           Drop{"MoreThanPointTwoLower", -0.001f, true},
                                           Drop{"Higher", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The way down is 3 units at 0.1 per frame. After 20 frames waypoint 1 is still about 1 unit away,
// so the flag keeps its value; 10 more frames reach it, and the climb to y 3 clears the flag.
TEST_F(FollowPathTest, FallChangesOnlyWhenAWaypointIsTaken) {
  MovementPath& path = makePath(engine, {{0, 3, 0}, {0, 0, 0}, {0, 3, 0}});
  FollowPath& f = makeFollower(&path, {}, 6);
  driver.run(1);
  EXPECT_TRUE(falling(f));  // heading down to waypoint 1
  driver.run(20);           // half way down: still falling
  EXPECT_TRUE(falling(f));
  driver.run(10);  // waypoint 1 reached: heading up
  EXPECT_FALSE(falling(f));
}

// A path with one waypoint hands out the same one again and again. From y 2 the way back is 1 unit
// at 0.05 per frame, 20 frames, so 30 are enough. Once there, the drop to the next waypoint is 0,
// which clears a flag set from outside.
TEST_F(FollowPathTest, OneWaypointMovesThereAndStays) {
  MovementPath& path = makePath(engine, {{1, 1, 0}});
  FollowPath& f = makeFollower(&path, {}, 3);
  driver.run(1);
  f.gameObject().setPosition({1, 2, 0});
  driver.run(30);
  EXPECT_EQ(pos(f), (Vec3{1, 1, 0}));
  f.gameObject().get<Animator>()->setBool("fall", true);
  driver.run(1);
  EXPECT_FALSE(falling(f));  // set again on every frame once there
}

// The walk's current waypoint becomes null, and the frame step returns before it moves or asks for
// another one. Nothing else advances the walk, so the follower does not recover.
TEST_F(FollowPathTest, ADestroyedCurrentWaypointStopsTheFollowerForGood) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {5, 0, 0}});
  FollowPath& f = makeFollower(&path, {}, 6);
  driver.run(5);
  destroy(*path.pathSequence[1]);
  driver.run(1);  // gone at the end of this frame
  // Read only after the frame in which the waypoint goes, because the follower can still move
  // during that frame.
  const Vec3 at = pos(f);
  driver.run(30);
  EXPECT_EQ(pos(f), at);
}

// The first of the 11 frames only takes waypoint 1; the other ten cover 1 unit. Ending at x 2 also
// shows that switching on does not repeat the start step, which would have put the object on
// waypoint 1 at x 6.
TEST_F(FollowPathTest, SwitchedOffItFreezesAndResumesTowardsTheSameWaypoint) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {6, 0, 0}});
  FollowPath& f = makeFollower(&path, {}, 6);
  driver.run(11);
  f.setEnabled(false);
  driver.run(10);
  expectNear(pos(f), {1, 0, 0});
  f.setEnabled(true);
  driver.run(10);
  expectNear(pos(f), {2, 0, 0});
}

struct Broken {
  const char* name;
  bool hasPath;
  const char* message;
};

class FollowPathErrors : public FollowPathTest, public ::testing::WithParamInterface<Broken> {};

// Without a path no walk is opened; with an empty path the walk has no current waypoint. Either
// way the frame step returns early, so 20 frames add no second message and the object stays at (2,
// 3, 0).
TEST_P(FollowPathErrors, LogsOnceAtTheStartStepAndNeverMoves) {
  testing::LogCapture log;
  setLogQuiet(true);
  MovementPath* path = GetParam().hasPath ? &makePath(engine, {}) : nullptr;
  FollowPath& f = makeFollower(path, {2, 3, 0}, 5);
  driver.run(20);
  EXPECT_EQ(log.count(LogLevel::Error, {GetParam().message, "mover"}), 1) << log.dump();
  EXPECT_EQ(log.lines().size(), 1u) << log.dump();
  EXPECT_EQ(pos(f), (Vec3{2, 3, 0}));
  // Quiet mode outlasts the test unless it is undone. The checks above are EXPECT, which do not
  // leave the body on failure, so this line is still reached.
  setLogQuiet(false);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FollowPathErrors,
    ::testing::Values(Broken{"NoPath", false,
                             "Movement Path cannot be null, I must have a path to follow."},
                      Broken{"NoWaypoints", true, "A path must have points in it to follow"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the cursor is shared: each follower keeps the waypoint it was last handed. When b moves the
// cursor to 2, a still heads for waypoint 1, and a's own next hand-out would be 3.
TEST_F(FollowPathTest, FollowersOfOnePathStepItsCursorTogether) {
  MovementPath& path = makePath(engine, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  FollowPath& a = makeFollower(&path, {}, 0);
  driver.run(1);  // a takes 0, is on it, takes 1
  EXPECT_EQ(path.movingTo, 1);
  FollowPath& b = makeFollower(&path, {}, 0);
  driver.run(1);  // b starts at the cursor (1), is on it and takes 2
  EXPECT_EQ(pos(b), (Vec3{1, 0, 0}));
  EXPECT_EQ(path.movingTo, 2);
  EXPECT_EQ(pos(a), (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace sky::targets_test
