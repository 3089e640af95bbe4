/*
 * Turns command-line options into a running engine and serves the command that drives it.
 * Session::start reads the scripted input, registers the types, picks the clock and passes it to
 * install, which creates the engine and adds its services; loading, snapshots and the
 * background-work check all use that engine. Inside start and install, failures travel as Result
 * through GR_TRY; start_session turns them into exceptions, and option parsing and the output
 * check throw directly.
 */
#include "app/Session.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "app/Commands.h"
#include "app/Registration.h"
#include "board/LibraryArchive.h"
#include "board/WorkFolder.h"
#include "online/SystemClipboard.h"
#include "platform/ads/AdSdk.h"
#include "platform/anim/Animator.h"
#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/BackgroundJobs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/PublishFile.h"
#include "platform/graph/Board.h"
#include "platform/java/desktop/DesktopJava.h"
#include "platform/net/WebClient.h"
#include "platform/render/RenderServices.h"
#include "platform/render/ResourceFolders.h"
#include "platform/render/Snapshot.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/AppConfig.h"
#include "platform/services/DesktopPlatform.h"
#include "platform/services/GalleryPicker.h"
#include "platform/services/ObjectPool.h"
#include "platform/services/PrivateFolder.h"
#include "platform/services/Storage.h"
#include "platform/ui/InputScript.h"
#include "platform/ui/UiServices.h"
#include "platform/video/FullScreenMovie.h"
#include "recording/Recorder.h"

namespace gr::app {

// On success i rests on the last argument consumed, so the caller's own loop increment moves to
// the next option: with {"--input", "tap.txt"} and i at 0, it returns true with i at 1. When it
// returns false, i is unchanged and the caller may try the argument as something else.
bool parse_session_option(const std::vector<std::string>& args, std::size_t& i, SessionOptions& options) {
  const std::string& a = args[i];
  if (a == "--realtime") {
    options.realtime = true;
    return true;
  }
  if (a == "--verbose" || a == "-v") {
    options.verbose = true;
    return true;
  }
  if (a == "--input") {
    // An empty name is refused because an empty path in SessionOptions means that no script was
    // given.
    if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("--input needs a file of scripted events");
    options.input = args[++i];
    return true;
  }
  if (a == "--pick") {
    if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("--pick needs the file the gallery picker returns");
    options.pick = args[++i];
    return true;
  }
  if (a == "--storage") {
    if (i + 1 >= args.size()) throw UsageError("--storage needs a folder");
    // An empty name would otherwise read as "no option" and quietly pick the default storage.
    if (args[i + 1].empty()) throw UsageError("--storage needs a folder, got an empty name");
    options.storage = args[++i];
    return true;
  }
  return false;
}

std::int64_t parse_frame_count(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a number of frames");
  const std::string& v = args[++i];
  std::int64_t frames = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), frames);
  // The whole argument must be consumed: "12x" stops at the x and is refused. An empty text or a
  // number too large for 64 bits sets ec, and "-1" parses but fails the range test. Zero passes.
  if (ec != std::errc() || p != v.data() + v.size() || frames < 0)
    throw UsageError("--frames wants a whole number of frames (0 or more), got '" + v + "'");
  return frames;
}

std::filesystem::path data_root() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("GLYPHREEL_DATA"); env && *env) return env;
  return GLYPHREEL_SOURCE_DIR;
}

namespace {

// A run killed while it wrote a file (kill -9, a crash, a power loss) leaves its temporary behind,
// and a killed conversion its private folder. Every start removes them from the app's own folders,
// whatever the command: only names the app gives its temporaries, only those of ended processes.
// (A temporary beside a target the user named, with -o or --scene, goes with the next file
// written into that folder.)
void remove_killed_runs_leftovers(const std::string& data_folder) {
  namespace fs = std::filesystem;
  const fs::path data = data_folder;
  for (const fs::path& folder :
       {data, data / kThumbnailFolder, fs::path(scratch_folder(data_folder)), fs::path(work_folder(data_folder))})
    remove_ended_runs_temporaries(folder);
  PrivateFolder::remove_ended_runs(scratch_folder(data_folder));
}

}  // namespace

// Leaves engine_ null until install runs, which is why the constructor is private and start is the
// way to get a Session.
Session::Session(const SessionOptions& options) : options_(options) {}

Result<std::unique_ptr<Session>> Session::start(const SessionOptions& options) {
  // Set first, so that whatever the later steps log already follows --verbose.
  Log::set_console_level(options.verbose ? LogLevel::Info : LogLevel::Warning);
  std::unique_ptr<Session> session(new Session(options));
  // Refused before anything runs.
  if (!options.input.empty()) session->input_ = std::make_unique<InputScript>(GR_TRY(InputScript::load(options.input)));
  register_all_types();
  // Scene files include the shipped parts (the recording rig) by name.
  SceneLoader::set_include_folder(data_root() / "scenes" / "include");
  std::unique_ptr<Clock> clock;
  if (options.realtime)
    clock = std::make_unique<WallClock>();
  else
    clock = std::make_unique<FixedStepClock>();
  // If install fails, the partly built session is destroyed on the way out, so the destructor has
  // to cope with an install that stopped at any step.
  GR_TRY(session->install(std::move(clock)));
  return session;
}

// Order matters here: the engine comes first, then the platform, whose storage and settings the
// following lines read. A failing step returns its error at once and leaves the later services
// out.
Result<void> Session::install(std::unique_ptr<Clock> clock) {
  const SessionOptions& options = options_;
  engine_ = std::make_unique<Engine>(std::move(clock));
  DesktopPlatformOptions platform;
  if (!options.storage.empty()) platform.storage = options.storage.string();
  GR_TRY(install_desktop_platform(*engine_, platform));
  // Needs the data folder, which is known once Storage is in place, and runs before the services
  // below are created.
  remove_killed_runs_leftovers(engine_->service<Storage>().data_folder());
  apply_library_defaults(engine_->service<AppConfig>(), data_root() / "assets" / "library");
  // The catalogue of the maker's apps ships with the app, so "More apps" works offline too.
  if (!engine_->service<AppConfig>().has("catalogue_url"))
    engine_->service<AppConfig>().set(
        "catalogue_url", "file://" + std::filesystem::absolute(data_root() / "assets" / "catalogue" / "apps.json")
                                         .lexically_normal()
                                         .string());
  WebClientOptions web;
  // Tracing is on for the exact value "1"; a missing setting reads as empty and leaves it off.
  web.trace = engine_->service<AppConfig>().get("net_trace").value_or("") == "1";
  WebClient::install(*engine_, web);
  engine_->install_service(std::make_unique<FullScreenMovie>());
  engine_->install_service(std::make_unique<Board>());
  // Headless runs wait for a bundle in the frame after asking for it, so they are repeatable.
  engine_->install_service(std::make_unique<AssetBundleCache>(
      options.realtime ? AssetBundleCache::Delivery::WhenReady : AssetBundleCache::Delivery::NextFrame));
  RenderServices::install(*engine_);
  UiServices::install(*engine_);
  install_animation_system(*engine_);
  engine_->install_service(std::make_unique<ObjectPool>(*engine_));
  engine_->install_service(std::make_unique<ResourceFolders>(data_root() / "assets"));
  GalleryPicker& gallery =
      engine_->install_service(std::make_unique<GalleryPicker>(*engine_, engine_->service<Storage>().root()));
  if (!options.pick.empty())
    gallery.set_default_pick(GR_TRY(absolute_path(options.pick, "--pick " + options.pick.string())).string());
  // The settings are resolved before AdSdk is built, so a bad one ends the install with its own
  // error.
  AdSdkSettings ads = GR_TRY(ad_sdk_settings(engine_->service<AppConfig>(), data_root() / "assets" / "ads"));
  engine_->install_service(std::make_unique<AdSdk>(*engine_, std::move(ads)));
  return {};
}

std::unique_ptr<Session> start_session(const SessionOptions& options) {
  Result<std::unique_ptr<Session>> started = Session::start(options);
  if (!started) throw std::runtime_error(started.error());
  // Moved out because a unique_ptr cannot be copied; the caller becomes the owner.
  return std::move(started).value();
}

// The body runs before the members are destroyed, so the board is let go while engine_ still
// exists.
Session::~Session() {
  // The clipboard board holds the Java class of this session's bridge; the next session (a test,
  // a batch of clips in one process) makes its own from its bridge.
  SystemClipboard::replace_board(nullptr);
}

// The name is tried as given, then under the shipped scenes folder, then there with ".json" added:
// "intro" can end as scenes/intro.json. If none exists the path stays as typed, so the loader is
// asked for the name the user wrote.
Result<int> Session::load_scene(const std::string& scene) {
  std::filesystem::path path = scene;
  if (!std::filesystem::exists(path)) {
    const auto shipped = data_root() / "scenes" / path;
    if (std::filesystem::exists(shipped)) path = shipped;
    else if (std::filesystem::exists(shipped.string() + ".json")) path = shipped.string() + ".json";
  }
  const int loaded = GR_TRY(SceneLoader::load_file(*engine_, path));
  // Reached after a successful load; a failed one returns above and keeps the script for the next
  // attempt. Playing consumes the script, and the reset stops a second scene from starting it
  // again.
  if (input_) {
    std::move(*input_).play(*engine_);
    input_.reset();
  }
  return loaded;
}

// One busy source is enough for true. The web client is looked up with find_service, so an engine
// without one counts as having no transfers.
bool Session::background_work_running() const {
  if (engine_->background_jobs().running() > 0) return true;
  if (const auto* web = engine_->find_service<WebClient>(); web && web->active_transfers() > 0) return true;
  for (const Recorder* recorder : engine_->find_all_of_type<Recorder>(true))
    if (recorder->running_workers() > 0) return true;
  return false;
}

void Session::idle_frame() { engine_->wait_for_posted(1.0 / 30); }

Result<void> Session::save_snapshot(const std::filesystem::path& png) { return save_screen_png(*engine_, png); }

// Resolves the target first and then tests the resolved path, so a link is judged by where it
// leads. The checks run in order: what stands at the target, whether its folder exists, and
// whether it lies in the app's data folder. Nothing is created or written here.
std::filesystem::path Session::checked_output_target(const std::filesystem::path& target, const std::string& option) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const Result<fs::path> absolute = absolute_path(replace_target_of(target), option + " " + target.string());
  if (!absolute) throw std::runtime_error(absolute.error());
  // The weak form accepts a path whose last parts do not exist yet, as a new output file's does
  // not. If resolving fails, the next line falls back to the link-followed name.
  const fs::path file = fs::weakly_canonical(absolute.value(), ec);
  const fs::path named = ec ? replace_target_of(target) : file;
  const auto status = fs::status(named, ec);
  // A target that does not exist yet passes; a folder or a device is refused.
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw std::runtime_error(option + " " + target.string() + ": " +
                             (fs::is_directory(status) ? "is a folder" : "is not a regular file") +
                             "; it is left as it is, name a file");
  // A bare name such as "out.png" may have no parent part, and then stands for the current folder.
  const fs::path folder = named.has_parent_path() ? named.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    throw std::runtime_error(option + " " + target.string() + ": the folder " + folder.string() + " does not exist");
  // Resolved like the target, so that links or ".." in either path do not spoil the comparison.
  const fs::path data = fs::weakly_canonical(engine_->service<Storage>().data_folder(), ec);
  if (!ec && !data.empty()) {
    // With data at /d/app, the target /d/app/index.json gives "index.json" and is refused, while
    // /d/out.png gives "../out.png" and is allowed. Comparing path parts also keeps /d/app2 from
    // counting as inside /d/app.
    const fs::path inside = named.lexically_relative(data);
    if (!inside.empty() && *inside.begin() != ".." && *inside.begin() != ".")
      throw std::runtime_error(option + " " + target.string() + ": is inside the app's data folder " +
                               data.string() + ", where the app keeps its own files; name a file elsewhere");
  }
  return named;
}

}  // namespace gr::app
