#include "platform/physics/physics_overlaps.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

// Below this a shape counts as this thick when deciding how finely to step a fast pair, so a
// zero-sized collider does not always cost the full number of in-between tests.
constexpr float kMinStepLength = 0.005f;

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

Aabb sweptBounds(const OverlapTracker::Entry& e) {
  Aabb now = e.shape.bounds();
  Vec2 m = e.motion;
  return {{now.lo.x - std::max(m.x, 0.0f), now.lo.y - std::max(m.y, 0.0f)},
          {now.hi.x - std::min(m.x, 0.0f), now.hi.y - std::min(m.y, 0.0f)}};
}

}  // namespace

bool OverlapTracker::overlapsDuringStep(const Entry& a, const Entry& b) const {
  if (shapesOverlap(a.shape, b.shape)) return true;
  // Only the relative movement matters: step a back along it with b held where it is now.
  Vec2 rel = a.motion - b.motion;
  float travel = rel.length();
  float stepLength =
      std::max(std::min(a.shape.minHalfExtent(), b.shape.minHalfExtent()), kMinStepLength);
  if (travel <= stepLength) return false;
  int n = std::min(static_cast<int>(std::ceil(travel / stepLength)), kMaxSubsteps);
  for (int k = 1; k < n; ++k) {
    float back = static_cast<float>(n - k) / static_cast<float>(n);
    if (shapesOverlap(a.shape.moved(rel * -back), b.shape)) return true;
  }
  return false;
}

void OverlapTracker::detect() {
  const std::size_t n = entries_.size();
  // Sweep along the axis over which the colliders are spread the most: the play band is tall and
  // narrow, so that is usually y.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const Entry& e : entries_) {
    lo = {std::min(lo.x, e.shape.center.x), std::min(lo.y, e.shape.center.y)};
    hi = {std::max(hi.x, e.shape.center.x), std::max(hi.y, e.shape.center.y)};
  }
  const bool alongY = n > 0 && hi.y - lo.y > hi.x - lo.x;
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Aabb b = sweptBounds(entries_[i]);
    if (alongY) b = {{b.lo.y, b.lo.x}, {b.hi.y, b.hi.x}};  // swap so that .x is the sweep axis
    order_[i] = {b, entries_[i].owner, static_cast<std::uint32_t>(i)};
  }
  std::sort(order_.begin(), order_.end(), [](const Swept& a, const Swept& b) {
    return a.box.lo.x < b.box.lo.x || (a.box.lo.x == b.box.lo.x && a.index < b.index);
  });

  hits_.clear();
  for (std::size_t oi = 0; oi < n; ++oi) {
    const Swept& si = order_[oi];
    for (std::size_t oj = oi + 1; oj < n; ++oj) {
      const Swept& sj = order_[oj];
      if (sj.box.lo.x > si.box.hi.x) break;
      if (sj.box.lo.y > si.box.hi.y || si.box.lo.y > sj.box.hi.y || si.owner == sj.owner) continue;
      const Entry& ei = entries_[si.index];
      const Entry& ej = entries_[sj.index];
      if ((ei.category & ej.mask) == 0 || (ej.category & ei.mask) == 0) continue;
      if (overlapsDuringStep(ei, ej)) hits_.push_back({pairKey(ei.id, ej.id), si.index, sj.index});
    }
  }
  std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.key < b.key; });

  // New pairs are the hits missing from last step's sorted keys.
  started_.clear();
  std::size_t p = 0;
  for (const Hit& h : hits_) {
    while (p < prev_.size() && prev_[p] < h.key) ++p;
    if (p < prev_.size() && prev_[p] == h.key) continue;
    const Entry& ei = entries_[h.i];
    const Entry& ej = entries_[h.j];
    started_.push_back(ei.id < ej.id ? Started{ei.user, ej.user} : Started{ej.user, ei.user});
  }
  prev_.clear();
  for (const Hit& h : hits_) prev_.push_back(h.key);
}

}  // namespace sky
