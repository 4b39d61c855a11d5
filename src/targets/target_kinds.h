#pragma once
// The kinds of target a stage map may place, by the name of their template: any template in
// assets/templates/ whose object (or prototype) carries a Target, counted towards its phase
// unless its Target says "counted": false (pigeons fly on a pigeons layer and must never be hit).
#include <optional>
#include <string>
#include <string_view>

namespace sky {

struct TargetKind {
  bool counted = true;  ///< one of the phase's targets (batCount, batInstantDeath)
};

/// The kind of that template, or nullopt when there is no such template or it is no target.
/// A template file that cannot be read is a LoadError naming it.
std::optional<TargetKind> targetKind(std::string_view templateName);
/// The template names of every kind, sorted, for error messages: "Bat, BigBat, MiddleBat, ...".
std::string targetKindNames();

}  // namespace sky
