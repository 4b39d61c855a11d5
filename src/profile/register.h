#pragma once
namespace sky {
void registerProfileBehaviours();
}  // namespace sky
