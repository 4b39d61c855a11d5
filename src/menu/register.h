#pragma once
namespace sky {
void registerMenuBehaviours();
}  // namespace sky
