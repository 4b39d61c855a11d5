#pragma once
// The common target of a stage.
#include "platform/behaviour.h"
#include "platform/schema.h"

namespace sky {

class Bat : public Behaviour {
 public:
  /// Targets of the current phase that have left the play, killed or alive.
  static inline int batCount = 0;
  /// Targets of the current phase killed by a knife.
  static inline int batInstantDeath = 0;

  // ---- The rest of the bat is written in src/targets/bat.cpp.
  static void describe(Schema<Bat>& s);
};

}  // namespace sky
