#include "coins/coin_launch.h"

#include <string>

#include "coins/coin.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace sky {

Vec3 uiElementToWorld(const GameObject& uiElement) {
  // The UI is laid out before start steps run, so the position is the one for this screen.
  Engine& e = engine();
  return e.camera().screenToWorld(uiElement.position(), e.screenWidth(), e.screenHeight());
}

GameObject* launchCoin(const TemplateRef& coin, Vec3 spawn, std::string_view tag) {
  if (!coin) return nullptr;
  const float rx = randomRange(-0.4f, -0.25f);
  const float ry = randomRange(0.7f, 1.0f);
  GameObject* c = instantiate(coin, spawn + Vec3{rx, ry, 10}, false);
  if (!c) return nullptr;
  if (!tag.empty()) c->tag = std::string(tag);
  if (auto* flying = c->get<Coin>()) flying->setEnabled(true);
  return c;
}

}  // namespace sky
