#pragma once
// Trigger overlap detection over every live collider of a step: a sort-and-sweep broad phase on
// swept bounds, exact shape tests, and the set of pairs that overlapped last step, so that each
// overlap is reported once, when it starts. Fast movers are tested at in-between positions too,
// so a knife cannot skip over a thin target between two frames.
#include <cstdint>
#include <vector>

#include "platform/physics/physics_shapes.h"

namespace sky {

class OverlapTracker {
 public:
  /// One live collider in this step.
  struct Entry {
    WorldShape shape;
    Vec2 motion{};                    ///< how far the shape's centre moved since the previous step
    std::uint32_t id = 0;             ///< unique per collider, never reused
    const void* owner = nullptr;      ///< colliders with the same owner never pair
    std::uint16_t category = 0x0001;  ///< contact filter: pairs meet when each one's category
    std::uint16_t mask = 0xFFFF;      ///< has a bit in the other's mask
    void* user = nullptr;
  };
  struct Started {
    void* a;  ///< user of the collider with the lower id
    void* b;
  };

  /// In-between positions are spaced at most the smaller shape's half extent apart, with at most
  /// this many tests of one pair in one step (a long teleport is covered coarsely).
  static constexpr int kMaxSubsteps = 64;

  void begin() { entries_.clear(); }
  void add(const Entry& e) { entries_.push_back(e); }
  /// Finds this step's overlaps; `started()` then lists those that were not overlapping in the
  /// previous step, in a stable order (by collider ids).
  void detect();
  const std::vector<Started>& started() const { return started_; }
  /// Pairs overlapping after the last detect().
  std::size_t overlapCount() const { return prev_.size(); }

 private:
  /// Swept bounds in sweep order; x is the sweep axis (the bounds are mirrored when it is y).
  struct Swept {
    Aabb box;
    const void* owner;
    std::uint32_t index;
  };
  struct Hit {
    std::uint64_t key;
    std::uint32_t i, j;
  };
  bool overlapsDuringStep(const Entry& a, const Entry& b) const;

  std::vector<Entry> entries_;
  std::vector<Swept> order_;
  std::vector<Hit> hits_;
  std::vector<std::uint64_t> prev_;
  std::vector<Started> started_;
};

}  // namespace sky
