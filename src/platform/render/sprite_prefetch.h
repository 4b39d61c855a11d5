#pragma once
// Sprites drawn ahead on the worker pool before there is a renderer to take them: at start-up
// the first scene's pictures are drawn while the window and its GL context open. A renderer
// given the prefetch takes those pictures instead of drawing them.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/worker_pool.h"
#include "platform/paint/sprite_source.h"

namespace sky {

class SpritePrefetch {
 public:
  /// Starts drawing these sprites from `source` (names it does not know are skipped).
  void start(const std::vector<std::string>& names, const art::SpriteSource& source);
  bool has(const std::string& name) const { return slots_.contains(name); }
  /// The picture (waiting for it if it is being drawn); nullopt if it was not asked for or was
  /// taken already.
  std::optional<art::Image> take(const std::string& name);
  ~SpritePrefetch();

 private:
  struct Slot {
    WorkerPool::Ticket ticket;
    std::shared_ptr<art::Image> image;
  };
  std::unordered_map<std::string, Slot> slots_;
};

}  // namespace sky
