#pragma once
// The engine's record of one running routine (internal to the engine library).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Routine.h"

namespace gr {

class Engine;

struct RoutineState {
  Engine* engine = nullptr;
  std::uint64_t id = 0;
  std::uint64_t owner_id = 0;
  std::uint64_t object_id = 0;
  std::string label;
  Routine root;                       // owns the outermost coroutine frame
  std::coroutine_handle<> current;    // innermost frame, resumed next
  WaitKind wait = WaitKind::None;
  double target = 0;                  // time for Seconds / SecondsRealtime
  std::int64_t resume_frame = 0;      // first frame in which the wait may end
  std::function<bool()> predicate;
  std::uint64_t job = 0;              // the background job awaited (WaitKind::Job)
  bool running = false;
  bool stopped = false;
};

}  // namespace gr
