#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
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
#include "platform/services/SafeFileCopy.h"
#include "platform/engine/StopSignals.h"
#include "recording/Record.h"
#include "recording/Recorder.h"

namespace gr::app {
namespace {

// A day of engine time: far beyond any clip, and small enough that the frame bound below stays a
// number (a huge limit used to overflow it and end the run at once).
constexpr double kMaxSeconds = 86400;

struct RecordOptions {
  std::string scene = "demo.json";
  bool gif = false;
  bool square = false;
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
    } else if (a == "--square") {
      o.square = true;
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
  return o;
}

}  // namespace

int record_command(const std::vector<std::string>& args, CommandIo io) {
  const RecordOptions o = parse(args);
  // Ctrl-C, SIGTERM and SIGHUP end the run between frames; the session's teardown then removes
  // every temporary file (partial MP4, GIF being encoded).
  StopSignals signals;
  Session session(o.session);
  // A target that will be refused is refused before the recording, not after it.
  if (!o.output.empty()) session.checked_output_target(copy_target("recording", o.output), "-o");
  Engine& engine = session.engine();
  Board& board = engine.service<Board>();
  // The run-time switches the graphs read: the mode and the output shape.
  bool created = false;
  board.variables().define_or_keep(std::string(board_names::kSquare), VariableKind::Bool, VariableKind::Variant, created)->set(o.square);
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
  session.load_scene(o.scene);
  // The scene may declare the switches itself; the command line wins.
  board.get_bool(board_names::kSquare)->set(o.square);
  if (board.find(board_names::kGif)) board.get_bool(board_names::kGif)->set(o.gif);

  ProgressLine progress(io.err);
  const double limit = o.max_seconds;
  const std::int64_t max_frames = static_cast<std::int64_t>(limit * 1000);  // engine time bounds it first
  bool finished = false;
  // On the wall clock, frames come at the recording's 30 a second, as on a display; headless
  // fixed-step runs go as fast as the CPU allows.
  FramePacer pacer(30);
  for (std::int64_t frame = 0; frame < max_frames; ++frame) {
    if (!finished_event.empty()) {
      finished = true;
      break;
    }
    if (engine.time().time >= limit) break;
    engine.step();
    if (o.session.realtime) pacer.wait();
    if (const int signal = signals.received()) {
      progress.done();
      for (Recorder* recorder : engine.find_all_of_type<Recorder>(true)) recorder->cancel_saves();
      io.err << "glyphreel record: stopped by " << StopSignals::name(signal) << "; nothing was saved\n";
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
