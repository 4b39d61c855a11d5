#pragma once
namespace sky {
void registerTargetsBehaviours();
}  // namespace sky
