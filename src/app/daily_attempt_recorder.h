#pragma once
// Records each attempt at a daily challenge as a replay, so that the day's best is kept with the
// replay that made it. An attempt starts when a daily scene is built: the random source is
// seeded afresh (the seed goes in the replay) and the pointer's events are recorded from there,
// frames counted from the build, as a session opened on that scene counts them. When the attempt
// ends, the replay runs to the end of the frame before and claims what that frame ended with.
#include <cstdint>
#include <optional>
#include <string>

#include "app/replay.h"
#include "platform/core/engine.h"

namespace sky {

class DailyAttemptRecorder final : public EngineSystem {
 public:
  DailyAttemptRecorder() = default;
  ~DailyAttemptRecorder() override;
  DailyAttemptRecorder(const DailyAttemptRecorder&) = delete;
  DailyAttemptRecorder& operator=(const DailyAttemptRecorder&) = delete;

  /// The video service's mode, written in the replay.
  std::string adsMode = "always-ready";
  /// The seed of a daily attempt that is the session's first scene: the session's own seed, as
  /// a replayed session has it. Later attempts draw theirs from the random source.
  std::optional<std::uint64_t> nextSeed;

  void beforeSceneBuild(Engine& engine, const std::string& name) override;
  void sceneLoaded(Engine& engine) override;
  void endFrame(Engine& engine) override;

  bool recording() const { return recording_; }
  /// The attempt's replay up to the end of the last frame; it stops recording.
  std::string finish();

 private:
  Engine* engine_ = nullptr;
  int observer_ = 0;
  bool recording_ = false;
  Recording replay_;
  std::uint64_t startFrame_ = 0;  ///< the frame count when the scene was built
  int stageAtStart_ = 0;
  long long coinsAtStart_ = 0;
  std::uint64_t lastFrame_ = 0;  ///< frames of the attempt ended
  ReplayClaims lastEnd_;         ///< what the last frame ended with
};

}  // namespace sky
