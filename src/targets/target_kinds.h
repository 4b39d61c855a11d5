#pragma once
// The kinds of target a stage map may place, by the name of their template: which behaviour of
// the template takes the map object's own fields, and whether the target counts towards its
// phase (pigeons do not: they fly on a pigeons layer and must never be hit).
#include <string>
#include <string_view>

namespace sky {

struct TargetKind {
  std::string_view templateName;
  std::string_view behaviour;  ///< takes the map's "disappearBehavior"
  bool counted = true;         ///< one of the phase's targets (batCount, batInstantDeath)
};

/// The kind of that template, or nullptr when it is not a target.
const TargetKind* targetKind(std::string_view templateName);
/// The template names of every kind, for error messages: "Bat, MiddleBat, BigBat, Pigeon".
std::string targetKindNames();

}  // namespace sky
