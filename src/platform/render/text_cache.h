#pragma once
// Rasterised texts as white textures (tinted when drawn), kept while they are in use. Used by the
// renderer only.
//
// Texts are rasterised on the worker pool (inline where it has no threads) and uploaded on the
// main thread when they are first drawn after they are ready. A text drawn by an object whose
// new text is not ready yet shows the object's previous text for that frame; an object with
// nothing to show yet waits for its text, so a text never flashes blank. Texts a scene may show
// are asked for ahead (request) when it loads, and at start-up before there is a window.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/worker_pool.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sky {

enum class TextAlign { Left, Center, Right };
TextAlign parseAlign(std::string_view name);

/// A black rim and drop shadow drawn into a text's texture when it is rasterised: one texture to
/// draw instead of the letters ten times a frame. Pixels at the text's own size.
struct TextRim {
  int radius = 0;                ///< rim width, pixels (0: no rim)
  int shadowX = 0, shadowY = 0;  ///< drop shadow offset, pixels, y down ({0, 0}: no shadow)
  std::uint8_t alpha = 0;        ///< opacity of the rim and the shadow, 0..255
  bool none() const { return alpha == 0 || (radius <= 0 && shadowX == 0 && shadowY == 0); }
  friend bool operator==(const TextRim&, const TextRim&) = default;
};

/// The font file to use: `configured` if set, else $SKYBLADE_FONT, else DejaVu Sans (bold or
/// regular) from the system fonts; empty if none of them exists.
std::string findFontFile(const std::string& configured, bool bold);

class TextCache {
 public:
  /// `target` may be null at first (texts asked for before the window opens): see setTarget.
  /// `pool`: where texts are rasterised (null: the process's pool).
  TextCache(SDL_Renderer* target, const std::string& fontPath, int keepFrames,
            WorkerPool* pool = nullptr);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The renderer that draws the textures; set once, before the first get.
  void setTarget(SDL_Renderer* target) { target_ = target; }

  struct Texture {
    SDL_Texture* texture = nullptr;
    float width = 0, height = 0;  ///< pixels to draw the letters at (the text's own size)
    /// Rim and shadow around the letters, in the same pixels: the texture is the letters' box
    /// grown by these.
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  /// How long a text asked for ahead is kept while it is not drawn.
  enum class Keep {
    UntilDrawn,  ///< until first drawn (or the next newScene), then like any other text
    WholeScene,  ///< until the next newScene: texts of objects made again and again
  };
  /// Starts rasterising a text the scene may show.
  void request(std::string_view text, int pixelSize, bool bold, TextAlign align, TextRim rim = {},
               Keep keep = Keep::UntilDrawn);
  /// Texts asked for before this may be dropped once unused.
  void newScene() { ++scene_; }
  /// While on, with no worker threads, a text asked for is only queued: rasteriseQueued (a load
  /// frame) makes it, or drawing it does, so a scene's texts need not all be made in one frame.
  void queueRequests(bool on) { queueRequests_ = on; }
  /// Rasterises queued texts up to about `pixels` of them (their letters' box and rim, at least
  /// one text when `pixels` > 0); answers how many are still queued.
  std::size_t rasteriseQueued(long pixels);
  /// The text at a pixel size for `owner` (an object's id); no texture for an empty text, a
  /// missing font or a failed rasterisation.
  Texture get(std::uint64_t owner, std::string_view text, int pixelSize, bool bold, TextAlign align,
              TextRim rim = {});
  /// Ends a frame: entries not used for `keepFrames` frames are dropped now and then.
  void endFrame();

  bool hasFont() const { return fonts_ != nullptr; }
  std::size_t size() const { return entries_.size(); }
  /// Texts rasterised (asked for) so far.
  std::uint64_t rasterCount() const { return rasterCount_; }
  /// Texts still being rasterised.
  std::size_t pendingCount() const;
  /// Draws that showed the owner's previous text because the new one was not ready.
  std::uint64_t previousShown() const { return previousShown_; }
  /// Draws that waited for a text (nothing to show instead).
  std::uint64_t waited() const { return waited_; }

  struct Fonts;

 private:
  struct Raster;
  struct Entry {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    TextAlign align = TextAlign::Center;
    TextRim rim;
    std::shared_ptr<Raster> raster;  ///< until uploaded
    WorkerPool::Ticket ticket;       ///< the rasterisation, until uploaded
    Texture tex;
    std::uint64_t lastUsed = 0;
    std::uint64_t keptForScene = 0;  ///< asked for ahead in this scene (0: not)
    bool keptWhenDrawn = false;      ///< still kept for the scene once drawn
    bool queued = false;             ///< asked for, not started yet (queueRequests)
  };
  struct Shown {
    std::uint64_t key = 0;
    std::uint64_t frame = 0;
  };
  Entry* entry(std::string_view text, int px, bool bold, TextAlign align, TextRim rim,
               std::uint64_t& key, bool mayQueue = false);
  void start(Entry& e);
  bool upload(Entry& e);
  void release(Entry& e);

  SDL_Renderer* target_;
  WorkerPool& pool_;
  std::shared_ptr<Fonts> fonts_;
  int keepFrames_;
  std::uint64_t frame_ = 0;
  std::uint64_t scene_ = 1;
  std::uint64_t rasterCount_ = 0, previousShown_ = 0, waited_ = 0;
  bool queueRequests_ = false;
  std::deque<std::uint64_t> queued_;  ///< keys of queued texts, in the order asked
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::unordered_map<std::uint64_t, Shown> shown_;  ///< by owner: what it showed last
};

}  // namespace sky
