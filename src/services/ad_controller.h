#pragma once
// Starts the advertising service and names its placements.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class AdController final : public Behaviour {
 public:
  /// The game identifier given to the service: a setting (config file, environment or option),
  /// read at start-up.
  static inline std::string gameId = "0000000";
  static inline bool testMode = false;
  static inline const std::string extra_coins_rewardVideo = "ExtraCoins";
  static inline const std::string rewarded_video_ad = "rewardedVideo";

  void start() override;
  static void describe(Schema<AdController>&) {}
};

}  // namespace sky
