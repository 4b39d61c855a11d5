/*
 * Records the start-up call in the service log and nothing else.
 */
#include "platform/services/analytics_service.h"

#include "platform/services/service_log.h"

namespace sky {

void analyticsServiceInitialize() {
  recordServiceCall({{"service", "analytics"}, {"call", "initialize"}});
}

}  // namespace sky
