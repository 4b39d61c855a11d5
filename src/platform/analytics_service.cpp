/*
 * Logs a single "initialize" service call for analytics and does nothing else.
 */
#include "platform/analytics_service.h"

#include "platform/service_log.h"

namespace sky {

void analyticsServiceInitialize() {
  recordServiceCall({{"service", "analytics"}, {"call", "initialize"}});
}

}  // namespace sky
