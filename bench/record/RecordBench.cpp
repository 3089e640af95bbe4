// The record benchmarks' probe (run by scripts/bench-record): runs one recording of a scene the way
// `glyphreel record` does (same session, same loop, same stop condition) with a bench-only
// component on the recording camera that times each frame's phases, reads the MP4 recorder's
// statistics, optionally writes every frame handed to the recorder to a raw RGBA file (top row
// first, as the recorder receives it), and reports the process's peak memory.
//
//   bench_record [--storage DIR] [--realtime] [--gif] [--square] [--dump FILE] [--idle SECONDS]
//                [--gif-threads N] [--max-seconds S] SCENE
//
// --gif-threads N sets the GIF recorder's encoding threads (worker_threads; 0: automatic).
// --idle SECONDS runs the scene for that long without ever starting a recording (its state graphs
// are switched off): the memory baseline of the GIF benchmark.
//
// Output: one "key=value" a line on stdout (seconds, counts, bytes); the finished file's path as
// "path=...".
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/CameraInput.h"
#include "platform/video/Mp4Recorder.h"
#include "recording/CaptureTarget.h"
#include "recording/Record.h"
#include "recording/Recorder.h"
#include "recording/RecorderState.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double thread_cpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double process_cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long current_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Phases of a recording, for the memory samples: which one the peak falls in.
enum Phase { kSetup, kRecording, kPreProcessing, kEncoding, kFinished, kPhaseCount };
const char* const kPhaseNames[kPhaseCount] = {"setup", "recording", "preprocessing", "encoding", "finished"};

// Samples the resident set every millisecond and keeps the largest value seen in each phase.
class RssSampler {
 public:
  RssSampler() : thread_([this] { run(); }) { entered_[kSetup] = Clock::now(); }
  ~RssSampler() {
    stop_ = true;
    thread_.join();
  }
  void set_phase(Phase p) {
    if (p != phase_.load()) entered_[p] = Clock::now();
    phase_ = p;
  }
  // Seconds spent in phase p (until the next phase was entered), or 0 if it never came.
  double seconds_in(Phase p) const {
    if (entered_[p] == Clock::time_point{}) return 0;
    for (int q = p + 1; q < kPhaseCount; ++q)
      if (entered_[q] != Clock::time_point{}) return std::chrono::duration<double>(entered_[q] - entered_[p]).count();
    return 0;
  }
  long peak(Phase p) const { return peaks_[p].load(); }
  // Bytes handed out by malloc (in use, not counting what it keeps for reuse), at that phase's peak.
  long heap_at_peak(Phase p) const { return heap_[p].load(); }

 private:
  void run() {
    while (!stop_) {
      const long rss = current_rss_kib();
      const Phase phase = phase_.load();
      if (rss > peaks_[phase].load()) {
        peaks_[phase] = rss;
        const struct mallinfo2 m = mallinfo2();
        heap_[phase] = static_cast<long>((m.uordblks + m.hblkhd) / 1024);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<Phase> phase_{kSetup};
  std::atomic<long> peaks_[kPhaseCount] = {};
  std::atomic<long> heap_[kPhaseCount] = {};
  Clock::time_point entered_[kPhaseCount] = {};
  std::thread thread_;
};

struct Options {
  std::string scene;
  gr::app::SessionOptions session;
  bool gif = false;
  bool square = false;
  std::string dump;
  double idle = 0;
  double max_seconds = 120;
  int gif_threads = -1;  // the GIF recorder's worker_threads; -1: as the scene has it
};

// Figures gathered by the probe, per frame in which the camera input handed a frame over.
struct Figures {
  long frames = 0;
  double first_commit = -1, last_commit = -1;  // seconds since the start
  double scene_wall = 0;     // step start until the camera's picture is drawn (update, animation, drawing)
  double handover_wall = 0;  // drawn until the post-render hooks are done (flip, commit, copy)
  double handover_cpu = 0;   // of which the main thread was busy (the rest: waiting for the encoder)
  double rest_wall = 0;      // hooks done until the step ends (overlays, end of frame)
  double max_interval = 0;   // longest wall time between two handed-over frames
  long late = 0;             // intervals longer than 1.5 frame periods (30 fps)
  gr::Mp4Recorder::Stats stats;
  std::size_t max_gif_frames = 0;
};

// Bench-only component on the recording camera's object, added before the recording starts, so its
// post-render hook runs before the camera input's and its image hook after it.
class Probe final : public gr::Component {
 public:
  Clock::time_point origin;
  Clock::time_point step_start;
  Figures* figures = nullptr;
  std::ofstream* dump = nullptr;
  bool committed_this_step = false;
  Clock::time_point handed;

  void on_post_render(gr::Camera& camera) override {
    gr::Record* record = game_object().get_component<gr::Record>();
    if (!record || record->camera() != &camera) return;
    drawn_ = Clock::now();
    drawn_cpu_ = thread_cpu();
    frames_before_ = record->camera_input() ? record->camera_input()->frames() : -1;
  }

  void on_render_image(gr::RenderTexture& source, gr::RenderTexture& /*destination*/) override {
    gr::Record* record = game_object().get_component<gr::Record>();
    if (!record) return;
    if (gr::Recorder* gif = record->gif_recorder())
      figures->max_gif_frames = std::max(figures->max_gif_frames, gif->queued_frames());
    if (!record->camera_input() || frames_before_ < 0 || record->camera_input()->frames() == frames_before_) return;
    const auto now = Clock::now();
    Figures& f = *figures;
    const double t = std::chrono::duration<double>(now - origin).count();
    if (f.frames > 0) {
      const double interval = t - f.last_commit;
      f.max_interval = std::max(f.max_interval, interval);
      if (interval > 1.5 / 30.0) ++f.late;
    } else {
      f.first_commit = t;
    }
    f.last_commit = t;
    ++f.frames;
    f.scene_wall += std::chrono::duration<double>(drawn_ - step_start).count();
    f.handover_wall += std::chrono::duration<double>(now - drawn_).count();
    f.handover_cpu += thread_cpu() - drawn_cpu_;
    if (record->mp4_recorder()) f.stats = record->mp4_recorder()->stats();
    committed_this_step = true;
    handed = now;
    if (dump) {
      // The camera input hands the recorder the camera's target flipped to the top row first;
      // `source` is a copy of that target taken after the hooks.
      const gr::Bitmap& picture = source.pixels();
      const std::size_t row_bytes = static_cast<std::size_t>(picture.width()) * 4;
      for (int y = picture.height() - 1; y >= 0; --y)
        dump->write(reinterpret_cast<const char*>(picture.row(y)), static_cast<std::streamsize>(row_bytes));
      if (!*dump) throw std::runtime_error("bench_record: writing the frame dump failed");
    }
  }

 private:
  Clock::time_point drawn_;
  double drawn_cpu_ = 0;
  long frames_before_ = -1;
};

Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--gif") o.gif = true;
    else if (a == "--square") o.square = true;
    else if (a == "--dump") o.dump = value();
    else if (a == "--idle") o.idle = std::stod(value());
    else if (a == "--max-seconds") o.max_seconds = std::stod(value());
    else if (a == "--gif-threads") o.gif_threads = std::stoi(value());
    else if (gr::app::parse_session_option(args, i, o.session)) continue;
    else if (!a.empty() && a[0] == '-') throw std::runtime_error("unknown option '" + a + "'");
    else o.scene = a;
  }
  if (o.scene.empty()) throw std::runtime_error("name the scene to record");
  return o;
}

int run(const Options& o) {
  const auto origin = Clock::now();
  RssSampler rss;
  const std::unique_ptr<gr::app::Session> session_owner = gr::app::start_session(o.session);
  gr::app::Session& session = *session_owner;
  gr::Engine& engine = session.engine();
  gr::Board& board = engine.service<gr::Board>();
  bool created = false;
  board.variables().define_or_keep("square", gr::VariableKind::Bool, gr::VariableKind::Variant, created)->set(o.square);
  board.variables().define_or_keep("gif", gr::VariableKind::Bool, gr::VariableKind::Variant, created)->set(o.gif);
  std::string finished_event;
  const std::uint64_t watch = gr::StateGraph::observe_events([&](const gr::StateGraph&, std::string_view event) {
    if (event == "t" || event == "ok") finished_event = std::string(event);
  });
  gr::LogCapture errors;
  if (const gr::Result<int> loaded = session.load_scene(o.scene); !loaded) throw std::runtime_error(loaded.error());
  board.get_bool("square")->set(o.square);
  if (board.find("gif")) board.get_bool("gif")->set(o.gif);
  const double loaded = seconds_since(origin);

  gr::Record* record = engine.find_first_of_type<gr::Record>();
  if (!record) throw std::runtime_error(o.scene + " has no Record component");
  Figures figures;
  std::ofstream dump;
  if (!o.dump.empty()) {
    dump.open(o.dump, std::ios::binary | std::ios::trunc);
    if (!dump) throw std::runtime_error("cannot write the frame dump " + o.dump);
  }
  if (o.gif_threads >= 0) {
    gr::Recorder* gif = record->gif_recorder();
    if (!gif) gif = record->game_object().get_component<gr::Recorder>();
    if (!gif) throw std::runtime_error(o.scene + " has no GIF recorder for --gif-threads");
    gif->worker_threads = o.gif_threads;
  }
  Probe& probe = record->game_object().add_component<Probe>();
  probe.origin = origin;
  probe.figures = &figures;
  probe.dump = o.dump.empty() ? nullptr : &dump;
  const gr::ComponentRef probe_ref = probe.ref();
  auto live_probe = [&]() { return dynamic_cast<Probe*>(engine.find_component(probe_ref.id)); };

  if (o.idle > 0) {
    // The same scene, nothing recorded: no graph runs, so getCap is never called.
    for (gr::StateGraph* graph : engine.find_all_of_type<gr::StateGraph>()) graph->set_enabled(false);
    while (engine.time().time < o.idle) engine.step();
    std::printf("idle_seconds=%.3f\nframes_stepped=%lld\npeak_rss_kib=%ld\n", o.idle,
                static_cast<long long>(engine.time().frame_count), peak_rss_kib());
    std::printf("peak_rss_setup_kib=%ld heap_in_use_kib=%ld\n", rss.peak(kSetup), rss.heap_at_peak(kSetup));
    gr::StateGraph::stop_observing(watch);
    return 0;
  }

  double rest = 0;
  double last_handed = -1;
  bool finished = false;
  const double main_cpu0 = thread_cpu();
  const double cpu0 = process_cpu();
  while (engine.time().time < o.max_seconds) {
    if (!finished_event.empty()) {
      finished = true;
      break;
    }
    Probe* p = live_probe();
    if (p) {
      p->step_start = Clock::now();
      p->committed_this_step = false;
    }
    // As the record command does: a frame with nothing to do but wait for the MP4's finish or the
    // GIF's encoding sleeps until they post, instead of running engine time out (undrawn frames
    // cost next to nothing, so 120 s of them pass before a finish of a few dozen milliseconds).
    const gr::CaptureTarget* target = engine.find_first_of_type<gr::CaptureTarget>(true);
    const gr::Recorder* gif_recorder = record->gif_recorder();
    if (target && target->stop_requested() && session.background_work_running() &&
        !(gif_recorder && gif_recorder->state() == gr::RecorderState::PreProcessing))
      session.idle_frame();
    engine.step();
    if (gr::Recorder* gif = record->gif_recorder(); gif && o.gif) {
      if (record->saving_gif()) rss.set_phase(kEncoding);
      else if (gif->state() == gr::RecorderState::PreProcessing) rss.set_phase(kPreProcessing);
      else if (gif->state() == gr::RecorderState::Recording) rss.set_phase(kRecording);
    } else if (record->camera_input()) {
      rss.set_phase(kRecording);
    }
    if (const auto lines = errors.texts(gr::LogLevel::Error); !lines.empty())
      throw std::runtime_error("the recording stopped: " + lines.front());
    if (p && p == live_probe() && p->committed_this_step) {
      rest += std::chrono::duration<double>(Clock::now() - p->handed).count();
      last_handed = seconds_since(origin);
    }
  }
  rss.set_phase(kFinished);
  const double total = seconds_since(origin);
  const double main_cpu = thread_cpu() - main_cpu0;
  const double all_cpu = process_cpu() - cpu0;
  gr::StateGraph::stop_observing(watch);
  if (!finished) throw std::runtime_error("the scene did not finish a recording within --max-seconds");
  dump.close();
  figures.rest_wall = rest;

  const double n = std::max(1L, figures.frames);
  std::printf("total_seconds=%.3f\n", total);
  std::printf("setup_seconds=%.3f\n", loaded);
  std::printf("until_first_frame_seconds=%.3f\n", figures.first_commit);
  std::printf("recording_seconds=%.3f\n", figures.last_commit - figures.first_commit);
  std::printf("finish_seconds=%.3f\n", last_handed >= 0 ? total - last_handed : 0.0);
  std::printf("frames=%ld\n", figures.frames);
  std::printf("scene_ms_per_frame=%.3f\n", 1000 * figures.scene_wall / n);
  std::printf("handover_ms_per_frame=%.3f\n", 1000 * figures.handover_wall / n);
  std::printf("handover_busy_ms_per_frame=%.3f\n", 1000 * figures.handover_cpu / n);
  std::printf("waiting_for_encoder_ms_per_frame=%.3f\n",
              1000 * std::max(0.0, figures.handover_wall - figures.handover_cpu) / n);
  std::printf("rest_ms_per_frame=%.3f\n", 1000 * figures.rest_wall / n);
  std::printf("main_thread_cpu_seconds=%.3f\n", main_cpu);
  std::printf("other_threads_cpu_seconds=%.3f\n", all_cpu - main_cpu);
  std::printf("max_interval_ms=%.3f\n", 1000 * figures.max_interval);
  std::printf("late_intervals=%ld\n", figures.late);
  std::printf("frames_accepted=%lld\n", static_cast<long long>(figures.stats.frames_accepted));
  std::printf("frames_dropped=%lld\n", static_cast<long long>(figures.stats.frames_dropped));
  std::printf("slots_skipped=%lld\n", static_cast<long long>(figures.stats.slots_skipped));
  std::printf("gif_frames=%zu\n", figures.max_gif_frames);
  std::printf("peak_rss_kib=%ld\n", peak_rss_kib());
  for (int p = 0; p < kPhaseCount; ++p)
    std::printf("peak_rss_%s_kib=%ld heap_in_use_kib=%ld seconds=%.3f\n", kPhaseNames[p], rss.peak(Phase(p)),
                rss.heap_at_peak(Phase(p)), rss.seconds_in(Phase(p)));
  std::printf("path=%s\n", board.get_string("pp")->as_string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_record: %s\n", e.what());
    return 1;
  }
}
