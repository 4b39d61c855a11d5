// Finished art and music read back from the disk cache are the ones the generators make; a
// damaged, foreign or other-version entry is made again; a cache that cannot be written costs
// only the speed-up. Through the game's own catalogues, renderer and executable.
#include "platform/data/disk_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/app.h"
#include "content/register.h"
#include "level_fixture.h"
#include "platform/audio/clip_source.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/cached_sources.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/paint/sprite_source.h"
#include "platform/render/renderer.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TempDir;

// 64 MiB (67,108,864 bytes). The cold pass below expects every entry to be written, so the bound
// must stay above what these tests store.
constexpr std::uint64_t kBound = 64ull << 20;

// An empty version means the one the game itself uses. Calling this again on the same folder
// stands for a later start: the new object counts from zero and has to find its entries on disk.
std::shared_ptr<DiskCache> cacheIn(const fs::path& dir, const std::string& version = "") {
  return std::make_shared<DiskCache>(dir, version.empty() ? content::generatorVersion() : version,
                                     kBound);
}

// Expectations rather than assertions, so one wrong picture does not hide the next. The pixels are
// compared inside EXPECT_TRUE to keep their values out of the failure message.
void expectSamePicture(const art::Image& want, const art::Image& got, const std::string& name) {
  EXPECT_EQ(got.width, want.width) << name;
  EXPECT_EQ(got.height, want.height) << name;
  EXPECT_TRUE(got.pixels == want.pixels) << name << ": pixels differ";
}

void expectSameClip(const sound::Pcm& want, const sound::Pcm& got, const std::string& name) {
  EXPECT_EQ(got.sampleRate, want.sampleRate) << name;
  EXPECT_EQ(got.channels, want.channels) << name;
  EXPECT_TRUE(got.samples == want.samples) << name << ": samples differ";
}

TEST(DiskCacheTest, EveryPictureAndClipReadBackIsTheOneMade) {
  TempDir dir;
  const art::SpriteSource plain = art::spriteSource();
  const sound::ClipSource plainClips = sound::clipSource();
  const std::vector<std::string> sprites = {
      "bg_back_0",  "bg_mount_3", "menu_background", "bat_fly_0",     "bigbat_dead", "pigeon_fly_2",
      "weapon_axe", "coin",       "flame_2",         "rage_backdrop", "trail",       "ui_title",
      "ui_white",   "ui_sound_on"};
  // Stops here when a name is gone, before the passes below draw it.
  for (const std::string& n : sprites) ASSERT_TRUE(plain.info(n)) << n << " left the catalogue";

  // Cold: made and handed out as they are, written behind; warm: every one read back.
  for (bool warm : {false, true}) {
    auto cache = cacheIn(dir.path());
    art::SpriteSource art = cachedSprites(plain, cache);
    sound::ClipSource clips = cachedClips(plainClips, cache);
    // The uncached source draws the reference anew in each pass, so both the handed-out picture
    // and the one read back are held against the generator.
    for (const std::string& n : sprites) expectSamePicture(plain.draw(n), art.draw(n), n);
    for (const std::string& n : plainClips.names())
      expectSameClip(plainClips.make(n), clips.make(n), n);
    // Entries are written behind the draw, so the counts are settled only after the flush.
    cache->flush();
    // 14 sprites plus every clip. Exact totals also show that names do not share an entry: "coin"
    // is a sprite here and a clip under the key "clip/coin".
    const auto total = static_cast<int>(sprites.size() + plainClips.names().size());
    const DiskCache::Counts c = cache->counts();
    EXPECT_EQ(c.hits, warm ? total : 0);
    EXPECT_EQ(c.written, warm ? 0 : total);
    EXPECT_EQ(c.damaged, 0);
    EXPECT_TRUE(cache->takeNotes().empty());
  }
}

// The menu drawn by the renderer from a cold cache and from a warm one is the uncached menu,
// pixel for pixel.
TEST(DiskCacheTest, TheMenuDrawnFromTheCacheIsTheMenuDrawnFromTheGenerators) {
  TempDir dir;
  setPersistentDataPath(dir.path());
  setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
  useProfile();
  useLevel();
  auto frame = [&](std::shared_ptr<DiskCache> cache) {
    Engine engine;
    installSystems(engine);
    engine.setScreenSize(135, 240);
    engine.loadScene("FirstScene");
    HeadlessDriver(engine).run(2);
    RenderSettings rs;
    rs.sprites = cachedSprites(art::spriteSource(), cache);
    return renderToPixels(engine, 135, 240, rs);
  };
  const std::vector<std::uint32_t> plain = frame(nullptr);
  ASSERT_FALSE(plain.empty());
  auto cold = cacheIn(dir / "cache");
  EXPECT_TRUE(frame(cold) == plain) << "a cold cache changed the picture";
  cold->flush();
  EXPECT_GT(cold->counts().written, 10);
  auto warm = cacheIn(dir / "cache");
  EXPECT_TRUE(frame(warm) == plain) << "the cached pictures are not the drawn ones";
  EXPECT_EQ(warm->counts().misses, 0);
  EXPECT_EQ(warm->counts().hits, cold->counts().written);
}

// Each way an entry can be wrong: it is reported once, not used, made again and rewritten whole.
TEST(DiskCacheTest, ADamagedForeignOrOtherVersionEntryIsMadeAgain) {
  // `reported` is a fragment looked for in the cache's note. `apply` gets the entry to spoil, that
  // of ui_coin_icon, and the intact one of coin.
  struct Damage {
    const char* what;
    const char* reported;
    std::function<void(const fs::path& entry, const fs::path& other)> apply;
  };
  auto resize = [](const fs::path& f, std::uintmax_t n) { fs::resize_file(f, n); };
  // Flips a bit of the byte `at` (from the end when negative).
  auto flip = [](const fs::path& f, long at) {
    // Opening for both reading and writing keeps the contents; for writing alone it would empty
    // the file.
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    const auto from = at < 0 ? std::ios::end : std::ios::beg;
    io.seekg(at, from);
    char c = 0;
    io.get(c);
    // Reading moved the position on by one, and a file stream needs a seek between a read and a
    // write.
    io.seekp(at, from);
    // The exclusive or changes the byte whatever it held: 0x00 becomes 0x10, and 0x10 becomes
    // 0x00.
    io.put(static_cast<char>(c ^ 0x10));
  };
  const Damage cases[] = {
      {"cut inside the header", "truncated", [&](const fs::path& e, auto&) { resize(e, 20); }},
      {"cut inside the pixels", "wrong length",
       [&](const fs::path& e, auto&) { resize(e, fs::file_size(e) - 7); }},
      {"longer than it says", "wrong length",
       [&](const fs::path& e, auto&) { resize(e, fs::file_size(e) + 4); }},
      {"a pixel changed", "corrupt", [&](const fs::path& e, auto&) { flip(e, -5); }},
      {"its height changed", "corrupt", [&](const fs::path& e, auto&) { flip(e, 20); }},
      {"not an entry at all", "not a cache entry",
       [](const fs::path& e, auto&) {
         // 200 bytes, well past the 20 that count as truncated, so the contents are what gets
         // reported. The temporary stream closes at the end of the statement, before the cache
         // reads the file.
         std::ofstream(e, std::ios::binary) << std::string(200, 'x');
       }},
      {"another sprite's entry", "another key",
       [](const fs::path& e, const fs::path& other) {
         // A whole, undamaged entry in the wrong place: only the key stored in it can give it
         // away. The entry already exists, so the copy must be allowed to overwrite.
         fs::copy_file(other, e, fs::copy_options::overwrite_existing);
       }},
      {"written by another generator version", "another key",
       [](const fs::path& e, auto&) {
         // The older version writes into a folder of its own, and its file is then copied to the
         // path where the current version looks. The path therefore matches and only the contents
         // differ.
         TempDir elsewhere;
         auto old = std::make_shared<DiskCache>(elsewhere.path(), "an older painter", kBound);
         art::SpriteSource a = cachedSprites(art::spriteSource(), old);
         a.draw("ui_coin_icon");
         old->flush();
         fs::copy_file(old->entryPath(spriteCacheKey(*art::spriteSource().info("ui_coin_icon"))), e,
                       fs::copy_options::overwrite_existing);
       }},
  };
  const art::Image want = art::spriteSource().draw("ui_coin_icon");
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    auto first = cacheIn(dir.path());
    art::SpriteSource a = cachedSprites(art::spriteSource(), first);
    a.draw("ui_coin_icon");
    a.draw("coin");
    // Both entries must be on disk before their files are spoiled or copied.
    first->flush();
    const fs::path entry =
        first->entryPath(spriteCacheKey(*art::spriteSource().info("ui_coin_icon")));
    const fs::path other = first->entryPath(spriteCacheKey(*art::spriteSource().info("coin")));
    ASSERT_TRUE(fs::exists(entry));
    d.apply(entry, other);

    auto second = cacheIn(dir.path());
    expectSamePicture(want, cachedSprites(art::spriteSource(), second).draw("ui_coin_icon"),
                      "ui_coin_icon");
    // Waits for the remade entry to be written, as the third cache has to find it.
    second->flush();
    EXPECT_EQ(second->counts().damaged, 1);
    const std::vector<std::string> notes = second->takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(entry.string()), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find(d.reported), std::string::npos) << notes[0];

    auto third = cacheIn(dir.path());
    expectSamePicture(want, cachedSprites(art::spriteSource(), third).draw("ui_coin_icon"),
                      "ui_coin_icon");
    // The picture alone would prove nothing, since a remade one looks the same; the hit shows that
    // it came from disk.
    EXPECT_EQ(third->counts().hits, 1) << "the entry was not written again";
  }
}

TEST(DiskCacheTest, AClipEntryCutShortIsMadeAgain) {
  TempDir dir;
  const sound::Pcm want = sound::clipSource().make("coin");
  auto first = cacheIn(dir.path());
  cachedClips(sound::clipSource(), first).make("coin");
  first->flush();
  const fs::path entry = first->entryPath("clip/coin");
  // One missing byte is enough to make the entry damaged.
  fs::resize_file(entry, fs::file_size(entry) - 1);
  auto second = cacheIn(dir.path());
  expectSameClip(want, cachedClips(sound::clipSource(), second).make("coin"), "coin");
  EXPECT_EQ(second->counts().damaged, 1);
}

// A cache folder that cannot be made: one log line, and the game starts and draws as ever.
TEST(DiskCacheTest, AGameWithACacheItCannotWriteStarts) {
  TempDir dir;
  // A regular file where a parent folder is needed makes creating the cache folder fail whatever
  // the user's permissions.
  std::ofstream(dir / "a-file") << "not a folder";
  LogCapture log;
  const int code = runApp({"--frames", "3", "--quiet", "--data-dir", (dir / "data").string(),
                           "--cache-dir", (dir / "a-file" / "cache").string()});
  EXPECT_EQ(code, 0) << log.dump();
  EXPECT_EQ(log.count(LogLevel::Warning, {"cannot be written", "a-file"}), 1) << log.dump();
  // The catalogues are the plain ones again once the run is over.
  auto probe = cacheIn(dir / "probe");
  expectSamePicture(cachedSprites(art::spriteSource(), probe).draw("coin"),
                    art::spriteSource().draw("coin"), "coin");
}

// The game run twice on one cache folder: the first run leaves the menu's pictures and music
// there, the second reads them (it writes nothing).
TEST(DiskCacheTest, ASecondStartReadsWhatTheFirstLeft) {
  TempDir dir;
  const fs::path cache = dir / "cache";
  // Counts regular files at any depth. With the error code, a folder that does not exist counts as
  // 0 instead of throwing.
  auto entries = [&] {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(cache, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      n += it->is_regular_file() ? 1 : 0;
    return n;
  };
  const std::vector<std::string> args = {
      "--frames",    "2",           "--quiet", "--data-dir", (dir / "data").string(),
      "--cache-dir", cache.string()};
  LogCapture log;
  ASSERT_EQ(runApp(args), 0) << log.dump();
  const int first = entries();
  EXPECT_GT(first, 10);
  // The count alone would miss an entry replaced under the same name, so the modification time of
  // the first item in the cache folder is compared as well.
  const auto written =
      fs::last_write_time(cache / fs::directory_iterator(cache)->path().filename());
  ASSERT_EQ(runApp(args), 0) << log.dump();
  EXPECT_EQ(entries(), first);
  EXPECT_EQ(fs::last_write_time(cache / fs::directory_iterator(cache)->path().filename()), written)
      << "the second start wrote into the cache";
  EXPECT_EQ(log.count(LogLevel::Warning, {"cache"}), 0) << log.dump();
}

// Past its bound the cache drops other versions' folders, oldest first, then its own least
// recently used entries: it goes on keeping the newest.
TEST(DiskCacheTest, TheCacheStaysWithinItsBound) {
  TempDir dir;
  const std::vector<std::uint8_t> kb(1000, 7);
  auto fill = [&](const std::string& version, int entries) {
    DiskCache c(dir.path(), version, 1u << 20);
    for (int i = 0; i < entries; ++i) c.write("e" + std::to_string(i), {1, 1}, kb);
    return c.folder();
  };
  const fs::path oldest = fill("one", 400);
  fs::last_write_time(oldest, fs::file_time_type::clock::now() - std::chrono::hours(48));
  const fs::path older = fill("two", 400);
  fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(24));

  DiskCache now(dir.path(), "three", 1u << 20);
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(now.write("e" + std::to_string(i), {1, 1}, kb)) << i;
    // e0 is read back all along: the one old entry still in use.
    fs::last_write_time(now.entryPath("e" + std::to_string(i)), past + std::chrono::seconds(i));
    if (i % 100 == 99) {
      DiskCache::Shape shape;
      std::vector<std::uint8_t> back;
      ASSERT_TRUE(now.read("e0", shape, back)) << i;
    }
  }
  EXPECT_EQ(now.counts().written, 1500);
  EXPECT_TRUE(now.takeNotes().empty());
  now.trim();
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(now.entryPath("e0"))) << "the entry in use was dropped";
  EXPECT_TRUE(fs::exists(now.entryPath("e1499")));
  EXPECT_FALSE(fs::exists(now.entryPath("e1"))) << "the least recently used entry stayed";
  std::uintmax_t total = 0;
  for (const auto& f : fs::recursive_directory_iterator(dir.path()))
    if (f.is_regular_file()) total += f.file_size();
  EXPECT_LE(total, 1u << 20);

  // Under the bound, other versions stay (a debug and a release build side by side).
  TempDir roomy;
  DiskCache a(roomy.path(), "a", 1u << 20), b(roomy.path(), "b", 1u << 20);
  a.write("x", {1, 1}, kb);
  b.write("x", {1, 1}, kb);
  b.trim();
  EXPECT_TRUE(fs::exists(a.entryPath("x")));
}

// A cache folder over its bound (a stray file of huge claimed size), with damaged entries and a
// FIFO under an entry's name: the game starts without waiting on the FIFO, makes the damaged
// pictures again and keeps them, so the start after that reads everything back and says nothing.
TEST(DiskCacheTest, AFullOrDamagedCacheHealsOnItsOwn) {
  TempDir dir;
  const fs::path cache = dir / "cache";
  const std::vector<std::string> args = {
      "--frames",    "2",           "--quiet", "--data-dir", (dir / "data").string(),
      "--cache-dir", cache.string()};
  LogCapture log;
  ASSERT_EQ(runApp(args), 0) << log.dump();
  const fs::path folder = fs::directory_iterator(cache)->path();
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  ASSERT_GT(entries.size(), 12u);
  for (std::size_t i = 0; i < 6; ++i) fs::resize_file(entries[i], fs::file_size(entries[i]) / 2);
  for (std::size_t i = 6; i < 9; ++i) {
    std::fstream f(entries[i], std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-1, std::ios::end);
    f.put('\x5a');
  }
  fs::remove(entries[9]);
  ASSERT_EQ(mkfifo(entries[9].c_str(), 0644), 0);
  std::ofstream(folder / "stray.bin").close();
  fs::resize_file(folder / "stray.bin", 200ull << 20);  // sparse: claims 200 MB, holds nothing
  fs::last_write_time(folder / "stray.bin",
                      fs::file_time_type::clock::now() - std::chrono::hours(24));

  LogCapture healing;
  ASSERT_EQ(runApp(args), 0) << healing.dump();
  EXPECT_EQ(healing.count(LogLevel::Warning, {"made again"}), 10) << healing.dump();
  EXPECT_EQ(healing.count(LogLevel::Warning, {entries[9].string(), "not a regular file"}), 1)
      << healing.dump();
  EXPECT_FALSE(fs::exists(folder / "stray.bin")) << "the folder stayed over its bound";

  LogCapture healed;
  ASSERT_EQ(runApp(args), 0) << healed.dump();
  EXPECT_EQ(healed.count(LogLevel::Warning, {"cache"}), 0) << healed.dump();
  for (const fs::path& e : entries) EXPECT_TRUE(fs::is_regular_file(e)) << e;
}

}  // namespace
}  // namespace sky
