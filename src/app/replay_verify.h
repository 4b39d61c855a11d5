#pragma once
// Checking a replay's claims: the session is played again headless on a fresh profile and what it
// ends with is compared with what the file says it ended with.
#include <filesystem>
#include <string>

#include "app/replay.h"

namespace sky {

class Engine;

/// What the session being played ends with: the score, the coins won since `coinsAtStart`, and
/// how the stage it opened with stands (`stageAtStart` its number).
ReplayClaims sessionEnd(const Engine& engine, int stageAtStart, long long coinsAtStart);

/// The verdict as one JSON object: the file, its scene, what the play ended with, what the file
/// claims (null when it claims nothing) and whether the two are equal.
std::string verificationJson(const std::string& file, const Recording& replay,
                             const ReplayClaims& played);

/// A fresh data folder for the replayed session, removed with the object.
class ScratchDataDir {
 public:
  ScratchDataDir();
  ~ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sky
