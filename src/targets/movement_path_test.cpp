// The order in which a path hands out its waypoints.
#include "targets/movement_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

class MovementPathTest : public TargetTest {
 protected:
  /// Indices handed out by `count` advances of the walk.
  static std::vector<int> walk(MovementPath& path, PathPointSequence& seq, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
      // Stopping early leaves the list shorter than expected, so a walk that ends makes the
      // comparison fail.
      if (!seq.moveNext()) break;
      out.push_back(indexOf(path, seq.current()));
    }
    return out;
  }
  // Finds the waypoint by identity, not position; -1 means the object is not in the path.
  static int indexOf(const MovementPath& path, const GameObject* point) {
    for (std::size_t i = 0; i < path.pathSequence.size(); ++i)
      if (path.pathSequence[i].get() == point) return static_cast<int>(i);
    return -1;
  }
  std::vector<Vec3> points(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i) p.push_back({static_cast<float>(i), 0, 0});
    return p;
  }
};

// One path setup with the indices it should hand out. The length of expected also sets how many
// waypoints the test asks for.
struct Order {
  const char* name;
  int points;
  MovementPath::PathTypes type;
  int start;
  int direction;
  std::vector<int> expected;
};

class PathOrder : public MovementPathTest, public ::testing::WithParamInterface<Order> {};

// The cursor and direction are set before the walk begins, since its first hand-out reads the
// cursor. Most lists run past an end of the path, to show the turn or the wrap.
TEST_P(PathOrder, HandsOutWaypointsWithoutEnd) {
  const Order& o = GetParam();
  MovementPath& path = makePath(engine, points(o.points), o.type);
  path.movingTo = o.start;
  path.movementDirection = o.direction;
  auto seq = path.GetNextPathPoint();
  EXPECT_EQ(seq.current(), nullptr);  // nothing before the first advance
  EXPECT_EQ(walk(path, seq, static_cast<int>(o.expected.size())), o.expected);
}

using PT = MovementPath::PathTypes;
// In LoopReverse the cursor goes from 0 to -1 and wraps to 3. In LinearFromTheEnd the direction
// starts as 1, but at cursor 3 it is turned to -1 before the step, so 2 follows.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathOrder,
    ::testing::Values(Order{"LinearFour", 4, PT::linear, 0, 1, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
                      Order{"LinearTwo", 2, PT::linear, 0, 1, {0, 1, 0, 1, 0}},
                      Order{"LinearFromTheEnd", 4, PT::linear, 3, 1, {3, 2, 1, 0, 1}},
                      // A linear path fixes its direction only at its ends.
                      Order{"LinearMiddleGoingBack", 4, PT::linear, 2, -1, {2, 1, 0, 1, 2, 3, 2}},
                      Order{"LoopFour", 4, PT::loop, 0, 1, {0, 1, 2, 3, 0, 1}},
                      Order{"LoopReverse", 4, PT::loop, 0, -1, {0, 3, 2, 1, 0, 3}},
                      Order{"LoopFromTheMiddle", 3, PT::loop, 1, 1, {1, 2, 0, 1}},
                      Order{"OnePointLinear", 1, PT::linear, 0, 1, {0, 0, 0, 0}},
                      Order{"OnePointLoop", 1, PT::loop, 0, -1, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A walk over an empty path and a default walk with no path both report false instead of failing.
TEST_F(MovementPathTest, EmptyOrMissingPathHandsOutNothing) {
  MovementPath& path = makePath(engine, {});
  auto seq = path.GetNextPathPoint();
  EXPECT_FALSE(seq.moveNext());
  EXPECT_EQ(seq.current(), nullptr);
  PathPointSequence none;
  EXPECT_FALSE(none.moveNext());
}

// Walk a leaves the cursor at 2, and b's first hand-out returns 2 without moving it. After b steps
// to 3, a's next advance finds the cursor at the end, turns round and gives 2, then 1: a never
// sees waypoint 3.
TEST_F(MovementPathTest, WalksOfOnePathShareItsCursor) {
  MovementPath& path = makePath(engine, points(4));
  auto a = path.GetNextPathPoint();
  auto b = path.GetNextPathPoint();
  EXPECT_EQ(walk(path, a, 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(walk(path, b, 1), (std::vector<int>{2}));  // a new walk starts at the cursor
  EXPECT_EQ(walk(path, b, 1), (std::vector<int>{3}));
  EXPECT_EQ(walk(path, a, 2), (std::vector<int>{2, 1}));
  EXPECT_EQ(path.movingTo, 1);
  EXPECT_EQ(path.movementDirection, -1);
}

// The scene lists waypoints by object id, here children of the path's own object. Every field
// differs from its default, so the order 2, 1, 0 and the wrap back to 2 appear only if type,
// direction, cursor and list were all bound.
TEST_F(MovementPathTest, BindsFromSceneData) {
  engine.loadSceneFromJson("T", R"({"objects": [
    {"id": "path", "components": [{"type": "MovementPath", "pathType": "loop",
      "movementDirection": -1, "movingTo": 2, "pathSequence": ["a", "b", "c"]}],
     "children": [{"id": "a", "position": [0, 0, 0]}, {"id": "b", "position": [1, 0, 0]},
                  {"id": "c", "position": [2, 0, 0]}]}]})");
  auto* path = engine.findObjectOfType<MovementPath>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->pathType, PT::loop);
  auto seq = path->GetNextPathPoint();
  EXPECT_EQ(walk(*path, seq, 4), (std::vector<int>{2, 1, 0, 2}));
}

}  // namespace
}  // namespace sky::targets_test
