#pragma once
// Stepwise routines: C++20 coroutines that the engine resumes frame by frame.
//
//   Routine fade(Image& img) {
//     co_await seconds(2);                 // engine time; stands still at time scale 0
//     co_await seconds_realtime(1);        // unscaled time
//     co_await next_frame();
//     co_await end_of_frame();             // after the cameras have rendered this frame
//     auto ready = [&] { return done; };
//     co_await until(ready);               // checked once per frame
//     co_await other_routine();            // runs the child to its end, then goes on
//     auto job = [bytes] { return encode(bytes); };
//     auto encoded = co_await background("encode", job);  // off the main thread (BackgroundJob.h)
//   }
//
// A `Routine` is lazy and move-only: nothing runs until it is handed to `Engine::start_routine`
// (or `Component::start_routine`), which runs the first step at once and returns a handle. A
// routine belongs to an owner (a component or a graph action) and an object: it stops when the
// owner is destroyed, when it or all its owner's routines are stopped, and when the object is
// deactivated or destroyed. Stopping destroys the coroutine frame, which frees what it captured.
// An exception that escapes a step ends the routine and is logged at error level by the engine.
//
// Danger (GCC 12): a lambda written inside a co_await expression is destroyed twice, which frees
// whatever it captured twice. Name every lambda before the co_await (`until` refuses a temporary
// at compile time, so the common case cannot go wrong).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <string_view>
#include <utility>

namespace gr {

struct RoutineState;  // the engine's record of one running routine

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;               // set when started or awaited
    std::coroutine_handle<> continuation;         // the awaiting parent, if any
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  Handle handle() const { return handle_; }

  // Awaiting a routine from another runs it as a child: the parent goes on when it ends, and an
  // exception from the child is rethrown in the parent.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// ---- waits ------------------------------------------------------------------------------------

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until, Job };

namespace detail {
void register_wait(RoutineState* state, std::coroutine_handle<> h, WaitKind kind, double amount,
                   std::function<bool()> predicate);
}

struct WaitAwaiter {
  WaitKind kind;
  double amount = 0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::register_wait(h.promise().state, h, kind, amount, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
inline WaitAwaiter next_frame() { return {WaitKind::NextFrame}; }
// Resumes after this frame's cameras have rendered (or the next frame's, when already past it).
inline WaitAwaiter end_of_frame() { return {WaitKind::EndOfFrame}; }
// Resumes once engine (scaled) time has advanced by `s` seconds.
inline WaitAwaiter seconds(double s) { return {WaitKind::Seconds, s}; }
// Resumes once unscaled time has advanced by `s` seconds.
inline WaitAwaiter seconds_realtime(double s) { return {WaitKind::SecondsRealtime, s}; }
// Checks `predicate` once per frame, from the next frame on, and resumes when it holds. The
// predicate must be a named object (see the danger above); it is copied.
template <class F>
WaitAwaiter until(F&& predicate) {
  static_assert(std::is_lvalue_reference_v<F>,
                "name the condition before co_await: GCC 12 destroys a lambda written inside a co_await "
                "expression twice (auto ready = [&] { ... }; co_await until(ready);)");
  return {WaitKind::Until, 0, std::function<bool()>(predicate)};
}

// Identifies one started routine; stays valid (and answers "not running") after it ends.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

// Who a routine belongs to: stopping the owner's routines or destroying the owner stops it, and it
// stops when `object` is deactivated or destroyed. `label` names the owner in error lines.
struct RoutineOwner {
  std::uint64_t owner_id = 0;
  std::uint64_t object_id = 0;
  std::string_view label;
};

}  // namespace gr
