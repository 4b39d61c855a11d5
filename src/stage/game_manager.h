#pragma once
// The stage controller: one per stage scene. Its static fields are the level state, shared by the
// behaviours of a running stage and carried from one stage scene to the next.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/schema.h"

namespace sky {

class GameManager : public Behaviour {
 public:
  // ---- Level state (class-level; survives scene loads).
  static inline bool detectedWrongHit = false;
  static inline int stageNumber = 1;
  static inline int currentKnifeCount = 0;
  static inline bool endStageAnim = false;
  static inline bool pigeonDead = false;
  static inline int batCoins = 0;
  static inline bool startLoseCoinScript = false;
  static inline int correctHits = 0;
  static inline bool onFire = false;
  static inline bool stopRage = false;
  static inline int currentScore = 0;
  static inline bool gotChance = false;

  /// Back to the values of a fresh process (tests, and the start of the game).
  static void resetLevelState();

  // ---- The rest of the controller is written in src/stage/game_manager*.cpp.
  static void describe(Schema<GameManager>& s);
};

}  // namespace sky
