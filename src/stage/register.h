#pragma once
namespace sky {
/// Registers GameManager, Phase and BackgroundManager, and the stage map scene source.
void registerStageBehaviours();
}  // namespace sky
