#include "profile/stored_values.h"

#include <string>

#include "platform/core/log.h"

namespace sky {
namespace {
void reportOnce(ReportedKeys& reported, std::string_view key, const std::string& what) {
  if (!reported.emplace(key).second) return;
  logError("stored '" + std::string(key) + "' " + what);
}
}  // namespace

int saturatingAdd(int a, int b) {
  int sum = 0;
  // Overflow needs both operands to have the same sign, so b tells which end was passed: INT_MAX +
  // 1 gives INT_MAX.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
  return sum;
}

int readCheckedInt(const Prefs& prefs, ReportedKeys& reported, std::string_view key, int def,
                   int lo, int hi) {
  const Prefs::Stored v = prefs.get(key);
  const std::string fallback = "; " + std::to_string(def) + " is used instead";
  switch (v.kind) {
    case Prefs::Stored::Kind::Absent:
      return def;
    case Prefs::Stored::Kind::Int:
      if (v.number >= lo && v.number <= hi) return static_cast<int>(v.number);
      reportOnce(reported, key,
                 "is " + std::to_string(v.number) + ", outside " + std::to_string(lo) + ".." +
                     std::to_string(hi) + fallback);
      return def;
    case Prefs::Stored::Kind::Text:
      reportOnce(reported, key, "holds text, not a whole number" + fallback);
      return def;
    case Prefs::Stored::Kind::Other:
      reportOnce(reported, key, "holds a " + v.text + " value, not a whole number" + fallback);
      return def;
  }
  return def;
}

}  // namespace sky
