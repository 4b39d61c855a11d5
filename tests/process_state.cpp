#include "process_state.h"

#include "platform/core/clock.h"
#include "platform/core/components/audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/services/social_sdk.h"
#include "platform/services/vibration.h"
#include "platform/text/translations.h"

namespace sky::testing {

void resetProcessState() {
  setPrefs(nullptr);
  setAds(std::make_unique<StandInAds>());
  setClock(nullptr);
  setAudioBackend(nullptr);
  setAudioPaused(false);
  setLogSink(nullptr);
  setLogQuiet(false);
  setLanguage("en");
  setVibrationOutput(nullptr);
  seedRandom(kProcessStartSeed);
  resetSocialSdk();
}

void ProcessStateGuard::OnTestStart(const ::testing::TestInfo&) {
  assets_ = assetDir();
  data_ = persistentDataPath();
  resetProcessState();
}

void ProcessStateGuard::OnTestEnd(const ::testing::TestInfo&) {
  resetProcessState();
  setAssetDir(assets_);
  setPersistentDataPath(data_);
}

}  // namespace sky::testing
