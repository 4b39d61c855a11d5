#pragma once
// Watching a replay in the running game: the menu asks (stage/replay_services.h), the replay's
// stage is opened as a session opened on it would open it (its seed right before the build, its
// hints and weapon, a fresh level state) on a store of its own, and its recorded taps steer it
// while the player's pointer is ignored (Back and Pause still work). At the replay's recorded end
// the last picture stays a moment, then the menu comes back on the player's own store, which the
// watch never touched. Leaving the stage earlier (its own buttons) ends the watch the same way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/replay.h"
#include "platform/core/engine.h"

namespace sky {

class LevelState;
class Prefs;

class ReplayWatcher final : public EngineSystem {
 public:
  /// Frames the replay's last picture stays before the menu comes back.
  static constexpr int kLingerFrames = 120;

  ReplayWatcher() = default;
  ~ReplayWatcher() override;
  ReplayWatcher(const ReplayWatcher&) = delete;
  ReplayWatcher& operator=(const ReplayWatcher&) = delete;

  /// Answers the menu's requests (watching, exporting a day's replay) from now on.
  void attach(Engine& engine);
  /// Starts watching the replay `text` holds; false with a few words for the player in `why`.
  bool watch(const std::string& text, const std::string& source, std::string& why);
  bool watching() const { return phase_ != Phase::Idle; }
  /// What the last watched replay ended with at its recorded end; nullopt while none did.
  const std::optional<ReplayClaims>& lastEnd() const { return lastEnd_; }

  void beforeSceneBuild(Engine& engine, const std::string& name) override;
  void sceneLoaded(Engine& engine) override;
  void endFrame(Engine& engine) override;

 private:
  enum class Phase { Idle, Opening, Playing, Lingering };
  void begin(Engine& engine);
  void end(Engine& engine);
  void feedDue(Engine& engine);

  Engine* engine_ = nullptr;
  Phase phase_ = Phase::Idle;
  Recording replay_;
  std::size_t next_ = 0;          ///< the first event not fed yet
  std::uint64_t startFrame_ = 0;  ///< the frame count when the stage was built
  std::uint64_t endFrame_ = 0;    ///< the frame count at the replay's recorded end
  int lingered_ = 0;
  int stageAtStart_ = 0;
  long long coinsAtStart_ = 0;
  std::unique_ptr<Prefs> playerStore_;            ///< the player's, while the replay plays
  std::shared_ptr<LevelState> playerLevelState_;  ///< the menu's, while the replay plays
  std::optional<ReplayClaims> lastEnd_;
};

}  // namespace sky
