#pragma once
// Drivers that make a pipeline the first time a way of drawing is used (Mesa's llvmpipe compiles
// one per blend state and texture shape, loaded from its disk cache or made anew) would do it in
// the middle of play, the first time a flash, a particle or a new score is drawn: 4 to 25 ms in
// one frame. The renderer draws one pixel in each of its ways instead, the untextured ones at
// its first frame, then one textured way per frame, then the untextured ones once more (one per
// frame), while the menu shows; the frame drawn after covers the pixels.
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace sky {

class PipelineWarmup {
 public:
  PipelineWarmup() = default;
  ~PipelineWarmup();
  PipelineWarmup(const PipelineWarmup&) = delete;
  PipelineWarmup& operator=(const PipelineWarmup&) = delete;

  /// Draws the next ways at the top left of the output; `smooth`: the sprites' scaling. Nothing
  /// for a software renderer.
  void step(SDL_Renderer* r, bool smooth);
  bool done() const { return done_; }

 private:
  std::vector<SDL_Texture*> textures_;
  int next_ = 0;
  bool done_ = false;
};

}  // namespace sky
