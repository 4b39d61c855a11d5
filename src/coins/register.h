#pragma once
namespace sky {
/// Registers the coin and score-feedback behaviours under their data names (idempotent).
void registerCoinsBehaviours();
}  // namespace sky
