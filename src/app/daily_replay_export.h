#pragma once
// The replay kept with a day's best daily score, written out to a file to watch or verify.
#include <string>

namespace sky {

/// Writes the kept replay of `date`'s best attempt to `file`. A kept replay that does not read as
/// a replay of that day's stage is refused (the stored scores stay as they are). Returns false
/// with the reason in `message`; on success `message` says what was written.
bool exportDailyReplay(const std::string& date, const std::string& file, std::string& message);

}  // namespace sky
