#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   eng::Routine Blink(float s) { co_await eng::wait_seconds(s); ...; co_await eng::next_frame(); }
//   auto id = start_routine(Blink(1.0f));
//
// Starting a routine runs it at once up to its first wait. A wait of s game
// seconds resumes in the routine phase of the first frame whose time is at
// least start + s; a wait of 0 or less, and next_frame(), resume in the next
// frame. Routines stop (their frame is destroyed) when stopped alone, with all
// of their component's routines, or when their object is deactivated or
// destroyed. Disabling only the component does not stop them. A routine that
// stops or destroys its own object finishes its current step first.
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/scene/coroutine.h"

namespace eng {

class World;

using RoutineId = std::uint64_t;

class Routine {
 public:
  struct promise_type {
    World* world = nullptr;
    double wake_time = 0.0;
    std::uint64_t wake_frame = 0;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  // Hands the coroutine frame to the scheduler.
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_{};
};

namespace detail {
double routine_time(World* w);
std::uint64_t routine_frame(World* w);
}  // namespace detail

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    if (seconds > 0.0f) {
      p.wake_time = detail::routine_time(p.world) + static_cast<double>(seconds);
      p.wake_frame = 0;
    } else {
      p.wake_time = 0.0;
      p.wake_frame = detail::routine_frame(p.world) + 1;
    }
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float s) { return WaitSeconds{s}; }
inline WaitSeconds next_frame() { return WaitSeconds{0.0f}; }

}  // namespace eng
