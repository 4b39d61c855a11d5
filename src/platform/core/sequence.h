#pragma once
// Sequences: timed behaviour written as C++20 coroutines.
//
//   Sequence Bat::Appearance() {
//     hide();
//     co_await waitSeconds(0.5);
//     show();
//   }
//
// A sequence is started through its behaviour (Behaviour::startSequence); its first step runs at
// once, inside that call. It then resumes at most once per frame, after its wait is over, and
// belongs to the behaviour's object: destroying the object or replacing the scene ends it
// unfinished (the coroutine frame is destroyed, never resumed).
#include <coroutine>
#include <exception>
#include <utility>

namespace sky {

class Sequence {
 public:
  struct promise_type {
    /// Game time (seconds) from which the sequence may resume.
    double wakeTime = 0;
    Sequence get_return_object() {
      return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

/// The current game time, as the scheduler sees it (defined by the engine).
double sequenceClockNow();

/// Waits the given number of seconds of game time (a pause freezes it).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().wakeTime = sequenceClockNow() + seconds;
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().wakeTime = 0; }
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double seconds) {
  return {seconds};
}
inline NextFrame nextFrame() {
  return {};
}

}  // namespace sky
