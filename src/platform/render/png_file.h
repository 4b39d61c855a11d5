#pragma once
// Saving a generated picture as a PNG file (icons and other build-time pictures).
#include <string>

#include "platform/paint/image.h"

namespace sky {

/// Writes `img` as an RGBA PNG. False, with `error` naming the file, if it cannot.
bool writePng(const art::Image& img, const std::string& file, std::string& error);

}  // namespace sky
