#include "profile/packed_date.h"

#include <charconv>

namespace sky {
namespace {

constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;
constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;

// The offset belongs to the UTC instant, which is what we are looking for: guess with the local
// ticks, then correct once with the instant that guess gives (settles across DST changes).
std::int64_t localToUtc(std::int64_t localTicks, const Clock& clock) {
  const std::int64_t guess = clock.utcOffsetTicks(localTicks);
  const std::int64_t offset = clock.utcOffsetTicks(localTicks - guess);
  return localTicks - offset;
}

}  // namespace

std::int64_t packDate(DateTime date, const Clock& clock) {
  if (date.kind == DateKind::Local) {
    std::int64_t utc = localToUtc(date.ticks, clock);
    if (utc < 0) utc += kTicksCeiling;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(utc) & kTicksMask) | kLocalBit);
  }
  const auto kindBits = static_cast<std::uint64_t>(date.kind) << 62;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(date.ticks) & kTicksMask) |
                                   kindBits);
}

DateTime unpackDate(std::int64_t packed, const Clock& clock) {
  const auto bits = static_cast<std::uint64_t>(packed);
  auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
  if ((bits & kLocalBit) != 0) {
    // A UTC instant just before year 1 was stored wrapped around 2^62; unwrap it.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    return {ticks + clock.utcOffsetTicks(ticks), DateKind::Local};
  }
  return {ticks, static_cast<DateKind>(bits >> 62)};
}

DateTime nowLocal(const Clock& clock) {
  const std::int64_t utc = clock.nowUtcTicks();
  return {utc + clock.utcOffsetTicks(utc), DateKind::Local};
}

std::optional<std::int64_t> parseDecimalInt64(std::string_view text) {
  const std::size_t digitsFrom = !text.empty() && text.front() == '-' ? 1 : 0;
  if (text.size() == digitsFrom) return std::nullopt;
  for (std::size_t i = digitsFrom; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace sky
