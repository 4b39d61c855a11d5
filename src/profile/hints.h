#pragma once
// The newcomer's hints that have been shown, kept in the profile's store so each shows once.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

/// Every hint, in the order a newcomer usually meets them.
inline constexpr std::array<std::string_view, 5> kHintIds = {"tap", "pigeon", "bigBat", "bounce",
                                                             "rage"};

/// The stored hints already shown, in the order of kHintIds. A stored value that does not read
/// is logged, naming the key, and reads as none shown.
std::vector<std::string> hintsShown();
bool hintShown(std::string_view id);

/// Stores `id` as shown; an id that is not a hint is refused with a log line.
void markHintShown(std::string_view id);

/// Forgets every shown hint, so that each shows again ("How to play").
void forgetHints();

}  // namespace sky
