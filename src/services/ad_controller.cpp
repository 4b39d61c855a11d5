/*
 * Passes the static game id and test flag to the ads service, so both must be set before this
 * behaviour starts.
 */
#include "services/ad_controller.h"

#include "platform/services/ads_service.h"

namespace sky {

void AdController::start() {
  ads().initialize(gameId, testMode);
}

}  // namespace sky
