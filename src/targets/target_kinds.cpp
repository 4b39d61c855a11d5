#include "targets/target_kinds.h"

#include <array>

namespace sky {
namespace {

// A new kind of target: its template in assets/templates/ and a row here.
constexpr std::array<TargetKind, 4> kKinds{{
    {"Bat", "Bat", true},
    {"MiddleBat", "BigBat", true},
    {"BigBat", "BigBat", true},
    {"Pigeon", "Pigeon", false},
}};

}  // namespace

const TargetKind* targetKind(std::string_view templateName) {
  for (const TargetKind& k : kKinds)
    if (k.templateName == templateName) return &k;
  return nullptr;
}

std::string targetKindNames() {
  std::string out;
  for (const TargetKind& k : kKinds) {
    if (!out.empty()) out += ", ";
    out += k.templateName;
  }
  return out;
}

}  // namespace sky
