#include "profile/profile_refresh.h"

#include "profile/shared_variables.h"

namespace sky {

void ProfileRefresh::load() {
  sharedVariables().Refresh();
}

}  // namespace sky
