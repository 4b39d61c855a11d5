#pragma once
// Command-line tools on stages that exit without playing.
#include "app/options.h"

namespace sky {

/// --write-stage N FILE: lays out stage N with the stage recipe and writes it as a Tiled map.
/// Returns the process exit code; an error is printed on stderr.
int writeStageMap(const Options& opt);

}  // namespace sky
