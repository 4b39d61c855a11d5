#pragma once
// The game's window: a resizable, high-DPI SDL window with a vsync renderer. The game area keeps
// its 9:16 shape in the middle of the window, with black bars around it; the engine's screen size
// is the game area in drawable pixels. Touch and the left mouse button drive the primary pointer
// (first finger only; the mouse events SDL makes up from touches are ignored). Losing focus,
// minimising or going to the background pauses the engine; coming back resumes it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/renderer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace sky {

class Engine;

struct WindowOptions {
  std::string title = "Skyblade";
  int width = 540, height = 960;  ///< logical size (points) of the window at start
  bool fullscreen = false;        ///< desktop fullscreen
  bool vsync = true;
  RenderSettings render;
};

class Window {
 public:
  /// Opens the window, or returns null (no display, no video driver ...) with the reason in
  /// `whyNot`, or without it in one log line.
  static std::unique_ptr<Window> open(Engine& engine, const WindowOptions& options = {},
                                      std::string* whyNot = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Handles pending events: feeds the pointer to the engine's input, pauses and resumes it, and
  /// notes a request to quit. Call once per frame, before Engine::step.
  void pumpEvents();
  /// Sleeps until an event comes or `seconds` pass, then handles what came as pumpEvents does.
  void waitForEvents(double seconds);
  /// Draws the engine's objects and shows the frame (waits for vsync when it is on).
  void present();
  /// The two halves of present: draw the frame, then show it.
  void draw();
  void show();

  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  /// The game area in drawable pixels (origin top left of the window).
  PixelRect gameArea() const { return area_; }
  Renderer& renderer() { return *renderer_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  Window(Engine& engine, SDL_Window* w, SDL_Renderer* r, const WindowOptions& o);
  void handle(const SDL_Event& e);
  void updateArea();
  /// Window coordinates (points, y down) to game-area pixels (y up).
  Vec2 toGame(float windowX, float windowY) const;
  bool insideArea(Vec2 game) const;
  void updatePause();

  Engine& engine_;
  SDL_Window* window_;
  SDL_Renderer* sdl_;
  std::unique_ptr<Renderer> renderer_;
  PixelRect area_;
  int drawableW_ = 1, drawableH_ = 1;
  enum class Pointer { None, Mouse, Touch };
  Pointer pointer_ = Pointer::None;
  std::int64_t finger_ = 0;
  bool quit_ = false;
  bool fullscreen_ = false;
  bool focused_ = true, minimized_ = false, background_ = false;
  bool pausedByWindow_ = false;
};

}  // namespace sky
