#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/CommandOutput.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "board/BoardNames.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FramePacer.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/process/StopSignals.h"
#include "platform/render/Screen.h"
#include "platform/services/SafeFileCopy.h"
#include "recording/Aspect.h"
#include "recording/CaptureTarget.h"
#include "recording/Record.h"
#include "recording/Recorder.h"

namespace gr::app {
namespace {

// A day of engine time: far beyond any clip, and small enough that the frame bound below stays a
// number (a huge limit used to overflow it and end the run at once).
constexpr double kMaxSeconds = 86400;
// How long the save after the capture may take, in wall time: far beyond any clip's encoding, so
// that only a save that hangs ends the run.
constexpr double kMaxSaveSeconds = 3600;

struct RecordOptions {
  std::string scene = "demo.json";
  bool gif = false;
  bool best = false;
  // --landscape, --square or --story; otherwise the scene's own "square" and "story" hold.
  std::optional<Aspect> aspect;
  std::string output;
  double max_seconds = 120;
  SessionOptions session;
};

RecordOptions parse(const std::vector<std::string>& args) {
  RecordOptions o;
  bool scene_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--gif") {
      o.gif = true;
    } else if (a == "--best") {
      o.best = true;
    } else if (a == "--square" || a == "--landscape" || a == "--story") {
      const Aspect shape = *aspect_named(a.substr(2));
      if (o.aspect && *o.aspect != shape)
        throw UsageError("--" + std::string(aspect_name(*o.aspect)) + " and " + a + " ask for two shapes; give one");
      o.aspect = shape;
    } else if (a == "-o" || a == "--output") {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a file path");
      o.output = args[++i];
    } else if (a == "--max-seconds") {
      if (i + 1 >= args.size()) throw UsageError("--max-seconds needs a number of seconds");
      const std::string& v = args[++i];
      double s = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      if (ec != std::errc() || p != v.data() + v.size() || !(s > 0) || !(s <= kMaxSeconds))
        throw UsageError("--max-seconds wants a positive number of seconds, at most " +
                         std::to_string(static_cast<int>(kMaxSeconds)) + ", got '" + v + "'");
      o.max_seconds = s;
    } else if (parse_session_option(args, i, o.session)) {
      continue;
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("unknown option '" + a + "'");
    } else if (!scene_given) {
      o.scene = a;
      scene_given = true;
    } else {
      throw UsageError("only one scene can be recorded, got '" + o.scene + "' and '" + a + "'");
    }
  }
  if (o.best && !o.gif) throw UsageError("--best chooses the GIF's palettes; it goes with --gif");
  return o;
}

}  // namespace

int record_command(const std::vector<std::string>& args, CommandIo io) { return record_with(args, io, {}); }

int record_with(const std::vector<std::string>& args, CommandIo io, const RecordingChoices& choices) {
  const RecordOptions o = parse(args);
  // Ctrl-C, SIGTERM and SIGHUP end the run between frames; the session's teardown then removes
  // every temporary file (partial MP4, GIF being encoded).
  StopSignals signals;
  const std::unique_ptr<Session> session_owner = start_session(o.session);
  Session& session = *session_owner;
  // A target that will be refused is refused before the recording, not after it.
  if (!o.output.empty()) session.checked_output_target(copy_target("recording", o.output), "-o");
  Engine& engine = session.engine();
  Board& board = engine.service<Board>();
  // Nobody sees the screen of a headless recording: only the capture is drawn.
  engine.service<Screen>().set_watched(false);
  // The run-time switches the graphs read: the mode and the output shape.
  bool created = false;
  if (o.aspect) set_aspect_on_board(board, *o.aspect);
  board.variables().define_or_keep(std::string(board_names::kGif), VariableKind::Bool, VariableKind::Variant, created)->set(o.gif);

  std::string finished_event;
  struct Watch {
    std::uint64_t id;
    ~Watch() { StateGraph::stop_observing(id); }
  } watch{StateGraph::observe_events([&](const StateGraph&, std::string_view event) {
    if (event == board_names::kMp4Saved || event == board_names::kGifSaved) finished_event = std::string(event);
  })};
  // An error in the log means the recording cannot finish (a missing reference, a failed
  // recorder): stop at once with it instead of waiting out the time limit.
  LogCapture errors;
  if (Result<int> loaded = session.load_scene(o.scene); !loaded) throw std::runtime_error(loaded.error());
  for (Recorder* recorder : engine.find_all_of_type<Recorder>(true)) recorder->best_palette = o.best;
  for (Record* record : engine.find_all_of_type<Record>(true)) record->hold_repeated_frames = choices.hold_repeated_frames;
  // The scene may declare the switches itself (a saved square or story composition does); the
  // command line wins when it names the shape.
  board.variables().define_or_keep(std::string(board_names::kSquare), VariableKind::Bool, VariableKind::Variant, created);
  if (o.aspect) set_aspect_on_board(board, *o.aspect);
  if (board.find(board_names::kGif)) board.get_bool(board_names::kGif)->set(o.gif);

  ProgressLine progress(io.err);
  const double limit = o.max_seconds;
  const std::int64_t max_frames = static_cast<std::int64_t>(limit * 1000);  // engine time bounds it first
  bool finished = false;
  // The scene's own part ends when the capture stops (the capture target's stopNow): --max-seconds
  // bounds that in engine time. What follows is the save (GIF frames read back, encoded, the MP4
  // finished), bounded in wall time instead: engine time runs on while it waits, so a save that is
  // slow on this machine would otherwise fail a recording that is complete.
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> save_started;
  double scene_seconds = 0;
  const auto capture_stopped = [&] {
    const CaptureTarget* target = engine.find_first_of_type<CaptureTarget>(true);
    return target && target->stop_requested();
  };
  // While only background threads work (the encoder, the MP4 finish), a frame has nothing to do:
  // the loop sleeps until one of them posts its result or a frame's time has passed, instead of
  // spinning (and, on one core, starving the encoder).
  const auto only_background_work = [&] {
    for (const Recorder* recorder : engine.find_all_of_type<Recorder>(true))
      if (recorder->state() == RecorderState::PreProcessing) return false;  // main-thread work
    return session.background_work_running();
  };
  // On the wall clock, frames come 60 a second, as on a phone's display: two for each of the MP4's
  // 1/30 s slots (the recorder keeps the first), so a frame late by less than a slot leaves no slot
  // empty, as one frame a slot would whenever it came late. Headless fixed-step runs go as fast as
  // the CPU allows.
  FramePacer pacer(60);
  for (std::int64_t frame = 0;; ++frame) {
    if (!finished_event.empty()) {
      finished = true;
      break;
    }
    if (!save_started && capture_stopped()) {
      save_started = Clock::now();
      scene_seconds = engine.time().time;
    }
    if (!save_started && (engine.time().time >= limit || frame >= max_frames)) break;
    if (save_started && std::chrono::duration<double>(Clock::now() - *save_started).count() > kMaxSaveSeconds) break;
    if (save_started && !o.session.realtime && only_background_work()) session.idle_frame();
    engine.step();
    if (o.session.realtime) pacer.wait();
    if (const int signal = signals.received()) {
      progress.done();
      // A save that had published its file when the stop came is kept and named; the frame that
      // saw the signal may also have finished the whole recording.
      io.err << stopped_message("record", signal, stop_saves_keeping_finished(engine, !finished_event.empty()));
      return StopSignals::exit_status(signal);
    }
    if (const auto lines = errors.texts(LogLevel::Error); !lines.empty()) {
      progress.done();
      throw std::runtime_error("the recording stopped: " + lines.front());
    }
    if (frame % 5 == 0) {
      std::ostringstream line;
      Record* record = engine.find_first_of_type<Record>();
      if (record && record->saving_gif())
        line << "encoding GIF " << bar(record->save_progress() / 100) << " " << std::lround(record->save_progress()) << "%";
      else
        line << "recording " << std::fixed << std::setprecision(1) << engine.time().time << " s";
      progress.show(line.str());
    }
  }
  progress.done();
  if (!finished && save_started) {
    std::ostringstream seconds;
    seconds << scene_seconds;
    throw std::runtime_error("the recording ended at " + seconds.str() + " s of engine time, but its file was not saved within " +
                             std::to_string(static_cast<int>(kMaxSaveSeconds)) + " s; see the log above");
  }
  if (!finished) {
    std::ostringstream seconds;
    seconds << limit;
    throw std::runtime_error("the scene did not finish a recording within " + seconds.str() +
                             " s of engine time (no \"t\" or \"ok\" reached its graph); see the log above, or raise "
                             "--max-seconds");
  }
  const std::string path = board.get_string(board_names::kPublishedPath)->as_string();
  if (path.empty() || !std::filesystem::exists(path))
    throw std::runtime_error("the recording finished but \"pp\" names no file: '" + path + "'");
  if (!o.output.empty()) copy_out(session, "the recording", path, o.output);
  io.out << path << "\n";
  return kExitOk;
}

}  // namespace gr::app
