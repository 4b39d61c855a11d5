#pragma once
// Command-line options of the skyblade executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct Options {
  bool headless = false;
  std::optional<int> frames;  ///< stop after N frames
  std::optional<std::string> dataDir;
  std::optional<std::string> assetDir;
  std::optional<std::string> cacheDir;  ///< finished art and music; default defaultCacheDir()
  bool noCache = false;
  bool dumpState = false;
  std::optional<std::string> stateFile;  ///< windowed: the dumped state written there on SIGUSR1
  std::string scene = "FirstScene";
  std::optional<std::uint64_t> seed;
  std::optional<std::string> record;
  std::optional<std::string> replay;
  bool autoplay = false;
  std::string autoplaySkill = "perfect";  ///< perfect, skilled, casual or novice
  bool autoplayKnowsRules = false;  ///< the autoplayer starts knowing the pigeon and bounce rules
  bool untilOutcome = false;        ///< headless: stop once the stage is won or the run lost
  bool keepPlaying = false;  ///< the autoplayer goes on to the next stage, restarts after a loss
  /// The newcomer's hints on or off; unset: on when a player plays (a window, no autoplay, no
  /// replay), off for tools and bots.
  std::optional<bool> hints;
  std::optional<std::string> frameStats;
  std::optional<std::string> screenshot;
  bool fullscreen = false;
  std::optional<std::string> adsMode;
  std::optional<std::string> adsGameId;
  int width = 540, height = 960;  ///< window or screenshot size in pixels
  bool quiet = false;
  bool help = false;
  std::optional<std::string> exportProfile;  ///< write the whole profile to this file and exit
  std::optional<std::string> importProfile;  ///< replace the profile with this file's and exit
  bool restoreProfile = false;  ///< go back to the profile the last import replaced, and exit
  bool version = false;
  std::optional<int>
      writeStage;  ///< lay out stage N with the stage recipe, write it to writeStageFile
  std::string writeStageFile;
  std::optional<std::string> verifyReplay;  ///< play this replay headless, check its claims
};

/// Parses argv. On a bad option or value returns nullopt and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usageText();
/// Name, version and licence, as `--version` prints them.
std::string versionText();

}  // namespace sky
