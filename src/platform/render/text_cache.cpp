#include "platform/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/log.h"

namespace sky {
namespace {

constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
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

std::uint64_t keyOf(std::string_view text, int px, bool bold, TextAlign align) {
  std::uint64_t h = std::hash<std::string_view>{}(text);
  std::uint64_t extra = (static_cast<std::uint64_t>(px) << 3) |
                        (static_cast<std::uint64_t>(bold) << 2) | static_cast<std::uint64_t>(align);
  return h ^ (extra * 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

TTF_Font* openFont(const std::string& path) {
  if (path.empty()) return nullptr;
  TTF_Font* f = TTF_OpenFont(path.c_str(), 32);
  return f;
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

TextCache::TextCache(SDL_Renderer* target, const std::string& fontPath, int keepFrames)
    : target_(target), keepFrames_(std::max(1, keepFrames)) {
  // A font named in the settings that cannot be used is no reason to lose every text.
  std::string configured = fontPath;
  if (!configured.empty() && !fileExists(configured)) {
    logWarning("font '" + configured + "' does not exist; the default font is used instead");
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
  if (TTF_Init() != 0) {
    warnOnce(g_saidTtf,
             std::string("SDL_ttf could not start: ") + TTF_GetError() + "; texts are not drawn");
    return;
  }
  ttfStarted_ = true;
  if (!configured.empty()) {
    regular_ = bold_ = openFont(configured);
    if (regular_) return;
    logWarning("font '" + configured + "' is not a usable font; the default font is used instead");
    regularFile = findFontFile({}, false);
    boldFile = findFontFile({}, true);
  }
  regular_ = openFont(regularFile.empty() ? boldFile : regularFile);
  if (boldFile.empty() || boldFile == regularFile) {
    bold_ = regular_;
  } else {
    bold_ = openFont(boldFile);
    if (!bold_) bold_ = regular_;
  }
  if (!regular_) {
    regular_ = bold_;
    if (!regular_) warnOnce(g_saidNoFont, "no usable font: texts are not drawn");
  }
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) release(e);
  if (bold_ && bold_ != regular_) TTF_CloseFont(bold_);
  if (regular_) TTF_CloseFont(regular_);
  if (ttfStarted_) TTF_Quit();
}

void TextCache::release(Entry& e) {
  if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  e.tex = {};
}

const TextCache::Texture* TextCache::get(std::string_view text, int px, bool bold,
                                         TextAlign align) {
  if (text.empty() || !regular_) return nullptr;
  px = std::clamp(px, kMinPixels, kMaxPixels);
  std::uint64_t key = keyOf(text, px, bold, align);
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  bool same = !fresh && e.pixelSize == px && e.bold == bold && e.align == align && e.text == text;
  if (!same) {
    // A new text, or (rarely) another text with the same key: this slot is redrawn.
    release(e);
    e.text.assign(text);
    e.pixelSize = px;
    e.bold = bold;
    e.align = align;
    rasterise(e);
  }
  e.lastUsed = frame_;
  return e.tex.texture ? &e.tex : nullptr;
}

bool TextCache::rasterise(Entry& e) {
  ++rasterCount_;
  bool wantBold = e.bold;
  TTF_Font* font = wantBold ? bold_ : regular_;
  int& currentSize = (font == bold_ && font != regular_) ? boldSize_ : regularSize_;
  if (currentSize != e.pixelSize) {
    TTF_SetFontSize(font, e.pixelSize);
    currentSize = e.pixelSize;
  }
  // One font file for both: bold comes from the font style.
  int style = (wantBold && bold_ == regular_) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  if (TTF_GetFontStyle(font) != style) TTF_SetFontStyle(font, style);

  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  if (e.text.find('\n') != std::string::npos) {
    int wrapAlign = e.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                    : e.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER;
    TTF_SetFontWrappedAlign(font, wrapAlign);
    s = TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), white, 0);
  } else {
    s = TTF_RenderUTF8_Blended(font, e.text.c_str(), white);
  }
  if (!s) return false;
  e.tex.texture = SDL_CreateTextureFromSurface(target_, s);
  e.tex.width = s->w;
  e.tex.height = s->h;
  SDL_FreeSurface(s);
  if (!e.tex.texture) return false;
  SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.tex.texture, SDL_ScaleModeLinear);
  return true;
}

void TextCache::endFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(keepFrames_)) {
      release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sky
