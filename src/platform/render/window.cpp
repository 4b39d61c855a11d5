#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/sdl_state.h"

namespace sky {

namespace {
// Without a desktop session SDL would fall back to drivers that show nothing (or print errors
// while probing); a video driver asked for by name is always tried.
bool desktopLikely() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  // A variable that is set but empty counts as unset.
  for (const char* var : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}
}  // namespace

std::unique_ptr<Window> Window::open(Engine& engine, const WindowOptions& o, std::string* whyNot) {
  auto fail = [whyNot](const std::string& reason) -> std::unique_ptr<Window> {
    if (whyNot)
      *whyNot = reason;
    else
      logWarning(reason + ": running without a window");
    return nullptr;
  };
  if (!desktopLikely()) return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  // Video's start sets hints and hint callbacks: no worker may read them meanwhile.
  std::unique_lock sdlState(sdlGlobalState());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("no display (") + SDL_GetError() + ")");
  // Touches drive the pointer themselves; the mouse must not pretend to be a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  int w = std::max(1, o.width), h = std::max(1, o.height);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
    // A tall window on a short desktop: shrink, keep the shape.
    float f = static_cast<float>(usable.h) * 0.9f / static_cast<float>(h);
    w = std::max(1, static_cast<int>(static_cast<float>(w) * f));
    h = std::max(1, static_cast<int>(static_cast<float>(h) * f));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win) {
    std::string reason = std::string("no window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, rflags);
#ifdef __EMSCRIPTEN__
  if (!r && (flags & SDL_WINDOW_ALLOW_HIGHDPI)) {
    // No WebGL: the software renderer draws the window's points into the canvas's top-left
    // corner, while a high-DPI canvas holds points times the pixel ratio. A canvas at one pixel
    // per point fills the screen (the browser scales it) and is the pixel ratio squared cheaper
    // to draw on the CPU.
    SDL_DestroyWindow(win);
    win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                           flags & ~static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI));
    if (!win) {
      logWarning(std::string("no window (") + SDL_GetError() + "): running without a window");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    logInfo("no WebGL: drawing on a 2D canvas at one pixel per point");
  }
#endif
  if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    std::string reason = std::string("no renderer (") + SDL_GetError() + ")";
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  sdlState.unlock();
  return std::unique_ptr<Window>(new Window(engine, win, r, o));
}

Window::Window(Engine& engine, SDL_Window* w, SDL_Renderer* r, const WindowOptions& o)
    : engine_(engine),
      window_(w),
      sdl_(r),
      renderer_(std::make_unique<Renderer>(r, o.render)),
      fullscreen_(o.fullscreen) {
  // Gives the engine its real screen size before the first frame.
  updateArea();
}

Window::~Window() {
  renderer_.reset();  // its textures belong to sdl_
  SDL_DestroyRenderer(sdl_);
  SDL_DestroyWindow(window_);
  std::unique_lock sdlState(sdlGlobalState());  // video's end removes its hint callbacks
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::updateArea() {
  int dw = 1, dh = 1;
  if (SDL_GetRendererOutputSize(sdl_, &dw, &dh) != 0) SDL_GetWindowSize(window_, &dw, &dh);
  drawableW_ = std::max(1, dw);
  drawableH_ = std::max(1, dh);
  PixelRect a = letterbox(drawableW_, drawableH_);
  // The engine's size is compared as well as the area, so a size set on the engine elsewhere is
  // put right at the next call.
  if (a == area_ && engine_.screenWidth() == a.w && engine_.screenHeight() == a.h) return;
  area_ = a;
  engine_.setScreenSize(area_.w, area_.h);
}

// Scales window units to drawable pixels, then moves the origin to the area's bottom left with y
// up. In a 540x960 window with a 1080x1920 drawable filled by the area, (100, 200) becomes pixel
// (200, 400) and then (200, 1520).
Vec2 Window::toGame(float wx, float wy) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  float px = wx * static_cast<float>(drawableW_) / static_cast<float>(std::max(1, ww));
  float py = wy * static_cast<float>(drawableH_) / static_cast<float>(std::max(1, wh));
  return {px - static_cast<float>(area_.x),
          static_cast<float>(area_.h) - (py - static_cast<float>(area_.y))};
}

// Tested for presses only: a drag that began inside may move and end outside the area.
bool Window::insideArea(Vec2 g) const {
  return g.x >= 0 && g.y >= 0 && g.x <= static_cast<float>(area_.w) &&
         g.y <= static_cast<float>(area_.h);
}

void Window::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void Window::waitForEvents(double seconds) {
  const int ms = static_cast<int>(seconds * 1000);
  SDL_Event e;
  if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) handle(e);
  pumpEvents();
}

void Window::handle(const SDL_Event& e) {
  Input& in = engine_.input();
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_ = true;
      break;

    case SDL_MOUSEBUTTONDOWN:
      // SDL also makes mouse events out of touches; those are skipped because the finger events
      // below already report them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (pointer_ != Pointer::None) break;
      if (Vec2 g = toGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          insideArea(g)) {
        pointer_ = Pointer::Mouse;
        in.press(g);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ != Pointer::Mouse) break;
      in.move(toGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // If updatePause has already let go of the pointer, the late button-up ends here and the
      // engine gets no second release.
      if (pointer_ != Pointer::Mouse) break;
      pointer_ = Pointer::None;
      in.release(toGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      Vec2 g = toGame(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      if (e.type == SDL_FINGERDOWN) {
        if (pointer_ != Pointer::None || !insideArea(g)) break;
        pointer_ = Pointer::Touch;
        // Later motion and lift events count only with this id, so a second finger can neither
        // drag nor end the press.
        finger_ = e.tfinger.fingerId;
        in.press(g);
      } else if (pointer_ == Pointer::Touch && e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERMOTION) {
          in.move(g);
        } else {
          pointer_ = Pointer::None;
          in.release(g);
        }
      }
      break;
    }

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          updateArea();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimized_ = false;
          break;
        default:
          break;
      }
      updatePause();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      background_ = true;
      updatePause();
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      updatePause();
      break;

    case SDL_KEYDOWN:
      // A held key repeats, which would flip fullscreen back and forth.
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11 ||
          (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
        setFullscreen(!fullscreen_);
      break;

    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device: start the caches again.
      renderer_ = std::make_unique<Renderer>(sdl_, renderer_->settings());
      break;
    default:
      break;
  }
}

// Any one of the three conditions pauses, and all must clear before play resumes: a window
// minimised and then unfocused stays paused until it is both restored and focused.
void Window::updatePause() {
  bool paused = !focused_ || minimized_ || background_;
  if (paused && pointer_ != Pointer::None) {
    // The release may never come while away; a held pointer must not stay stuck.
    pointer_ = Pointer::None;
    engine_.input().release(engine_.input().pointerPosition());
  }
  // The engine is told only of changes, so an unrelated window event, such as a move, does not
  // override a pause set elsewhere.
  if (paused == pausedByWindow_) return;
  pausedByWindow_ = paused;
  engine_.setPaused(paused);
}

void Window::setFullscreen(bool on) {
  // On failure fullscreen_ keeps its old value, so the next key press tries the same switch again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning(std::string("fullscreen: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  updateArea();
}

void Window::present() {
  draw();
  show();
}

void Window::draw() {
  updateArea();  // cheap; catches size changes that came without an event
  renderer_->draw(engine_, area_);
}

void Window::show() {
  // With vsync on, this call may wait for the display.
  SDL_RenderPresent(sdl_);
}

}  // namespace sky
