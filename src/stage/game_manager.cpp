// Placeholder until the stage controller is written.
#include "stage/game_manager.h"
namespace sky {
void GameManager::resetLevelState() {
  detectedWrongHit = false;
  stageNumber = 1;
  currentKnifeCount = 0;
  endStageAnim = false;
  pigeonDead = false;
  batCoins = 0;
  startLoseCoinScript = false;
  correctHits = 0;
  onFire = false;
  stopRage = false;
  currentScore = 0;
  gotChance = false;
}
void GameManager::describe(Schema<GameManager>&) {}
}  // namespace sky
