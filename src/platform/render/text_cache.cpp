#include "platform/render/text_cache.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/user_file.h"
#include "platform/render/ttf_library.h"

namespace sky {
namespace {

constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Far past the biggest font families (a full CJK font is about 20 MB).
constexpr std::uint64_t kMaxFontBytes = 128ull << 20;
constexpr int kMinPixels = 2, kMaxPixels = 400;

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// One line per process, however many renderers are made (screenshots make one each).
void warnOnce(bool& said, const std::string& message) {
  if (said) return;
  said = true;
  logWarning(message);
}
bool g_saidNoFont = false;
bool g_saidTtf = false;

// SDL_ttf's start and stop, and FreeType's making and freeing of faces, share one library
// object: they take turns. Rasterising with different font objects needs no lock.
std::mutex& ttfLock() {
  static std::mutex m;
  return m;
}

std::uint64_t keyOf(std::string_view text, int px, bool bold, TextAlign align, TextRim rim) {
  std::uint64_t h = std::hash<std::string_view>{}(text);
  std::uint64_t extra = (static_cast<std::uint64_t>(px) << 3) |
                        (static_cast<std::uint64_t>(bold) << 2) | static_cast<std::uint64_t>(align);
  if (!rim.none())
    extra ^= (static_cast<std::uint64_t>(rim.alpha) << 16 |
              static_cast<std::uint64_t>(rim.radius & 0xff) << 24 |
              static_cast<std::uint64_t>(rim.shadowX & 0xff) << 32 |
              static_cast<std::uint64_t>(rim.shadowY & 0xff) << 40);
  return h ^ (extra * 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Margins marginsOf(TextRim rim) {
  if (rim.none()) return {};
  const int r = std::max(0, rim.radius);
  return {std::max(r, -rim.shadowX), std::max(r, -rim.shadowY), std::max(r, rim.shadowX),
          std::max(r, rim.shadowY)};
}

// The letters (white, coverage in alpha) with the shadow, then eight copies of them around them
// in black, then the letters on top: what drawing them ten times would give, made once. Colour
// is straight white-to-black, so a tint colours the letters and leaves the rim black.
SDL_Surface* withRim(SDL_Surface* letters, TextRim rim) {
  SDL_Surface* src = SDL_ConvertSurfaceFormat(letters, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!src) return nullptr;
  const Margins m = marginsOf(rim);
  const int w = src->w, h = src->h, outW = w + m.left + m.right, outH = h + m.top + m.bottom;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    SDL_FreeSurface(src);
    return nullptr;
  }
  auto coverage = [&](int x, int y) -> float {  // the letters' alpha at a letters' pixel
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * src->pitch);
    return static_cast<float>(row[x] >> 24) / 255.0f;
  };
  struct Offset {
    int x, y;
  };
  std::vector<Offset> stamps;
  if (rim.shadowX != 0 || rim.shadowY != 0) stamps.push_back({rim.shadowX, rim.shadowY});
  if (rim.radius > 0)
    for (int k = 0; k < 8; ++k) {
      const double a = k * 0.78539816339744831;
      stamps.push_back({static_cast<int>(std::lround(rim.radius * std::cos(a))),
                        static_cast<int>(std::lround(rim.radius * std::sin(a)))});
    }
  const float dark = static_cast<float>(rim.alpha) / 255.0f;
  for (int y = 0; y < outH; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < outW; ++x) {
      const int lx = x - m.left, ly = y - m.top;
      float alpha = 0;
      for (const Offset& o : stamps) {
        const float a = dark * coverage(lx - o.x, ly - o.y);
        alpha = a + alpha * (1 - a);
      }
      const float g = coverage(lx, ly);
      const float white = g;  // premultiplied: the black under it adds nothing
      alpha = g + alpha * (1 - g);
      const auto a8 = static_cast<std::uint32_t>(std::lround(alpha * 255.0f));
      const auto c8 =
          alpha > 0 ? static_cast<std::uint32_t>(std::lround(white / alpha * 255.0f)) : 0u;
      row[x] = a8 ? (a8 << 24 | c8 << 16 | c8 << 8 | c8) : 0u;
    }
  }
  SDL_FreeSurface(src);
  return out;
}

TTF_Font* openFont(const TtfLibrary& ttf, const std::string& path) {
  if (path.empty()) return nullptr;
  std::lock_guard lock(ttfLock());
  return ttf.OpenFont(path.c_str(), 32);
}

void closeFont(const TtfLibrary& ttf, TTF_Font* f) {
  if (!f) return;
  std::lock_guard lock(ttfLock());
  ttf.CloseFont(f);
}

}  // namespace

TextAlign parseAlign(std::string_view name) {
  if (name == "left") return TextAlign::Left;
  if (name == "right") return TextAlign::Right;
  return TextAlign::Center;
}

std::string findFontFile(const std::string& configured, bool bold) {
  if (!configured.empty()) return fileExists(configured) ? configured : std::string{};
  if (const char* env = std::getenv("SKYBLADE_FONT"); env && *env)
    return fileExists(env) ? std::string(env) : std::string{};
  const char* first = bold ? kDejaVuBold : kDejaVu;
  const char* second = bold ? kDejaVu : kDejaVuBold;
  if (fileExists(first)) return first;
  if (fileExists(second)) return second;
  return {};
}

// The font files, and font objects for them: TTF_Font is not thread-safe, so each rasterisation
// borrows a pair of its own (one more is opened when all are lent out).
struct TextCache::Fonts {
  struct Pair {
    TTF_Font* regular = nullptr;
    TTF_Font* bold = nullptr;  ///< may equal regular, then bold is the font's bold style
    int regularSize = 0, boldSize = 0;
  };
  explicit Fonts(const TtfLibrary& library) : ttf(library) {}
  const TtfLibrary& ttf;
  std::string regularFile, boldFile;  ///< boldFile empty: bold is the regular font's style
  std::mutex mutex;
  std::vector<Pair> idle;
  std::vector<Pair> all;  ///< every pair opened, closed at the end

  void close(Pair& p) {
    if (p.bold && p.bold != p.regular) closeFont(ttf, p.bold);
    closeFont(ttf, p.regular);
    p = {};
  }

  ~Fonts() {
    for (Pair& p : all) close(p);
    std::lock_guard lock(ttfLock());
    ttf.Quit();
  }

  /// A pair no other thread uses; regular null if the files could not be opened.
  Pair borrow() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        Pair p = idle.back();
        idle.pop_back();
        return p;
      }
    }
    Pair p;
    p.regular = openFont(ttf, regularFile);
    p.bold = boldFile.empty() ? p.regular : openFont(ttf, boldFile);
    if (!p.bold) p.bold = p.regular;
    if (!p.regular) return {};
    std::lock_guard lock(mutex);
    all.push_back(p);
    return p;
  }

  void giveBack(Pair p) {
    std::lock_guard lock(mutex);
    // Sizes and styles travel with the font objects.
    for (Pair& a : all)
      if (a.regular == p.regular) a = p;
    idle.push_back(p);
  }

  SDL_Surface* rasterise(const std::string& text, int px, bool wantBold, TextAlign align) {
    Pair p = borrow();
    if (!p.regular) return nullptr;
    TTF_Font* font = wantBold ? p.bold : p.regular;
    int& currentSize = (font == p.bold && font != p.regular) ? p.boldSize : p.regularSize;
    if (currentSize != px) {
      ttf.SetFontSize(font, px);
      currentSize = px;
    }
    // One font file for both: bold comes from the font style.
    int style = (wantBold && p.bold == p.regular) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    if (ttf.GetFontStyle(font) != style) ttf.SetFontStyle(font, style);

    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    if (text.find('\n') != std::string::npos) {
      int wrapAlign = align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER;
      ttf.SetFontWrappedAlign(font, wrapAlign);
      s = ttf.RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    } else {
      s = ttf.RenderUTF8_Blended(font, text.c_str(), white);
    }
    giveBack(p);
    return s;
  }
};

// One text being rasterised: the worker fills `surface`, the main thread reads it once the
// job is done.
struct TextCache::Raster {
  std::atomic<bool> cancelled{false};
  SDL_Surface* surface = nullptr;
  ~Raster() {
    if (surface) SDL_FreeSurface(surface);
  }
};

TextCache::TextCache(SDL_Renderer* target, const std::string& fontPath, int keepFrames,
                     WorkerPool* pool)
    : target_(target), pool_(pool ? *pool : workers()), keepFrames_(std::max(1, keepFrames)) {
  // A font named in the settings that cannot be used is no reason to lose every text.
  std::string configured = fontPath;
  if (!configured.empty() && !fileExists(configured)) {
    logWarning("font '" + configured + "' does not exist; the default font is used instead");
    configured.clear();
  }
  // A FIFO or a device would hold up the worker that opens it, a huge file fill the memory.
  if (const std::string problem =
          configured.empty() ? "" : userFileProblem(configured, kMaxFontBytes);
      !problem.empty()) {
    logWarning(problem + "; the default font is used instead");
    configured.clear();
  }
  std::string regularFile = findFontFile(configured, false);
  std::string boldFile = findFontFile(configured, true);
  if (regularFile.empty() && boldFile.empty()) {
    warnOnce(g_saidNoFont,
             "no font found (set SKYBLADE_FONT or install fonts-dejavu-core): "
             "texts are not drawn");
    return;
  }
  std::string missing;
  const TtfLibrary* ttf = ttfLibrary(&missing);
  if (!ttf) {
    warnOnce(g_saidTtf, "no texts: " + missing);
    return;
  }
  {
    std::lock_guard lock(ttfLock());
    if (ttf->Init() != 0) {
      warnOnce(g_saidTtf,
               std::string("SDL_ttf could not start: ") + SDL_GetError() + "; texts are not drawn");
      return;
    }
  }
  auto fonts = std::make_shared<Fonts>(*ttf);
  // The files are tried here, once: the workers then open more objects of files known good.
  Fonts::Pair first;
  if (!configured.empty()) {
    first.regular = first.bold = openFont(*ttf, configured);
    if (first.regular) {
      fonts->regularFile = configured;
    } else {
      logWarning("font '" + configured +
                 "' is not a usable font; the default font is used instead");
      regularFile = findFontFile({}, false);
      boldFile = findFontFile({}, true);
    }
  }
  if (!first.regular) {
    std::string regularTry = regularFile.empty() ? boldFile : regularFile;
    first.regular = openFont(*ttf, regularTry);
    std::string boldUsed;
    if (boldFile.empty() || boldFile == regularFile) {
      first.bold = first.regular;
    } else {
      first.bold = openFont(*ttf, boldFile);
      if (first.bold) boldUsed = boldFile;
      if (!first.bold) first.bold = first.regular;
    }
    if (first.regular) {
      fonts->regularFile = regularTry;
      fonts->boldFile = boldUsed;
    } else if (first.bold) {
      first.regular = first.bold;
      fonts->regularFile = boldUsed;
    }
  }
  if (!first.regular) {
    warnOnce(g_saidNoFont, "no usable font: texts are not drawn");
    return;  // fonts' destructor stops SDL_ttf again
  }
  fonts->all.push_back(first);
  fonts->idle.push_back(first);
  fonts_ = std::move(fonts);
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_)
    if (e.raster) e.raster->cancelled = true;
  // The jobs use the fonts: they end before the fonts are closed.
  for (auto& [key, e] : entries_) pool_.wait(e.ticket);
  for (auto& [key, e] : entries_) release(e);
  entries_.clear();
  fonts_.reset();
}

void TextCache::release(Entry& e) {
  if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  e.tex = {};
  if (e.raster) e.raster->cancelled = true;
  e.raster.reset();
  e.ticket.reset();
  e.queued = false;
}

TextCache::Entry* TextCache::entry(std::string_view text, int px, bool bold, TextAlign align,
                                   TextRim rim, std::uint64_t& key, bool mayQueue) {
  if (rim.none()) rim = {};
  key = keyOf(text, px, bold, align, rim);
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  bool same = !fresh && e.pixelSize == px && e.bold == bold && e.align == align && e.rim == rim &&
              e.text == text;
  if (!same) {
    // A new text, or (rarely) another text with the same key: this slot is redrawn.
    release(e);
    e.text.assign(text);
    e.pixelSize = px;
    e.bold = bold;
    e.align = align;
    e.rim = rim;
    e.keptForScene = 0;
    e.keptWhenDrawn = false;
    if (mayQueue && queueRequests_ && pool_.threadCount() == 0) {
      e.queued = true;
      queued_.push_back(key);
    } else {
      start(e);
    }
  }
  return &e;
}

std::size_t TextCache::rasteriseQueued(long pixels) {
  long done = 0;
  while (done < pixels && !queued_.empty()) {
    auto it = entries_.find(queued_.front());
    if (it == entries_.end() || !it->second.queued) {  // dropped, or drawn already
      queued_.pop_front();
      continue;
    }
    Entry& e = it->second;
    // The box before rasterising: about 0.6 of the size a letter, the rim around it.
    const Margins m = marginsOf(e.rim);
    const long area = static_cast<long>(e.pixelSize + m.top + m.bottom) *
                      static_cast<long>(e.pixelSize * 6 / 10 * static_cast<long>(e.text.size()) +
                                        m.left + m.right);
    if (done > 0 && done + area > pixels) break;
    done += std::max(1L, area);
    queued_.pop_front();
    e.queued = false;
    start(e);
  }
  // Only keys of texts still waiting are left once the front is one.
  while (!queued_.empty()) {
    auto it = entries_.find(queued_.front());
    if (it != entries_.end() && it->second.queued) break;
    queued_.pop_front();
  }
  return queued_.size();
}

void TextCache::start(Entry& e) {
  ++rasterCount_;
  e.raster = std::make_shared<Raster>();
  e.ticket = pool_.submit([fonts = fonts_, r = e.raster, text = e.text, px = e.pixelSize,
                           bold = e.bold, a = e.align, rim = e.rim] {
    if (r->cancelled) return;
    r->surface = fonts->rasterise(text, px, bold, a);
    if (r->surface && !rim.none()) {
      SDL_Surface* framed = withRim(r->surface, rim);
      SDL_FreeSurface(r->surface);
      r->surface = framed;
    }
  });
}

bool TextCache::upload(Entry& e) {
  SDL_Surface* s = e.raster ? e.raster->surface : nullptr;
  if (s && target_) {
    e.tex.texture = SDL_CreateTextureFromSurface(target_, s);
    const Margins m = marginsOf(e.rim);
    e.tex.left = static_cast<float>(m.left);
    e.tex.top = static_cast<float>(m.top);
    e.tex.right = static_cast<float>(m.right);
    e.tex.bottom = static_cast<float>(m.bottom);
    e.tex.width = static_cast<float>(s->w - m.left - m.right);
    e.tex.height = static_cast<float>(s->h - m.top - m.bottom);
  }
  e.raster.reset();
  e.ticket.reset();
  if (!e.tex.texture) return false;
  SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.tex.texture, SDL_ScaleModeLinear);
  return true;
}

void TextCache::request(std::string_view text, int px, bool bold, TextAlign align, TextRim rim,
                        Keep keep) {
  if (text.empty() || !fonts_) return;
  std::uint64_t key = 0;
  Entry& e = *entry(text, std::clamp(px, kMinPixels, kMaxPixels), bold, align, rim, key, true);
  if (e.keptForScene != scene_) e.keptWhenDrawn = false;
  e.keptForScene = scene_;
  e.keptWhenDrawn = e.keptWhenDrawn || keep == Keep::WholeScene;
  e.lastUsed = frame_;
}

TextCache::Texture TextCache::get(std::uint64_t owner, std::string_view text, int px, bool bold,
                                  TextAlign align, TextRim rim) {
  if (text.empty() || !fonts_) return {};
  px = std::clamp(px, kMinPixels, kMaxPixels);
  std::uint64_t key = 0;
  Entry& e = *entry(text, px, bold, align, rim, key);
  e.lastUsed = frame_;
  if (!e.keptWhenDrawn) e.keptForScene = 0;
  if (e.queued) {
    e.queued = false;  // shown before its load frame came: made now
    start(e);
  }
  if (e.raster) {
    if (!pool_.done(e.ticket)) {
      // Not ready: the owner's text of the last frame stands in for this one, else wait.
      auto s = shown_.find(owner);
      if (s != shown_.end() && s->second.key != key && s->second.frame + 1 >= frame_) {
        auto p = entries_.find(s->second.key);
        if (p != entries_.end() && p->second.tex.texture) {
          ++previousShown_;
          p->second.lastUsed = frame_;
          s->second.frame = frame_;
          const float k = static_cast<float>(px) / static_cast<float>(p->second.pixelSize);
          const Texture& was = p->second.tex;
          return {was.texture, was.width * k, was.height * k, was.left * k,
                  was.top * k, was.right * k, was.bottom * k};
        }
      }
      ++waited_;
      pool_.wait(e.ticket);
    }
    upload(e);
  }
  shown_[owner] = {key, frame_};
  return e.tex;
}

std::size_t TextCache::pendingCount() const {
  std::size_t n = 0;
  for (const auto& [key, e] : entries_)
    if (e.raster && !pool_.done(e.ticket)) ++n;
  return n;
}

void TextCache::endFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    if (e.keptForScene != scene_ && frame_ - e.lastUsed > static_cast<std::uint64_t>(keepFrames_)) {
      release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = shown_.begin(); it != shown_.end();)
    it = frame_ - it->second.frame > 2 ? shown_.erase(it) : std::next(it);
}

}  // namespace sky
