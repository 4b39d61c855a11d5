#pragma once
// Rasterised texts as white textures (tinted when drawn), kept while they are in use. Used by the
// renderer only.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace sky {

enum class TextAlign { Left, Center, Right };
TextAlign parseAlign(std::string_view name);

/// The font file to use: `configured` if set, else $SKYBLADE_FONT, else DejaVu Sans (bold or
/// regular) from the system fonts; empty if none of them exists.
std::string findFontFile(const std::string& configured, bool bold);

class TextCache {
 public:
  TextCache(SDL_Renderer* target, const std::string& fontPath, int keepFrames);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  /// The text at a pixel size; null for an empty text, a missing font or a failed rasterisation.
  const Texture* get(std::string_view text, int pixelSize, bool bold, TextAlign align);
  /// Ends a frame: entries not used for `keepFrames` frames are dropped now and then.
  void endFrame();

  bool hasFont() const { return regular_ != nullptr; }
  std::size_t size() const { return entries_.size(); }
  std::uint64_t rasterCount() const { return rasterCount_; }

 private:
  struct Entry {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    TextAlign align = TextAlign::Center;
    Texture tex;
    std::uint64_t lastUsed = 0;
  };
  bool rasterise(Entry& e);
  void release(Entry& e);

  SDL_Renderer* target_;
  TTF_Font* regular_ = nullptr;
  TTF_Font* bold_ = nullptr;  ///< may equal regular_, then bold is the font's bold style
  int regularSize_ = 0, boldSize_ = 0;
  bool ttfStarted_ = false;
  int keepFrames_;
  std::uint64_t frame_ = 0;
  std::uint64_t rasterCount_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
};

}  // namespace sky
