#pragma once
// Starts the advertising service and names its placements.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

/// What the advertising service is started with: the game identifier is a setting (config file,
/// environment or option), read at start-up.
struct AdsStart {
  std::string gameId = "0000000";
  bool testMode = false;
};

/// The session's; the defaults until the program sets them.
const AdsStart& adsStart();
void setAdsStart(AdsStart start);

class AdController final : public Behaviour {
 public:
  static inline const std::string extra_coins_rewardVideo = "ExtraCoins";
  static inline const std::string rewarded_video_ad = "rewardedVideo";

  void start() override;
  static void describe(Schema<AdController>&) {}
};

}  // namespace sky
