#include "app/app.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/browser_loop.h"
#include "app/daily_attempt_recorder.h"
#include "app/daily_replay_export.h"
#include "app/frame_meter.h"
#include "app/gallery_controller.h"
#include "app/options.h"
#include "app/reduce_motion_toggle.h"
#include "app/replay.h"
#include "app/replay_verify.h"
#include "app/replay_watcher.h"
#include "app/settings.h"
#include "app/stage_tools.h"
#include "app/state_dump.h"
#include "coins/register.h"
#include "content/register.h"
#include "knife/register.h"
#include "level/level_event_delivery.h"
#include "level/level_state.h"
#include "level/run_keeper.h"
#include "menu/language_choice.h"
#include "menu/main_script.h"
#include "menu/profile_menu.h"
#include "menu/register.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/effects_system.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/clip_source.h"
#include "platform/core/engine.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/headless.h"
#include "platform/core/log.h"
#include "platform/core/platform.h"
#include "platform/core/random.h"
#include "platform/core/worker_pool.h"
#include "platform/data/asset_lookup.h"
#include "platform/data/cached_sources.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/data/registry.h"
#include "platform/data/scene_assets.h"
#include "platform/data/user_file.h"
#include "platform/paint/sprite_source.h"
#include "platform/physics/physics_system.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_texts.h"
#include "platform/render/sprite_prefetch.h"
#include "platform/render/text_cache.h"
#include "platform/render/window.h"
#include "platform/services/ads_standin.h"
#include "platform/services/social_sdk.h"
#include "platform/ui/ui_system.h"
#include "profile/hints.h"
#include "profile/pref_keys.h"
#include "profile/profile_transfer.h"
#include "profile/register.h"
#include "profile/shared_variables.h"
#include "profile/singleton_object.h"
#include "services/ad_controller.h"
#include "services/analytics.h"
#include "services/register.h"
#include "stage/daily_stage.h"
#include "stage/game_manager.h"
#include "stage/register.h"
#include "targets/register.h"

namespace sky {
namespace {

// Frames of the social SDK stand-in follow the engine's.
class ServicesPump : public EngineSystem {
 public:
  void endFrame(Engine&) override { socialSdk().pumpFrame(); }
};

}  // namespace

void installSystems(Engine& engine) {
  engine.addSystem(std::make_unique<PhysicsSystem>());
  engine.addSystem(std::make_unique<UISystem>());
  engine.addSystem(std::make_unique<AnimationSystem>());
  engine.addSystem(std::make_unique<EffectsSystem>());
  engine.addSystem(std::make_unique<AudioSystem>());
  engine.addSystem(std::make_unique<AdsTicker>());
  engine.addSystem(std::make_unique<ServicesPump>());
  // After the UI's button presses: an event a button posts reaches its listeners this frame.
  engine.addSystem(std::make_unique<LevelEventDelivery>());
  // Before the daily recorder: a watched replay's store and level state are in place when the
  // recorder reads them at the stage's build.
  auto watcher = std::make_unique<ReplayWatcher>();
  watcher->attach(engine);
  engine.addSystem(std::move(watcher));
  engine.addSystem(std::make_unique<DailyAttemptRecorder>());
}

namespace {

// A replay is a few kilobytes of taps; a recording of hours stays far below this.
constexpr std::uint64_t kMaxReplayBytes = 16ull << 20;

}  // namespace

void resetGameState() {
  setLevelState(nullptr);
  setSharedVariables(nullptr);
  ProfileMenu::reset();
  resetSocialSdk();
}

void registerGame() {
  content::registerContent();
  registerPlatformComponents();
  registerProfileBehaviours();
  registerServicesBehaviours();
  registerStageBehaviours();
  registerKnifeBehaviours();
  registerCoinsBehaviours();
  registerTargetsBehaviours();
  registerMenuBehaviours();
  Registry::instance().add<GalleryController>("GalleryController");
  Registry::instance().add<ReduceMotionToggle>("ReduceMotionToggle");
}

namespace {

/// Bound of the disk cache: every picture and clip of the game fits about one and a half times.
[[maybe_unused]] constexpr std::uint64_t kCacheBytes = 64ull << 20;  // unused in the browser

std::shared_ptr<DiskCache> openCache(const Options& opt) {
#ifdef __EMSCRIPTEN__
  // No threads to read and write it on, and the page's storage is copied by hand: the pictures
  // are made as before.
  (void)opt;
  return nullptr;
#else
  if (opt.noCache) return nullptr;
  std::filesystem::path dir =
      opt.cacheDir ? std::filesystem::path(*opt.cacheDir) : defaultCacheDir();
  if (dir.empty()) return nullptr;
  return std::make_shared<DiskCache>(dir, content::generatorVersion(), kCacheBytes);
#endif
}

void logNotes(DiskCache& cache) {
  for (const std::string& line : cache.takeNotes()) logWarning(line);
}

// The cache's reports come from the workers; they are logged here, on the main thread.
class CacheNotes : public EngineSystem {
 public:
  explicit CacheNotes(std::shared_ptr<DiskCache> cache) : cache_(std::move(cache)) {}
  void endFrame(Engine&) override {
    if (cache_->hasNotes()) logNotes(*cache_);
  }

 private:
  std::shared_ptr<DiskCache> cache_;
};

/// The disk cache in front of the art and sound catalogues for one run. When the run ends, the
/// writes it started are finished and the plain catalogues come back (tests run the game
/// in-process).
struct CacheInUse {
  std::shared_ptr<DiskCache> cache;
  art::SpriteSource plainSprites;
  sound::ClipSource plainClips;

  explicit CacheInUse(std::shared_ptr<DiskCache> c) : cache(std::move(c)) {
    if (!cache) return;
    plainSprites = art::spriteSource();
    plainClips = sound::clipSource();
    art::setSpriteSource(cachedSprites(plainSprites, cache));
    sound::setClipSource(cachedClips(plainClips, cache));
  }
  ~CacheInUse() {
    if (!cache) return;
    cache->flush();
    logNotes(*cache);
    art::setSpriteSource(plainSprites);
    sound::setClipSource(plainClips);
  }
  CacheInUse(const CacheInUse&) = delete;
  CacheInUse& operator=(const CacheInUse&) = delete;
};

// Start-up benches put the launch time (CLOCK_REALTIME nanoseconds) in SKYBLADE_LAUNCH_NS and
// read the time to the first frame shown from stderr, beside a bare window's.
void reportFirstFrame() {
  const char* launched = std::getenv("SKYBLADE_LAUNCH_NS");
  if (!launched || !*launched) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double ns = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  std::fprintf(stderr, "first_frame_ms %.1f\n", (ns - std::strtod(launched, nullptr)) / 1e6);
}

/// A start-up step that ends the program gives its exit code; nullopt: carry on.
using Exit = std::optional<int>;

/// Asset folder, data folder, stored preferences and settings, in that order: the settings'
/// old place is in the data folder.
Exit openFolders(const Options& opt, Settings& settings, std::unique_ptr<DataDirLock>& lock) {
  std::string error;
  if (!selectAssetDir(opt.assetDir, error)) {
    std::fprintf(stderr, "skyblade: %s\n", error.c_str());
    return 2;
  }
  std::filesystem::path dataDir;
  try {
    dataDir = resolveDataDir(opt.dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skyblade: %s\n", e.what());
    return 2;
  }
  // Two games on one folder would overwrite each other's coins: the second one does not start.
  lock = DataDirLock::acquire(dataDir, error);
  if (!lock) {
    std::fprintf(stderr, "skyblade: %s\n", error.c_str());
    return 1;
  }
  setPersistentDataPath(dataDir);
  // A store that is no file would block the start or be taken for damage: leave it as it is.
  if (const std::string problem = Prefs::unusableFile(dataDir / "prefs.sqlite3");
      !problem.empty()) {
    std::fprintf(stderr, "skyblade: %s; the preferences store is left as it is\n", problem.c_str());
    return 1;
  }
  setPrefs(Prefs::open(dataDir / "prefs.sqlite3"));
  settings = loadSettings(dataDir);
  if (opt.adsMode) settings.adsMode = *opt.adsMode;
  if (opt.adsGameId) settings.adsGameId = *opt.adsGameId;
  useSettings(settings);
  return std::nullopt;
}

/// --export-profile, --import-profile and --restore-profile: done on the open folders, then exit.
Exit transferProfile(const Options& opt) {
  if (!opt.exportProfile && !opt.importProfile && !opt.restoreProfile) return std::nullopt;
  resetGameState();
  sharedVariables().Load();  // the owned weapons, with an unfinished purchase or import completed
  std::string message;
  if (opt.exportProfile) {
    const bool ok = exportProfile(*opt.exportProfile, message);
    std::fprintf(ok ? stdout : stderr, "skyblade: %s\n", message.c_str());
    return ok ? 0 : 1;
  }
  const std::filesystem::path from =
      opt.importProfile ? std::filesystem::path(*opt.importProfile) : profileBackupFile();
  if (opt.restoreProfile && !std::filesystem::exists(from)) {
    std::fprintf(stderr, "skyblade: no profile was replaced by an import; nothing to restore\n");
    return 2;
  }
  // A restore imports the backup, read whole before the profile it undoes becomes the backup:
  // a second restore undoes the first.
  const bool ok = importProfile(from, message);
  std::fprintf(ok ? stdout : stderr, "skyblade: %s\n", message.c_str());
  return ok ? 0 : 2;
}

Exit readReplay(const Options& opt, std::optional<Recording>& replay) {
  if (!opt.replay) return std::nullopt;
  std::string problem;
  auto text = readUserFile(*opt.replay, kMaxReplayBytes, problem);
  if (!text) {
    std::fprintf(stderr, "skyblade: cannot read replay: %s\n", problem.c_str());
    return 2;
  }
  std::string error;
  replay = parseRecording(*text, error, *opt.replay);
  if (!replay) {
    std::fprintf(stderr, "skyblade: %s\n", error.c_str());
    return 2;
  }
  return std::nullopt;
}

void startAds(const Settings& settings) {
  AdsSettings adsSettings;
  std::string mode = settings.adsMode;
  if (!parseAdsMode(mode, adsSettings.mode)) {
    logError("ads mode '" + mode + "' unknown; using always-ready");
    adsSettings.mode = AdsMode::AlwaysReady;
  }
  adsSettings.placements = {AdController::extra_coins_rewardVideo, AdController::rewarded_video_ad};
  setAds(std::make_unique<StandInAds>(adsSettings));
  setAdsStart({.gameId = settings.adsGameId});
}

/// Behaviours registered, process-wide state fresh, the session's level state made; a stage
/// opened directly plays as that stage: its background, its level report, its next stage.
void startGame(const std::string& scene) {
  registerGame();
  resetGameState();
  LevelFields start;
  if (scene.size() > 5 && scene.rfind("Stage", 0) == 0 &&
      scene.find_first_not_of("0123456789", 5) == std::string::npos && scene.size() < 12)
    start.stageNumber = std::stoi(scene.substr(5));
  if (auto date = dailyDateOf(scene)) start.stageNumber = dailyStageNumber(*date);
  setLevelState(std::make_shared<LevelState>(start));
  setSharedVariables(std::make_shared<SharedVariables>());
}

RenderSettings renderSettings(const Settings& settings) {
  RenderSettings rs;
  if (settings.font) rs.fontPath = *settings.font;
  return rs;
}

/// The window, given the first scene's pictures (`sprites`, what it uses) and texts, which the
/// workers make meanwhile.
std::unique_ptr<Window> openWindow(Engine& engine, const Options& opt, const Settings& settings,
                                   const std::vector<std::string>& sprites, std::string& whyNot) {
  WindowOptions wo;
  wo.width = opt.width;
  wo.height = opt.height;
  wo.fullscreen = opt.fullscreen;
  wo.render = renderSettings(settings);
  // With no worker threads (the browser) a scene's pictures are drawn over load frames, about
  // a 540x720 picture each, instead of in one long frame.
  if (workers().threadCount() == 0) wo.render.loadPixelsPerFrame = 400'000;
  wo.render.prefetch = std::make_shared<SpritePrefetch>();
  wo.render.prefetch->start(sprites, art::spriteSource());
  wo.render.texts =
      std::make_shared<TextCache>(nullptr, wo.render.fontPath, wo.render.textCacheFrames);
  requestSceneTexts(*wo.render.texts, engine, {0, 0, engine.screenWidth(), engine.screenHeight()});
  return Window::open(engine, wo, &whyNot);
}

Exit loadFirstScene(Engine& engine, const std::string& scene) {
  try {
    engine.loadScene(scene);
  } catch (const LoadError& e) {
    std::fprintf(stderr, "skyblade: %s\n", e.what());
    return 1;
  }
  return std::nullopt;
}

/// The replay's taps, scaled from screen fractions to this run's screen.
void scheduleReplay(HeadlessDriver& driver, const Engine& engine, const Recording& replay) {
  for (auto e : replay.events) {
    e.screen = {e.screen.x * engine.screenWidth(), e.screen.y * engine.screenHeight()};
    driver.schedule(e);
  }
}

constexpr double kFrameTime = 1.0 / 60.0;  ///< seconds of game time per step

// How a headless run with --until-outcome ended.
struct Decided {
  StageOutcome outcome = StageOutcome::Undecided;
  int knivesLeft = 0;  ///< knives in hand at the moment of the outcome
  int taps = 0;        ///< taps of the autoplayer
};

Decided runHeadless(Engine& engine, HeadlessDriver& driver, const Options& opt, FrameMeter& meter) {
  int frames = opt.frames.value_or(opt.screenshot ? 1 : 600);
  const int stageAtStart = levelState().stageNumber();
  // Once decided, a few seconds more let the knives left be paid out as coins.
  constexpr int kPayoutFrames = 240;
  Decided d;
  for (int i = 0; i < frames; ++i) {
    std::uint64_t loads = engine.sceneLoadCount();
    meter.begin();
    driver.run(1);
    meter.end(engine.sceneLoadCount() != loads);
    if (!opt.untilOutcome || d.outcome != StageOutcome::Undecided) continue;
    d.outcome = stageOutcome(engine, stageAtStart);
    if (d.outcome == StageOutcome::Undecided) continue;
    d.knivesLeft = levelState().currentKnifeCount();
    frames = std::min(frames, i + 1 + kPayoutFrames);
  }
  return d;
}

/// What the frames use. The browser calls each frame after runApp has returned, so all of it
/// lives on the heap; members go in reverse order, the mixer last: sources are forgotten as
/// their objects go.
struct FrameState {
  std::unique_ptr<MixerAudio> audio;
  Engine engine;
  std::unique_ptr<Window> window;
  Recording recording;
  InputRecorder recorder{recording};
  int recordObserver = 0;
  HeadlessDriver driver{engine};
  std::unique_ptr<Autoplayer> autoplayer;
  FrameMeter meter;
  FramePacer pacer;
  bool checkpointedWhilePaused = false;
};

// One frame the display offers at `now` (seconds): events, then, when the pacer has it due, the
// fixed steps of game time that the `elapsed` seconds since the last offered frame call for (one
// long frame never advances the game by more than a few steps) and the picture. False: skipped.
bool showFrame(FrameState& s, const Options& opt, double& acc, double elapsed, double now) {
  std::uint64_t loads = s.engine.sceneLoadCount();
  Renderer& renderer = s.window->renderer();
  const std::uint64_t texts = renderer.textRasterCount();
  const std::uint64_t waited = renderer.texts().waited();
  const std::size_t sprites = renderer.spriteCacheSize();
  s.meter.begin();
  acc += elapsed;
  s.window->pumpEvents();
  s.meter.mark(FramePhase::Events);
  if (!s.pacer.due(s.engine, now)) {
    if (s.engine.paused()) acc = 0;  // time away is not played when the game comes back
    return false;
  }
  if (renderer.loading()) {
    // A load frame: the next pictures of the new scene; the game waits, so that its first frame
    // is shown whole, and the time spent loading is not played afterwards.
    acc = 0;
    s.window->draw();
    s.meter.mark(FramePhase::Draw);
    s.meter.end(true);
    return false;
  }
  if (s.engine.loadWaiting() && !s.engine.paused()) {
    // A scene asked for before its files came (the browser fetches the stages after the first
    // frame): no step until it is built, so it starts at the step it would have started at.
    acc = 0;
    if (!s.engine.finishWaitingLoad()) return false;
    s.driver.run(1);  // its first frame, as after any load
  }
  if (s.engine.paused()) {
    acc = 0;
    // Out of play (in the background): a good moment to fold the store's log into its file.
    if (!s.checkpointedWhilePaused) prefs().checkpoint();
    s.checkpointedWhilePaused = true;
  } else {
    s.checkpointedWhilePaused = false;
    acc = std::min(acc, s.pacer.catchUpSeconds(5 * kFrameTime, kFrameTime));
    while (acc >= kFrameTime) {
      std::uint64_t before = s.engine.sceneLoadCount();
      s.driver.run(1);
      acc -= kFrameTime;
      if (s.engine.loadWaiting()) break;  // no more steps until it is built (above)
      // A new scene runs its first frame (start steps, layout) before it is shown.
      if (s.engine.sceneLoadCount() != before) {
        s.driver.run(1);
        acc -= kFrameTime;
      }
      if (opt.frames && s.engine.frameCount() >= static_cast<std::uint64_t>(*opt.frames))
        s.window->requestQuit();
    }
  }
  s.meter.mark(FramePhase::Steps);
  s.window->draw();
  s.meter.mark(FramePhase::Draw);
  s.window->show();
  s.meter.mark(FramePhase::Present);
  s.meter.end(s.engine.sceneLoadCount() != loads, [&] {
    // Counts made by this frame (a device reset starts a new renderer: then they read odd).
    Renderer& now = s.window->renderer();
    auto made = [](auto after, auto before) {
      return std::to_string(static_cast<long long>(after) - static_cast<long long>(before));
    };
    return s.engine.activeSceneName() + " at step " + std::to_string(s.engine.frameCount()) +
           " texts " + made(now.textRasterCount(), texts) + " waited " +
           made(now.texts().waited(), waited) + " sprites " + made(now.spriteCacheSize(), sprites);
  });
  return true;
}

volatile std::sig_atomic_t g_stateRequested = 0;
extern "C" void requestState(int) {
  g_stateRequested = 1;
}

// Written to a side file and renamed, so a reader never sees half of it; only on request.
void writeStateFile(const Engine& engine, const std::string& file) {
  const std::string partial = file + ".part";
  {
    std::ofstream out(partial);
    out << dumpState(engine) << '\n';
  }
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) logError("state file " + file + ": " + ec.message());
}

void runWindowed(FrameState& s, const Options& opt) {
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  double acc = 0;
  while (!s.window->quitRequested()) {
    auto now = std::chrono::steady_clock::now();
    const double t = std::chrono::duration<double>(now - start).count();
    // A skipped frame has no present to wait on the display: sleep until the next one is due,
    // or until input comes, which is answered at once.
    if (!showFrame(s, opt, acc, std::chrono::duration<double>(now - last).count(), t))
      s.window->waitForEvents(s.pacer.waitFor(t));
    last = now;
    if (opt.stateFile && g_stateRequested) {
      g_stateRequested = 0;
      writeStateFile(s.engine, *opt.stateFile);
    }
  }
}

#ifdef __EMSCRIPTEN__
// The page's frames drive the game from here on; runApp's caller sees the program end.
[[noreturn]] void runInBrowser(std::unique_ptr<FrameState> frames, const Options& opt) {
  std::shared_ptr<FrameState> s = std::move(frames);
  s->engine.sceneFilesReady = pageFilesArrived;
  auto acc = std::make_shared<double>(0.0);
  BrowserLoop loop;
  loop.frame = [s, opt, acc](double elapsed, double now) {
    return showFrame(*s, opt, *acc, elapsed, now);
  };
  loop.dumpState = [s] { return dumpState(s->engine); };
  loop.sceneName = [s]() -> const std::string& { return s->engine.activeSceneName(); };
  runBrowserLoop(std::move(loop));
}
#endif

/// A quarter of a 60 Hz frame: the most a play frame may spend on the main thread.
constexpr double kPlayFrameBudgetMs = 1000.0 / 60.0 / 4.0;

void writeFrameStats(const FrameMeter& meter, const std::string& file) {
  std::ofstream out(file);
  out << formatSummary(summarize(meter.samples(), kPlayFrameBudgetMs)) << "\n";
  for (const SlowFrame& f : meter.slowFrames()) out << formatSlowFrame(f) << "\n";
  if (!out) logError("could not write frame statistics to '" + file + "'");
}

/// The recording's file is opened before the run, so that a path that cannot be written is an
/// error before anything is played, not a run that ends without its file.
Exit openRecording(const Options& opt, std::ofstream& out) {
  if (!opt.record) return std::nullopt;
  out.open(*opt.record, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "skyblade: cannot write the recording to %s: %s\n", opt.record->c_str(),
                 std::strerror(errno));
    return 2;
  }
  return std::nullopt;
}

/// The screenshot, the recording and the state dump the options asked for.
Exit writeOutputs(Engine& engine, const Options& opt, const Settings& settings,
                  const Recording& recording, const std::optional<Decided>& decided,
                  std::ofstream& recordOut) {
  if (opt.screenshot && !renderToPng(engine, *opt.screenshot, engine.screenWidth(),
                                     engine.screenHeight(), renderSettings(settings))) {
    std::fprintf(stderr, "skyblade: could not write %s\n", opt.screenshot->c_str());
    return 1;
  }
  if (opt.record) {
    recordOut << formatRecording(recording);
    recordOut.close();
    if (!recordOut) {
      std::fprintf(stderr, "skyblade: could not write the recording to %s\n", opt.record->c_str());
      return 1;
    }
  }
  if (opt.dumpState) {
    std::string state = dumpState(engine);
    if (decided) {
      const char* names[] = {"undecided", "won", "lost"};
      state.pop_back();
      state += ",\"outcome\":\"" + std::string(names[static_cast<int>(decided->outcome)]) +
               "\",\"knivesLeft\":" + std::to_string(decided->knivesLeft) +
               ",\"taps\":" + std::to_string(decided->taps) + "}";
    }
    std::cout << state << std::endl;
  }
  return std::nullopt;
}

/// The newcomer's hints of this session: a replay's as it was recorded, with the hints it had
/// seen by then; else as asked; else on only where a player plays.
ReplayHints sessionHints(const Options& opt, const std::optional<Recording>& replay,
                         bool headless) {
  ReplayHints hints;
  if (replay) {
    hints = replay->hints;
    if (hints.on) {
      forgetHints();
      for (const std::string& id : hints.shown) markHintShown(id);
    }
  } else {
    hints.on = opt.hints.value_or(!headless && !opt.autoplay);
    if (hints.on) hints.shown = hintsShown();
  }
  levelState().setHintsOn(hints.on);
  return hints;
}

}  // namespace

int runApp(const std::vector<std::string>& args) {
  std::string error;
  auto parsed = parseOptions(args, error);
  if (!parsed) {
    std::fprintf(stderr, "skyblade: %s\n", error.c_str());
    return 2;
  }
  Options opt = *parsed;
  if (opt.help || opt.version) {
    std::fputs((opt.help ? usageText() : versionText()).c_str(), stdout);
    return 0;
  }
  setLogQuiet(opt.quiet);
  if (opt.writeStage) return writeStageMap(opt);
  // Verifying plays the replay headless on a fresh profile of its own.
  std::optional<ScratchDataDir> scratch;
  if (opt.verifyReplay) {
    try {
      scratch.emplace();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skyblade: %s\n", e.what());
      return 2;
    }
    opt.headless = true;
    opt.replay = opt.verifyReplay;
    opt.dataDir = scratch->path().string();
  }
  // Before anything slow: a request that comes while the window opens is answered by the first
  // frame, instead of ending the process (the signal's default) or being lost.
  if (opt.stateFile) std::signal(SIGUSR1, requestState);
  // A window's sound library (and what it pulls in) loads on a worker while the folders open and
  // the first scene is built.
  if (!opt.headless && !opt.screenshot) workers().submit([] { MixerAudio::loadLibrary(); });
  Settings settings;
  std::unique_ptr<DataDirLock> folderLock;
  if (Exit e = openFolders(opt, settings, folderLock)) return *e;
  if (Exit e = transferProfile(opt)) return *e;
  if (opt.exportDailyReplay) {
    std::string message;
    const bool ok = exportDailyReplay(*opt.exportDailyReplay, opt.exportDailyReplayFile, message);
    std::fprintf(ok ? stdout : stderr, "skyblade: %s\n", message.c_str());
    return ok ? 0 : 2;
  }

  // Replays carry their own seed and scene.
  std::optional<Recording> replay;
  if (Exit e = readReplay(opt, replay)) return *e;
  // A replay throws the weapon it was recorded with. Watching one leaves the player's selection
  // as it is: it plays on a store of its own (a verification's is a scratch one already).
  if (replay && replay->weapon) {
    if (!opt.verifyReplay) setPrefs(Prefs::inMemory());
    prefs().setInt(pref_keys::kWeaponSelected, *replay->weapon);
  }
  std::ofstream recordOut;
  if (Exit e = openRecording(opt, recordOut)) return *e;
  std::uint64_t seed = replay ? replay->seed : opt.seed ? *opt.seed : std::random_device{}();
  seedRandom(seed);
  std::string scene = replay && !replay->scene.empty() ? replay->scene : opt.scene;
  // ... and, from version 2, their length and the video service's mode.
  if (replay && replay->frames && !opt.frames)
    opt.frames = static_cast<int>(std::max<std::uint64_t>(1, *replay->frames));
  if (replay && replay->ads && !opt.adsMode) settings.adsMode = *replay->ads;

  startAds(settings);
  startGame(scene);
  // A screenshot run renders offscreen: no window, no sound.
  const bool headless = opt.headless || opt.screenshot.has_value();
  const ReplayHints hints = sessionHints(opt, replay, headless);
  // Windowed runs read finished art and music from the disk cache.
  CacheInUse cache(headless ? nullptr : openCache(opt));
  auto frames = std::make_unique<FrameState>();
  std::unique_ptr<MixerAudio>& audio = frames->audio;
  Engine& engine = frames->engine;
  HeadlessDriver& driver = frames->driver;
  installSystems(engine);
  if (cache.cache) engine.addSystem(std::make_unique<CacheNotes>(cache.cache));
  DailyAttemptRecorder& dailyRecorder = *engine.system<DailyAttemptRecorder>();
  dailyRecorder.adsMode = settings.adsMode;
  dailyRecorder.nextSeed = seed;
  if (headless) engine.system<AnimationSystem>()->preloadAll = false;
  applySettings(engine, settings);
  applyStoredLanguage();
  std::unique_ptr<Window>& window = frames->window;
  // The first scene is built before the window opens, at the game area's shape: its sprites are
  // drawn and its clips made on the workers while SDL's video and the GL context start.
  if (opt.screenshot) {
    engine.setScreenSize(opt.width, opt.height);
  } else if (!headless) {
    PixelRect area = letterbox(opt.width, opt.height);
    engine.setScreenSize(area.w, area.h);
  }
  if (Exit e = loadFirstScene(engine, scene)) return *e;
  if (!headless) {
    const AssetNames assets = assetsInUse(engine);
    audio = MixerAudio::open();
    if (audio) {
      setAudioBackend(audio.get());
      audio->prepare(assets.clips);  // the scene loaded before there was a device
    }
    std::string whyNot;
    window = openWindow(engine, opt, settings, assets.sprites, whyNot);
    // A player who started the game expects a window: saying why and failing beats playing on
    // unseen. Scripts ask for --headless.
    if (!window) {
      std::fprintf(stderr, "skyblade: %s; use --headless to run without a window\n",
                   whyNot.c_str());
      return 1;
    }
  }
  // The first picture shown is whole: the scene's first frame (start steps, layout) has run.
  if (window) {
    driver.run(1);
    window->present();
    reportFirstFrame();
    if (cache.cache) cache.cache->trimLater();
    if (opt.frames && engine.frameCount() >= static_cast<std::uint64_t>(*opt.frames))
      window->requestQuit();
  }

  Recording& recording = frames->recording;
  recording.seed = seed;
  recording.scene = scene;
  recording.ads = settings.adsMode;
  recording.hints = hints;
  if (sharedVariables().weaponSelected != 0) recording.weapon = sharedVariables().weaponSelected;
  const int stageAtStart = levelState().stageNumber();
  const long long coinsAtStart = sharedVariables().coinScore;
  if (opt.record)
    frames->recordObserver =
        engine.input().addObserver([s = frames.get()](Input::EventKind k, Vec2 p) {
          s->recorder.add(s->engine.frameCount() + 1, static_cast<PointerEvent::Kind>(k), p,
                          s->engine.screenWidth(), s->engine.screenHeight());
        });
  std::unique_ptr<Autoplayer>& autoplayer = frames->autoplayer;
  if (opt.autoplay) {
    std::optional<SkillProfile> skill;
    try {
      skill = skillProfileNamed(opt.autoplaySkill);
      if (!skill) throw LoadError("autoplay_profiles.json: no profile '" + opt.autoplaySkill + "'");
    } catch (const LoadError& e) {
      std::fprintf(stderr, "skyblade: %s\n", e.what());
      return 1;
    }
    autoplayer = std::make_unique<Autoplayer>(engine, std::move(*skill), seed);
    autoplayer->keepPlaying = opt.keepPlaying;
    if (opt.autoplayKnowsRules) autoplayer->knowRules();
    autoplayer->takeContinue = opt.autoplayContinue;
    driver.beforeFrame = [s = frames.get()](HeadlessDriver& d) { s->autoplayer->beforeFrame(d); };
  }
  if (replay) scheduleReplay(driver, engine, *replay);

#ifdef __EMSCRIPTEN__
  if (window) runInBrowser(std::move(frames), opt);
#endif
  std::optional<Decided> decided;
  FrameMeter& meter = frames->meter;
  meter.recording = opt.frameStats.has_value();
  meter.budgetMs = kPlayFrameBudgetMs;
  if (window)
    runWindowed(*frames, opt);
  else
    decided = runHeadless(engine, driver, opt, meter);
  if (decided && !opt.untilOutcome) decided.reset();
  if (decided && autoplayer) decided->taps = autoplayer->taps();
  if (opt.frameStats) writeFrameStats(meter, *opt.frameStats);
  const ReplayClaims end = sessionEnd(engine, stageAtStart, coinsAtStart);
  recording.frames = engine.frameCount();
  recording.claims = end;
  if (opt.verifyReplay) {
    const std::string verdict = verificationJson(*opt.verifyReplay, *replay, end);
    std::cout << verdict << std::endl;
    engine.input().removeObserver(frames->recordObserver);
    return replay->claims && *replay->claims == end ? 0 : 1;
  }

  Exit written = writeOutputs(engine, opt, settings, recording, decided, recordOut);
  engine.input().removeObserver(frames->recordObserver);
  return written.value_or(0);
}

}  // namespace sky
