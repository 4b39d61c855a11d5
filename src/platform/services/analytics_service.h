#pragma once
// Stand-in for the analytics service: the game only ever initialises it.

namespace sky {

/// Records the call in the service log. Safe to call any number of times.
void analyticsServiceInitialize();

}  // namespace sky
