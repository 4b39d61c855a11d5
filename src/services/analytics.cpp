#include "services/analytics.h"

#include "platform/core/engine.h"
#include "platform/services/social_sdk.h"

namespace sky {
namespace {
// The kept copy is found among the engine's objects, so a new engine (a new session) starts
// without one.
bool hasKeptCopy(const Engine& engine) {
  for (const auto& o : engine.objects()) {
    if (o->destroying()) continue;
    if (auto* a = o->get<Analytics>(); a && a->isKept()) return true;
  }
  return false;
}
}  // namespace

void Analytics::load() {
  if (hasKeptCopy(engine())) {
    destroy(gameObject());
    return;
  }
  kept_ = true;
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
