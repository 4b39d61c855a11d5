#include "app/daily_attempt_recorder.h"

#include <climits>
#include <utility>

#include "app/replay_verify.h"
#include "level/level_state.h"
#include "platform/core/random.h"
#include "profile/hints.h"
#include "profile/shared_variables.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"

namespace sky {

DailyAttemptRecorder::~DailyAttemptRecorder() {
  clearDailyReplaySource(this);
  if (engine_ && observer_) engine_->input().removeObserver(observer_);
}

void DailyAttemptRecorder::beforeSceneBuild(Engine& engine, const std::string& name) {
  recording_ = false;
  const std::optional<std::uint64_t> forced = std::exchange(nextSeed, std::nullopt);
  if (!dailyDateOf(name)) return;
  if (!engine_) {
    engine_ = &engine;
    observer_ = engine.input().addObserver([this](Input::EventKind kind, Vec2 screen) {
      if (!recording_) return;
      // The frame that will see the event, counted as the replayed session counts it.
      const std::uint64_t frame = engine_->frameCount() + 1 - startFrame_;
      replay_.events.push_back({frame,
                                static_cast<PointerEvent::Kind>(kind),
                                {screen.x / static_cast<float>(engine_->screenWidth()),
                                 screen.y / static_cast<float>(engine_->screenHeight())}});
    });
  }
  // Seeded right before the build, as a replayed session is: nothing between the seed and the
  // stage differs.
  const std::uint64_t seed =
      forced ? *forced
             : mixSeed(static_cast<std::uint64_t>(randomRange(0, INT_MAX)), engine.frameCount());
  seedRandom(seed);
  replay_ = {};
  replay_.seed = seed;
  replay_.scene = name;
  replay_.ads = adsMode;
  // A hint holds its wave: the replay must show the same ones the player was shown.
  replay_.hints = {levelState().hintsOn(),
                   levelState().hintsOn() ? hintsShown() : std::vector<std::string>{}};
  startFrame_ = engine.frameCount();
  lastFrame_ = 0;
  recording_ = true;
  setDailyReplaySource(this, [this] { return recording_ ? finish() : std::string(); });
}

void DailyAttemptRecorder::sceneLoaded(Engine& engine) {
  if (!recording_) return;
  // The stage's load steps have read the profile: the weapon thrown is the one selected.
  if (sharedVariables().weaponSelected != 0) replay_.weapon = sharedVariables().weaponSelected;
  stageAtStart_ = levelState().stageNumber();
  coinsAtStart_ = sharedVariables().coinScore;
  lastEnd_ = sessionEnd(engine, stageAtStart_, coinsAtStart_);
}

void DailyAttemptRecorder::endFrame(Engine& engine) {
  if (!recording_ || engine.frameCount() == startFrame_) return;
  lastFrame_ = engine.frameCount() - startFrame_;
  lastEnd_ = sessionEnd(engine, stageAtStart_, coinsAtStart_);
}

std::string DailyAttemptRecorder::finish() {
  recording_ = false;
  Recording r = replay_;
  r.frames = lastFrame_;
  r.claims = lastEnd_;
  std::erase_if(r.events, [&](const PointerEvent& e) { return e.frame > lastFrame_; });
  return formatRecording(r);
}

}  // namespace sky
