#include "app/replay_watcher.h"

#include "app/daily_attempt_recorder.h"
#include "app/daily_replay_export.h"
#include "app/replay_verify.h"
#include "level/level_state.h"
#include "platform/core/random.h"
#include "platform/data/prefs.h"
#include "platform/text/translations.h"
#include "profile/hints.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"
#include "stage/replay_services.h"

namespace sky {
namespace {

// A parse error names the format's version when that is what is wrong.
const char* refusalOf(const std::string& error) {
  if (error.find("format version") != std::string::npos) return N_("A replay of another version");
  return N_("Not a Skyblade replay");
}

// The player's settings that are no part of play: sound, vibration and language stay theirs.
void carrySettings(const Prefs& from, Prefs& to) {
  for (std::string_view key : {pref_keys::kSoundEnable, pref_keys::kVibrateEnable}) {
    const Prefs::Stored v = from.get(key);
    if (v.kind == Prefs::Stored::Kind::Int) to.setInt(key, static_cast<int>(v.number));
  }
  const Prefs::Stored language = from.get(pref_keys::kLanguage);
  if (language.kind == Prefs::Stored::Kind::Text) to.setString(pref_keys::kLanguage, language.text);
}

}  // namespace

ReplayWatcher::~ReplayWatcher() {
  clearReplayServices(this);
  // A session that ends mid-watch gives the player's store back all the same.
  if (playerStore_) setPrefs(std::move(playerStore_));
  if (playerLevelState_) setLevelState(std::move(playerLevelState_));
}

void ReplayWatcher::attach(Engine& engine) {
  engine_ = &engine;
  ReplayServices services;
  services.watch = [this](const std::string& text, const std::string& source, std::string& why) {
    return watch(text, source, why);
  };
  services.exportDaily = exportDailyReplay;
  setReplayServices(this, std::move(services));
}

bool ReplayWatcher::watch(const std::string& text, const std::string& source, std::string& why) {
  if (!engine_) {
    why = N_("Replays cannot be watched here");
    return false;
  }
  if (phase_ != Phase::Idle) {
    why = N_("A replay is playing already");
    return false;
  }
  if (text.size() > kMaxDailyReplayBytes) {
    why = N_("Too large to be a replay");
    return false;
  }
  std::string error;
  auto replay = parseRecording(text, error, source);
  if (!replay) {
    why = refusalOf(error);
    return false;
  }
  // Only a daily stage opens from the menu as a session opened on it opens it.
  if (!dailyDateOf(replay->scene)) {
    why = N_("Not a replay of a daily stage");
    return false;
  }
  replay_ = std::move(*replay);
  if (!replay_.frames) replay_.frames = replay_.events.empty() ? 1 : replay_.events.back().frame;
  next_ = 0;
  lastEnd_.reset();
  phase_ = Phase::Opening;
  if (auto* recorder = engine_->system<DailyAttemptRecorder>()) recorder->nextSeed = replay_.seed;
  engine_->loadSceneAsync(replay_.scene);
  return true;
}

void ReplayWatcher::beforeSceneBuild(Engine& engine, const std::string& name) {
  if (phase_ == Phase::Opening && name == replay_.scene) {
    begin(engine);
    return;
  }
  if (phase_ != Phase::Idle) end(engine);
}

void ReplayWatcher::begin(Engine& engine) {
  auto store = Prefs::inMemory();
  carrySettings(prefs(), *store);
  if (replay_.weapon) store->setInt(pref_keys::kWeaponSelected, *replay_.weapon);
  playerStore_ = swapPrefs(std::move(store));
  for (const std::string& id : replay_.hints.shown) markHintShown(id);
  LevelFields start;
  start.stageNumber = dailyStageNumber(*dailyDateOf(replay_.scene));
  playerLevelState_ = swapLevelState(std::make_shared<LevelState>(start));
  levelState().setHintsOn(replay_.hints.on);
  // The daily recorder seeds the daily stage's build from nextSeed; this is for any other.
  seedRandom(replay_.seed);
  engine.input().setReplayOnly(true);
  startFrame_ = engine.frameCount();
  endFrame_ = startFrame_ + *replay_.frames;
  phase_ = Phase::Playing;
}

void ReplayWatcher::end(Engine& engine) {
  engine.input().setReplayOnly(false);
  if (playerStore_) setPrefs(std::move(playerStore_));
  if (playerLevelState_) setLevelState(std::move(playerLevelState_));
  phase_ = Phase::Idle;
}

void ReplayWatcher::sceneLoaded(Engine& engine) {
  if (phase_ != Phase::Playing || engine.sceneLoadFrame() != startFrame_) return;
  stageAtStart_ = levelState().stageNumber();
  coinsAtStart_ = sharedVariables().coinScore;
  feedDue(engine);
}

void ReplayWatcher::endFrame(Engine& engine) {
  if (phase_ == Phase::Playing) {
    if (engine.frameCount() >= endFrame_) {
      lastEnd_ = sessionEnd(engine, stageAtStart_, coinsAtStart_);
      phase_ = Phase::Lingering;
      lingered_ = 0;
      return;
    }
    feedDue(engine);
  } else if (phase_ == Phase::Lingering && ++lingered_ == kLingerFrames) {
    engine.loadSceneAsync("FirstScene");
  }
}

void ReplayWatcher::feedDue(Engine& engine) {
  // Fed between frames, as the recording saw them: those of the coming frame.
  const std::uint64_t coming = engine.frameCount() + 1;
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  while (next_ < replay_.events.size() && startFrame_ + replay_.events[next_].frame <= coming) {
    const PointerEvent& e = replay_.events[next_++];
    engine.input().feedReplay(static_cast<Input::EventKind>(e.kind),
                              {e.screen.x * w, e.screen.y * h});
  }
}

}  // namespace sky
