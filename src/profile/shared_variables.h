#pragma once
// The player profile: one per process, shared by the menu and the stages. Every change of a
// stored field is written through at once by whoever changes it, under the key of its name.
#include <cstdint>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"
#include "profile/packed_date.h"

namespace sky {

class SharedVariables final : public Behaviour {
 public:
  static inline int coinScore = 0;
  static inline int bestStage = 0;
  static inline int bestScore = 0;
  static inline int soundEnable = 0;
  static inline int vibrateEnable = 0;
  static inline int weaponSelected = 0;
  static inline int maxRewardedAd = 0;
  static inline int maxSaveAd = 0;
  static inline DateTime oldDateTime{0, DateKind::Unspecified};
  static inline std::vector<bool> playerItems = {true,  false, false, false, false,
                                                 false, false, false, false, false};

  /// 2019-08-08 00:00:00, kind unspecified: the default of the stored "oldDateTime".
  DateTime initDateTime{637008192000000000, DateKind::Unspecified};

  void load() override;
  /// Reads the owned weapons from the profile file (if there is one).
  static void Load();
  /// Writes the owned weapons to the profile file; false when it could not be written.
  static bool Save();

  /// Buys `weapon` for `price` coins, all or nothing: the debit and a note of the purchase are
  /// stored in one transaction, then the profile file is written, then the note is cleared. A
  /// kill at any moment leaves either nothing changed or a note that `Load` completes. False
  /// (and nothing changed, in memory or stored) when the store or the file cannot be written.
  static bool Purchase(int weapon, int price);

  /// Back to the values of a fresh process (tests).
  static void resetForTests();
  static void describe(Schema<SharedVariables>&) {}

 private:
  void TimeCheck();
  static void CompletePurchase();
};

}  // namespace sky
