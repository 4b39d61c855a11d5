#pragma once
// The translations the game is built with (made from po/*.po at build time).
#include <span>

#include "platform/text/translations.h"

namespace sky::content {

std::span<const Translation> translationTable();

}  // namespace sky::content
