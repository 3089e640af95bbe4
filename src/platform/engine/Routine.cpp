/*
 * Moves control between nested coroutines and records what a suspended routine waits for. A parent
 * and the children it awaits share one RoutineState, whose current handle names the innermost
 * coroutine. Waits write their condition into that record and suspend; background jobs do the
 * same, then post a completion that carries ids instead of the record.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/BackgroundJobs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineState.h"

namespace gr {

// Returning the parent's handle resumes it directly, without growing the stack. With no parent,
// the no-op handle gives control back to whoever resumed the routine, its frame still suspended
// and its error readable.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  // Set before the child starts, because its own waits look the record up in its promise.
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

namespace detail {

void register_wait(RoutineState* state, std::coroutine_handle<> h, WaitKind kind, double amount,
                   std::function<bool()> predicate) {
  if (!state) throw std::logic_error("a routine awaited a wait without being started by the engine");
  Engine& engine = *state->engine;
  const FrameTime& t = engine.time();
  state->current = h;
  state->wait = kind;
  state->predicate = std::move(predicate);
  switch (kind) {
    case WaitKind::Seconds: state->target = t.time + amount; break;
    case WaitKind::SecondsRealtime: state->target = t.unscaled_time + amount; break;
    case WaitKind::EndOfFrame:
      // Awaited during the end-of-frame pass itself: the next frame's pass.
      state->resume_frame = engine.in_end_of_frame_ ? t.frame_count + 1 : t.frame_count;
      return;
    default: break;
  }
  // Zero-length waits come here too: awaited in frame 7, they get resume_frame 8.
  state->resume_frame = t.frame_count + 1;
}

std::function<void()> await_completion(RoutineState* state, std::coroutine_handle<> h) {
  if (!state) throw std::logic_error("a routine awaited a job without being started by the engine");
  Engine& engine = *state->engine;
  state->current = h;
  state->wait = WaitKind::Job;
  state->predicate = nullptr;
  state->job = engine.new_id();
  Engine* engine_ptr = &engine;
  const std::uint64_t routine = state->id;
  const std::uint64_t job = state->job;
  // job_finished finds the routine by id, so a call after it is gone (or a second call, the job's
  // id then cleared) does nothing.
  return [engine_ptr, routine, job] { engine_ptr->job_finished(routine, job); };
}

void await_job(RoutineState* state, std::coroutine_handle<> h, std::string name, std::function<void()> work) {
  if (!state) throw std::logic_error("a routine awaited a background job without being started by the engine");
  Engine& engine = *state->engine;
  Engine* engine_ptr = &engine;
  // The wait is recorded before the job starts, so even a job that finishes at once finds its id
  // in place.
  std::function<void()> resume = await_completion(state, h);
  // The engine outlives the job (it waits for its jobs first thing when destroyed).
  engine.background_jobs().start(std::move(name), [engine_ptr, resume = std::move(resume), work = std::move(work)] {
    work();
    engine_ptr->post(resume);
  });
}

}  // namespace detail

// The id is captured by value, so the awaited routine may end meanwhile; with no current engine
// the wait counts as over.
WaitAwaiter wait_for(RoutineId id) {
  return {WaitKind::Until, 0, [id] {
            Engine* e = Engine::current();
            return !e || !e->is_running(id);
          }};
}

}  // namespace gr
