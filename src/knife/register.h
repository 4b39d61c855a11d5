#pragma once
namespace sky {
/// Registers the knife's behaviours under their data names (idempotent).
void registerKnifeBehaviours();
}  // namespace sky
