#pragma once
// The rewarded-video service: a stand-in of our own that plays a short full-screen "video"
// (a countdown and a progress bar) and reports how it ended. Callbacks arrive on the main thread,
// from the engine's frame, to every registered listener whose object still exists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace sky {

class Behaviour;

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

/// The four callbacks of a listener; a behaviour implements them and registers itself.
class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void OnAdsReady(const std::string& /*placementId*/) {}
  virtual void OnAdsDidError(const std::string& /*message*/) {}
  virtual void OnAdsDidStart(const std::string& /*placementId*/) {}
  virtual void OnAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

/// How the stand-in behaves, for testing and demos.
enum class AdsMode { AlwaysReady, NeverReady, Failing, Skipping };

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  /// The listener lives in a behaviour; calls stop reaching it once its object is gone.
  virtual void addListener(Behaviour& owner, AdsListener& listener) = 0;
  virtual bool isReady(const std::string& placementId) const = 0;
  virtual void show(const std::string& placementId) = 0;
  virtual bool showing() const = 0;
};

AdsService& ads();
void setAds(std::unique_ptr<AdsService> service);

}  // namespace sky
