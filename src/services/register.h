#pragma once
namespace sky {
void registerServicesBehaviours();
}  // namespace sky
