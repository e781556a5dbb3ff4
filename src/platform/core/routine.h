// SPDX-License-Identifier: MIT
#pragma once
// Resumable routines: C++20 coroutines owned by a component.
//
//   Routine blink() { for (;;) { co_await wait(0.5); toggle(); } }
//   startRoutine(blink());
//
// A routine runs until its first suspension inside startRoutine, then resumes in the frame step for
// delayed calls and routines. Waits count scaled time.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace rl {

struct RoutineWait {
  enum class Kind { Seconds, Frame } kind = Kind::Frame;
  double seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    auto await_transform(RoutineWait w) {
      wait = w;
      return std::suspend_always{};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  // Runs to the next suspension; returns what it waits for.
  RoutineWait resume() {
    h_.resume();
    return h_.promise().wait;
  }

 private:
  void destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

inline RoutineWait wait(double seconds) {
  return {RoutineWait::Kind::Seconds, seconds};
}
inline RoutineWait nextFrame() {
  return {RoutineWait::Kind::Frame, 0};
}

using RoutineId = uint64_t;

}  // namespace rl
