#include "app/replay_verify.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "app/autoplay.h"
#include "level/level_state.h"
#include "platform/core/engine.h"
#include "profile/shared_variables.h"
#include "stage/daily_stage.h"
#include "stage/game_manager.h"

namespace sky {

ReplayClaims sessionEnd(const Engine& engine, int stageAtStart, long long coinsAtStart) {
  static const char* const names[] = {"undecided", "won", "lost"};
  ReplayClaims end;
  end.score = levelState().currentScore();
  end.coins = static_cast<long long>(sharedVariables().coinScore) - coinsAtStart;
  end.outcome = names[static_cast<int>(stageOutcome(engine, stageAtStart))];
  return end;
}

std::string verificationJson(const std::string& file, const Recording& replay,
                             const ReplayClaims& played) {
  auto claimsJson = [](const ReplayClaims& c) {
    return nlohmann::json{{"score", c.score}, {"coins", c.coins}, {"outcome", c.outcome}};
  };
  nlohmann::json j = {{"file", file},
                      {"version", replay.version},
                      {"scene", replay.scene},
                      {"seed", replay.seed},
                      {"frames", replay.frames ? nlohmann::json(*replay.frames) : nullptr},
                      {"played", claimsJson(played)},
                      {"claimed", replay.claims ? claimsJson(*replay.claims) : nullptr},
                      {"verified", replay.claims && *replay.claims == played}};
  if (auto date = dailyDateOf(replay.scene)) j["daily"] = formatDailyDate(*date);
  return j.dump();
}

ScratchDataDir::ScratchDataDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "skyblade-verify-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch data folder in " +
                             std::filesystem::temp_directory_path().string());
  path_ = pattern;
}

ScratchDataDir::~ScratchDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace sky
