#include "services/analytics.h"

#include "platform/core/engine.h"
#include "platform/services/social_sdk.h"

namespace sky {

void Analytics::load() {
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
  // Only iOS devices get a fixed 60 Hz target here; this build targets no iOS device.
  socialSdk().init(&Analytics::InitCallback);
}

void Analytics::InitCallback() {
  if (socialSdk().isInitialized()) socialSdk().activateApp();
}

void Analytics::onPause(bool paused) {
  if (!paused && socialSdk().isInitialized()) socialSdk().activateApp();
}

void Analytics::LogAchievedLevelEvent(const std::string& level) {
  socialSdk().logAppEvent(std::string(kEventNameAchievedLevel), std::nullopt,
                          {{std::string(kParamLevel), level}});
}

}  // namespace sky
