#pragma once
// The browser build's frame loop: the page calls the game once per display frame.
#include <functional>
#include <string>

namespace sky {

struct BrowserLoop {
  /// One frame the display offers: the time since the previous one and the page's time, in
  /// seconds. False: nothing was stepped or drawn (an idle scene's skipped frame).
  std::function<bool(double, double)> frame;
  /// The state dump the page reads (skyblade_dump_state).
  std::function<std::string()> dumpState;
  /// The running scene's name; the page is told when it changes (Module.skybladeScene).
  std::function<const std::string&()> sceneName;
};

#ifdef __EMSCRIPTEN__
/// Hands `loop` to the browser, which runs it at its frame rate from then on. Never returns: the
/// stack is given back to the page, so what the frames use must live on the heap.
[[noreturn]] void runBrowserLoop(BrowserLoop loop);
/// The files the page fetches after the first frame (the stages) are all here.
bool pageFilesArrived();
#endif

}  // namespace sky
