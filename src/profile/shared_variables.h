#pragma once
// The player profile: one object per game session, made at its start and shared by the menu and
// the stages through sharedVariables(); it outlives scene loads. Every change of a stored field
// is written through at once by whoever changes it, under the key of its name.
#include <cstdint>
#include <memory>
#include <vector>

#include "profile/packed_date.h"
#include "profile/stored_values.h"

namespace sky {

class SharedVariables final {
 public:
  int coinScore = 0;
  int bestStage = 0;
  int bestScore = 0;
  int soundEnable = 0;
  int vibrateEnable = 0;
  int weaponSelected = 0;
  int maxRewardedAd = 0;
  int maxSaveAd = 0;
  DateTime oldDateTime{0, DateKind::Unspecified};
  std::vector<bool> playerItems;

  /// 2019-08-08 00:00:00, kind unspecified: the default of the stored "oldDateTime".
  DateTime initDateTime{637008192000000000, DateKind::Unspecified};
  /// Stored fields found unreadable so far: each is logged once in a session, not at every load.
  ReportedKeys reportedKeys;

  /// Owns the starting weapon only, of the weapons the catalogue counts.
  SharedVariables();

  /// The daily reset, then every stored field read from the stored preferences.
  void Refresh();
  /// Reads the owned weapons from the profile file (if there is one).
  void Load();
  /// Writes the owned weapons to the profile file; false when it could not be written.
  bool Save() const;

  /// Buys `weapon` for `price` coins, all or nothing: the debit and a note of the purchase are
  /// stored in one transaction, then the profile file is written, then the note is cleared. A
  /// kill at any moment leaves either nothing changed or a note that `Load` completes. False
  /// (and nothing changed, in memory or stored) when the store or the file cannot be written.
  bool Purchase(int weapon, int price);

 private:
  void TimeCheck();
  void CompletePurchase();
  bool isWeapon(int weapon) const;
  bool ownsWeapon(int weapon) const;
};

/// The profile of the game session (a fresh one, as at process start, if none was given).
SharedVariables& sharedVariables();
void setSharedVariables(std::shared_ptr<SharedVariables> profile);

}  // namespace sky
