#include "services/ad_controller.h"

#include <utility>

#include "platform/services/ads_service.h"

namespace sky {
namespace {
AdsStart& current() {
  static AdsStart start;
  return start;
}
}  // namespace

const AdsStart& adsStart() {
  return current();
}

void setAdsStart(AdsStart start) {
  current() = std::move(start);
}

void AdController::start() {
  ads().initialize(adsStart().gameId, adsStart().testMode);
}

}  // namespace sky
