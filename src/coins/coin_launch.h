#pragma once
// What the two counters share: the world point of a UI element, and a coin set flying from
// near a point.
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"

namespace sky {

/// The world point of a UI element: its laid-out position read as screen pixels, z as the
/// distance from the camera.
Vec3 uiElementToWorld(const GameObject& uiElement);

/// A copy of `coin` a little left of and above `spawn` (z + 10), with no rotation, its Coin
/// behaviour enabled at once. A non-empty `tag` replaces the template's before the coin starts.
GameObject* launchCoin(const TemplateRef& coin, Vec3 spawn, std::string_view tag = {});

}  // namespace sky
