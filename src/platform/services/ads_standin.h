#pragma once
// Our stand-in for the rewarded-video service: a placement becomes ready a moment after
// initialisation; show() plays a few seconds of full-screen overlay with a countdown and a
// progress bar and a close control (closing early gives Skipped), then reports Finished. Like a
// phone's video player it suspends the game while it shows (Engine::setSuspended) and resumes it
// before the result reaches the listeners.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/services/ads_service.h"

namespace sky {

struct AdsSettings {
  AdsMode mode = AdsMode::AlwaysReady;
  double readyDelay = 0.5;    ///< seconds from initialisation until placements are ready
  double videoSeconds = 3.0;  ///< length of the stand-in video
  bool overlay = true;        ///< build the overlay objects (off in some tests)
  /// Placement ids announced to listeners once they are ready; the game names its own.
  std::vector<std::string> placements;
};

/// Parses "always-ready", "never-ready", "failing", "skipping".
bool parseAdsMode(const std::string& text, AdsMode& out);

class StandInAds : public AdsService {
 public:
  explicit StandInAds(AdsSettings settings = {}) : settings_(settings) {}
  void initialize(const std::string& gameId, bool testMode) override;
  void addListener(Behaviour& owner, AdsListener& listener) override;
  bool isReady(const std::string& placementId) const override;
  void show(const std::string& placementId) override;
  bool showing() const override { return showing_; }

  /// Advances readiness and the playing video; the ads ticker system calls it every frame.
  void tick(double dt);
  /// Ends the playing video early (the close control), reporting Skipped.
  void close();

  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  bool initialized() const { return initialized_; }
  std::size_t listenerCount() const { return listeners_.size(); }
  AdsSettings& settings() { return settings_; }

 private:
  struct Listener {
    Ref<Component> owner;
    AdsListener* listener;
  };
  void finish(ShowResult result);
  void buildOverlay();
  void updateOverlay();
  template <class F>
  void notify(F&& f);

  AdsSettings settings_;
  std::string gameId_;
  bool testMode_ = false;
  bool initialized_ = false;
  double sinceInit_ = 0;
  bool showing_ = false;
  double elapsed_ = 0;
  std::string placement_;
  std::vector<Listener> listeners_;
  ObjectRef overlay_;
  bool readyAnnounced_ = false;
};

/// Ticks the installed stand-in service once per frame, also while its video suspends the game.
class AdsTicker : public EngineSystem {
 public:
  void afterUpdate(Engine&, double dt) override;
  void suspendedStep(Engine&, double dt) override;
};

}  // namespace sky
