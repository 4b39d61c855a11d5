#include "app/options.h"

#include <algorithm>
#include <charconv>

#include "app/skill_profile.h"
#include "stage/daily_stage.h"

namespace sky {
namespace {
// Succeeds only if the whole text is one number that fits T. from_chars stops at the first
// character it can't use, so "12x" fails the end test, and an overflow sets ec. Leading spaces and
// '+' are refused, as is '-' when T is unsigned.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string usageText() {
  return R"(Usage: skyblade [options]

Play:
  --scene NAME        start at this scene instead of "FirstScene" (for example Stage1)
  --daily YYYY-MM-DD  play that day's daily challenge (the scene "DailyYYYY-MM-DD")
  --fullscreen        start in fullscreen
  --width N, --height N   window size in pixels (default 540x960; 9:16 is kept with letterboxing)
  --data-dir DIR      folder of the saved profile (default: $SKYBLADE_DATA_DIR, else
                      $XDG_DATA_HOME/skyblade, else ~/.local/share/skyblade)
  --assets DIR        folder of the game data (default: ../share/games/skyblade beside the
                      executable, else the assets/ link of a build folder)
  --cache-dir DIR     folder of the finished art and music kept between starts (default:
                      $XDG_CACHE_HOME/skyblade, else ~/.cache/skyblade); windowed runs only
  --no-cache          make the art and music at start without reading or writing the cache
  --ads-mode MODE     stand-in video service: always-ready (default), never-ready, failing, skipping
  --ads-game-id ID    game identifier given to the video service (also $SKYBLADE_ADS_GAME_ID or
                      "adsGameId" in the settings file)

Headless and tools:
  --headless          no window and no audio device
  --frames N          stop after N frames (60 frames are one second of game time)
  --screenshot FILE   render the last frame offscreen with the software renderer to a PNG
  --seed N            seed of the random source (runs with the same seed and input are identical)
  --record FILE       record the pointer input of this session
  --replay FILE       replay recorded pointer input (implies the recorded seed, and the recorded
                      frames and ads mode unless given)
  --verify-replay FILE    play a replay headless on a fresh profile and print as JSON what it
                      ends with and whether that is what the file claims (exit 0 when it is)
  --autoplay          play by itself: tap under the target it can hit soonest
  --autoplay-skill NAME   how well it plays (implies --autoplay): perfect (default), skilled,
                      casual or novice; the human profiles miss and react late, reproducibly by
                      --seed; novice learns the pigeon and bounce rules by a hint or a failure
  --autoplay-knows-rules  with --autoplay: start knowing the pigeon and bounce rules, as a
                      player the hints have taught
  --until-outcome     headless: stop once the stage is won or the run lost (--frames caps it)
  --keep-playing      with --autoplay: start from the menu's play button, go on to the next
                      stage after a win and restart after a loss
  --hints, --no-hints the newcomer's hints (each shown once per profile) on or off; by default
                      on in a window and off headless, with --screenshot, --autoplay or a
                      replay (a replay shows them as it was recorded)
  --frame-stats FILE  write the main-thread CPU time of the shown frames (median, p99, max; play
                      frames and scene loads apart) to FILE at exit, then each scene load and
                      slow frame with what its parts cost
  --dump-state        print the profile and the level state as one JSON object at exit
  --state-file FILE   windowed: write that JSON object to FILE whenever the process gets SIGUSR1
                      (end-to-end scripts watch the game through it)
  --write-stage N FILE    lay out stage N with the stage recipe and write it to FILE as a
                      Tiled map (.tmj), then exit
  --quiet             no log lines on stderr
  --help              this text
  --version           name, version and licence

Profile:
  --export-profile FILE   write the whole profile (coins, records, settings, owned weapons, the
                      run in progress) to FILE, a file every build of the game can import
  --import-profile FILE   replace the profile with the one in FILE; a damaged or foreign file
                      changes nothing (exit status 2); the replaced profile is kept as a backup
  --restore-profile   go back to the profile the last import replaced

Settings ("reduceMotion", "font", "adsMode", "adsGameId") are read from
$XDG_CONFIG_HOME/skyblade/settings.json, else ~/.config/skyblade/settings.json, else (where older
versions kept them) <data-dir>/settings.json.
Without a display the game stops with an error (exit status 1) unless --headless or --screenshot
is given.
Skyblade is free software under the GNU GPL version 3 or later (GPL-3.0-or-later).
)";
}

std::string versionText() {
  return "skyblade " SKY_VERSION R"(
Copyright (C) 2026-2027 The Skyblade developers
License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--dump-state") {
      o.dumpState = true;
    } else if (a == "--state-file") {
      if (!value(v)) return std::nullopt;
      o.stateFile = v;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--until-outcome") {
      o.untilOutcome = true;
    } else if (a == "--autoplay-skill") {
      if (!value(v)) return std::nullopt;
      if (std::find(kSkillProfileNames.begin(), kSkillProfileNames.end(), v) ==
          kSkillProfileNames.end()) {
        error = "option --autoplay-skill takes perfect, skilled, casual or novice, not '" + v + "'";
        return std::nullopt;
      }
      o.autoplay = true;
      o.autoplaySkill = v;
    } else if (a == "--autoplay-knows-rules") {
      o.autoplayKnowsRules = true;
    } else if (a == "--keep-playing") {
      o.keepPlaying = true;
    } else if (a == "--hints" || a == "--no-hints") {
      o.hints = a == "--hints";
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--no-cache") {
      o.noCache = true;
    } else if (a == "--restore-profile") {
      o.restoreProfile = true;
    } else if (a == "--export-profile" || a == "--import-profile") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "option " + a + " needs a file name";
        return std::nullopt;
      }
      (a == "--export-profile" ? o.exportProfile : o.importProfile) = v;
    } else if (a == "--frames" || a == "--width" || a == "--height") {
      if (!value(v)) return std::nullopt;
      int n = 0;
      if (!parseNumber(v, n) || n < 1 || n > 100'000'000) {
        error = "option " + a + " needs a whole number from 1, not '" + v + "'";
        return std::nullopt;
      }
      if (a == "--frames")
        o.frames = n;
      else if (a == "--width")
        o.width = n;
      else
        o.height = n;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      std::uint64_t n = 0;
      if (!parseNumber(v, n)) {
        error = "option --seed needs a whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.seed = n;
    } else if (a == "--data-dir" || a == "--assets" || a == "--scene" || a == "--record" ||
               a == "--replay" || a == "--verify-replay" || a == "--screenshot" ||
               a == "--ads-mode" || a == "--ads-game-id" || a == "--frame-stats" ||
               a == "--cache-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "option " + a + " needs a non-empty value";
        return std::nullopt;
      }
      if (a == "--data-dir")
        o.dataDir = v;
      else if (a == "--assets")
        o.assetDir = v;
      else if (a == "--scene")
        o.scene = v;
      else if (a == "--record")
        o.record = v;
      else if (a == "--replay")
        o.replay = v;
      else if (a == "--verify-replay")
        o.verifyReplay = v;
      else if (a == "--screenshot")
        o.screenshot = v;
      else if (a == "--frame-stats")
        o.frameStats = v;
      else if (a == "--cache-dir")
        o.cacheDir = v;
      else if (a == "--ads-mode") {
        if (v != "always-ready" && v != "never-ready" && v != "failing" && v != "skipping") {
          error = "option --ads-mode takes always-ready, never-ready, failing or skipping, not '" +
                  v + "'";
          return std::nullopt;
        }
        o.adsMode = v;
      } else
        o.adsGameId = v;
    } else if (a == "--daily") {
      if (!value(v)) return std::nullopt;
      const auto date = parseDailyDate(v);
      if (!date) {
        error = "option --daily needs a date YYYY-MM-DD from 2000, not '" + v + "'";
        return std::nullopt;
      }
      o.scene = dailySceneName(*date);
    } else if (a == "--write-stage") {
      if (!value(v)) return std::nullopt;
      int n = 0;
      if (!parseNumber(v, n) || n < 1) {
        error = "option --write-stage needs a stage number from 1, not '" + v + "'";
        return std::nullopt;
      }
      o.writeStage = n;
      if (!value(o.writeStageFile) || o.writeStageFile.empty()) {
        error = "option --write-stage needs a stage number and a file";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  if (o.autoplayKnowsRules && !o.autoplay) {
    error = "--autoplay-knows-rules needs --autoplay";
    return std::nullopt;
  }
  if (o.keepPlaying && !o.autoplay) {
    error = "--keep-playing needs --autoplay";
    return std::nullopt;
  }
  if (o.cacheDir && o.noCache) {
    error = "--cache-dir and --no-cache cannot be used together";
    return std::nullopt;
  }
  if ((o.exportProfile ? 1 : 0) + (o.importProfile ? 1 : 0) + (o.restoreProfile ? 1 : 0) > 1) {
    error = "--export-profile, --import-profile and --restore-profile go one at a time";
    return std::nullopt;
  }
  if (o.hints && (o.replay || o.verifyReplay)) {
    error = "a replay shows the hints as it was recorded: no --hints or --no-hints";
    return std::nullopt;
  }
  if (o.record && o.replay) {
    error = "--record and --replay cannot be used together";
    return std::nullopt;
  }
  if (o.verifyReplay && (o.record || o.replay || o.dataDir)) {
    error =
        "--verify-replay plays on a fresh profile of its own: no --record, --replay or --data-dir";
    return std::nullopt;
  }
  return o;
}

}  // namespace sky
