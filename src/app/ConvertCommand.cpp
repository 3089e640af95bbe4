// `glyphreel convert VIDEO`: the shipped converter scene turns a copy of the video into a GIF.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/CommandOutput.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "board/BoardNames.h"
#include "board/WorkFolder.h"
#include "media/myView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FramePacer.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/process/StopSignals.h"
#include "platform/render/Screen.h"
#include "platform/services/PrivateFolder.h"
#include "platform/services/SafeFileCopy.h"
#include "platform/services/Storage.h"
#include "platform/video/VideoPlayer.h"
#include "recording/Aspect.h"
#include "recording/Recorder.h"

namespace gr::app {
namespace {

// How long the player may take to open the video before the command gives up (the app itself
// waits for as long as it takes).
constexpr std::chrono::seconds kPrepareLimit{10};
// Frames to wait, after playback ended with nothing being saved, before calling it a failure.
constexpr int kNothingSavedFrames = 30;
constexpr int kHeadlessScreenWidth = 160;
constexpr int kHeadlessScreenHeight = 90;

struct ConvertOptions {
  std::string video;
  Aspect aspect = Aspect::Landscape;
  bool shape_given = false;
  bool best = false;
  std::string output;
  SessionOptions session;
};

ConvertOptions parse(const std::vector<std::string>& args) {
  ConvertOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--square" || a == "--landscape" || a == "--story") {
      const Aspect shape = *aspect_named(a.substr(2));
      if (o.shape_given && o.aspect != shape)
        throw UsageError("--" + std::string(aspect_name(o.aspect)) + " and " + a + " ask for two shapes; give one");
      o.aspect = shape;
      o.shape_given = true;
    } else if (a == "--best") {
      o.best = true;
    } else if (a == "-o" || a == "--output") {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a file path");
      o.output = args[++i];
    } else if (parse_session_option(args, i, o.session)) {
      continue;
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("unknown option '" + a + "'");
    } else if (o.video.empty()) {
      if (a.empty()) throw UsageError("the video's path is empty");
      o.video = a;
    } else {
      throw UsageError("only one video can be converted, got '" + o.video + "' and '" + a + "'");
    }
  }
  if (o.video.empty()) throw UsageError("name the video to convert");
  return o;
}

// Thrown from the copy's hook when a stop signal came while the video was being copied.
struct StoppedWhileCopying {};

// Copies the user's video into a folder of this run's own in the scratch folder, under its own
// name: the conversion deletes its source, and that must never be the user's file. Other runs
// into the same storage (another conversion, a recording, which clears the scratch folder's
// files) leave that folder alone; it goes, with the copy, when the command ends however it ends.
std::string copy_into_scratch(Engine& engine, const std::string& video, const StopSignals& signals,
                              std::optional<PrivateFolder>& folder) {
  std::error_code ec;
  const auto status = std::filesystem::status(video, ec);
  if (!std::filesystem::exists(status)) throw std::runtime_error("no file at '" + video + "'; check the path");
  if (!std::filesystem::is_regular_file(status))
    throw std::runtime_error("'" + video + "' is not a file (a folder, a device or a pipe); name a video file");
  const std::string data = engine.service<Storage>().data_folder();
  auto made = PrivateFolder::inside(scratch_folder(data));
  if (!made) throw std::runtime_error("cannot copy '" + video + "' into the scratch folder: " + made.error());
  folder.emplace(std::move(made).value());
  const std::string copy = (folder->path() / std::filesystem::path(video).filename()).string();
  auto stop_when_asked = [&signals](SafeCopyStage) {
    if (signals.received()) throw StoppedWhileCopying{};
  };
  const Result<void> copied = copy_file_safely(video, copy, stop_when_asked);
  if (!copied.ok()) throw std::runtime_error("cannot copy '" + video + "' into the scratch folder: " + copied.error());
  return copy;
}

}  // namespace

int convert_command(const std::vector<std::string>& args, CommandIo io) {
  const ConvertOptions o = parse(args);
  // Before anything is copied: a stop during the copy ends the command as cleanly as one later.
  StopSignals signals;
  auto stopped = [&io, &signals](const std::string& saved_file = {}) {
    io.err << stopped_message("convert", signals.received(), saved_file);
    return StopSignals::exit_status(signals.received());
  };
  const std::unique_ptr<Session> session_owner = start_session(o.session);
  Session& session = *session_owner;
  // A target that -o cannot take is refused before anything runs.
  if (!o.output.empty()) session.checked_output_target(copy_target("converted.gif", o.output), "-o");
  Engine& engine = session.engine();
  Board& board = engine.service<Board>();

  bool converted = false;
  struct Watch {
    std::uint64_t id;
    ~Watch() { StateGraph::stop_observing(id); }
  } watch{StateGraph::observe_events([&](const StateGraph&, std::string_view event) {
    if (event == board_names::kVideoConverted) converted = true;
  })};
  LogCapture errors;
  if (Result<int> loaded = session.load_scene("convert.json"); !loaded) throw std::runtime_error(loaded.error());
  for (Recorder* recorder : engine.find_all_of_type<Recorder>(true)) recorder->best_palette = o.best;
  std::optional<PrivateFolder> scratch;  // holds the copy; declared after the session, so it goes first
  std::string copy;
  try {
    copy = copy_into_scratch(engine, o.video, signals, scratch);
  } catch (const StoppedWhileCopying&) {
    return stopped();
  }
  set_aspect_on_board(board, o.aspect);
  board.get_string(board_names::kPublishedPath)->set(copy);

  // Headless, nothing watches the frames between two captures: the engine steps from one capture
  // to the next. The player and the recorder both follow the engine's clock, so the GIF keeps the
  // video's timing, and only the pictures that are captured are converted.
  if (auto* fixed = dynamic_cast<FixedStepClock*>(&engine.clock()))
    if (const Recorder* recorder = engine.find_first_of_type<Recorder>(true))
      fixed->set_step(1.0 / recorder->frames_per_second());

  // No one sees the screen of a command: a small one keeps each frame's drawing of it (the
  // camera's clear, the recorder's copy of the capture target, the overlay) cheap. The capture
  // target, and so the GIF, keep their size.
  engine.service<Screen>().set_resolution(kHeadlessScreenWidth, kHeadlessScreenHeight, true);

  myView* view = engine.find_first_of_type<myView>();
  VideoPlayer* player = engine.find_first_of_type<VideoPlayer>();
  if (!view || !player) throw std::runtime_error("the converter scene has no myView or no VideoPlayer");
  const Ref<myView> view_ref(view);
  const Ref<VideoPlayer> player_ref(player);

  ProgressLine progress(io.err);
  FramePacer pacer(30);
  const auto started = std::chrono::steady_clock::now();
  bool played = false;
  int idle_frames = 0;
  for (std::int64_t frame = 0; !converted; ++frame) {
    engine.step();
    if (o.session.realtime) pacer.wait();
    if (signals.received()) {
      progress.done();
      // A GIF already published when the stop came is kept and named.
      return stopped(stop_saves_keeping_finished(engine, converted));  // the scratch copy goes with its folder, never the user's file
    }
    if (const auto lines = errors.texts(LogLevel::Error); !lines.empty()) {
      progress.done();
      throw std::runtime_error("the conversion of '" + o.video + "' stopped: " + lines.front());
    }
    VideoPlayer* p = player_ref.get();
    myView* v = view_ref.get();
    if (!p || !v) throw std::runtime_error("the converter scene lost its myView or its VideoPlayer");
    const Recorder* recorder = engine.find_first_of_type<Recorder>();
    const bool reading_back = recorder && recorder->state() == RecorderState::PreProcessing;
    if (p->isPlaying()) {
      played = true;
    } else if (!o.session.realtime && !reading_back) {
      // Opening the video and encoding the GIF happen on other threads: frames spun meanwhile
      // only take processor time from them. (Reading the frames back is the main thread's work.)
      // The encoder posts its result, so that wait ends with it; the decoder posts nothing.
      if (recorder && recorder->running_workers() > 0)
        session.idle_frame();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!played && !p->isPrepared() && std::chrono::steady_clock::now() - started > kPrepareLimit)
      throw std::runtime_error("'" + o.video + "' could not be opened for playback within " +
                               std::to_string(kPrepareLimit.count()) + " s");
    const bool saving = v->is_saving() || (recorder && (reading_back ||
                                                        recorder->running_workers() > 0));
    if (played && !p->isPlaying() && !saving) {
      if (++idle_frames > kNothingSavedFrames)
        throw std::runtime_error("'" + o.video + "' played but gave no frames to convert");
    } else {
      idle_frames = 0;
    }
    if (frame % 5 == 0) {
      std::ostringstream line;
      if (saving)
        line << "encoding GIF " << bar(v->progress_percent() / 100) << " " << std::lround(v->progress_percent()) << "%";
      else
        line << "converting " << std::fixed << std::setprecision(1) << p->position() << " s";
      progress.show(line.str());
    }
  }
  progress.done();
  const std::string path = board.get_string(board_names::kPublishedPath)->as_string();
  if (path.empty() || !std::filesystem::exists(path))
    throw std::runtime_error("the conversion finished but \"pp\" names no file: '" + path + "'");
  if (!o.output.empty()) copy_out(session, "the GIF", path, o.output);
  io.out << path << "\n";
  return kExitOk;
}

}  // namespace gr::app
