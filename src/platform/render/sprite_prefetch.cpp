/*
 * Each accepted name gets one worker job that draws into a shared image, which take() waits for
 * and moves out.
 */
#include "platform/render/sprite_prefetch.h"

namespace sky {

void SpritePrefetch::start(const std::vector<std::string>& names, const art::SpriteSource& source) {
  if (!source) return;
  for (const std::string& n : names) {
    if (slots_.contains(n) || !source.info(n)) continue;
    auto image = std::make_shared<art::Image>();
    // The job keeps its own copies of the name and draw function, so it needs neither argument
    // after start() returns.
    auto ticket = workers().submit([image, n, draw = source.draw] { *image = draw(n); });
    slots_[n] = {std::move(ticket), std::move(image)};
  }
}

std::optional<art::Image> SpritePrefetch::take(const std::string& name) {
  auto it = slots_.find(name);
  if (it == slots_.end()) return std::nullopt;
  workers().wait(it->second.ticket);
  art::Image img = std::move(*it->second.image);
  slots_.erase(it);
  return img;
}

SpritePrefetch::~SpritePrefetch() {
  // Pictures nobody took may still be drawing.
  for (auto& [name, slot] : slots_) workers().wait(slot.ticket);
}

}  // namespace sky
