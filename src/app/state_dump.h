#pragma once
// The profile and the level state as one JSON object, under their field names.
#include <string>

namespace sky {
class Engine;
std::string dumpState(const Engine& engine);
}  // namespace sky
