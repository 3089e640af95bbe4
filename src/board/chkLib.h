#pragma once
// Component `chkLib`: the splash and the library check of the start-up scene.
//
// When it starts it reads the board's "started": false (the first start of the run) shows the
// splash (own scale (1, 1, 0)) and holds it `timewait` = 2 seconds; true (the scene entered again)
// hides it at once (scale 0) with no hold. Then, if the stored setting "lib" exists (its value is
// not read), the splash routine runs; otherwise the library check runs first:
//
// checkLib   shows `checklibObj`, waits a frame, fetches the archive (LibraryArchive.h) into
//            `www` with `downloading` true, and accepts it only when the request had no transport
//            failure, its status is below 400 and its SHA-256 matches the setting. Accepted: the
//            archive is written (temporary name, fsync, rename over an older one), the progress is
//            logged, "lib" = "yeah" is stored, the splash starts and `downloading` goes false.
//            Anything else, a failed write included, is a failed attempt: nothing is stored and a
//            new attempt starts at the end of the frame, without limit. A failure is logged once
//            for a run of attempts that fail the same way (a new kind of failure is logged again).
// startSplash sends "y" to `behaviorDone`, deactivates `splashWithout`, clears `downloadDone`,
//            waits `timewait` seconds, sets "started" to true, sets `downloadDone` and shrinks
//            `checklibObj` to scale 0.
//
// Each frame while `downloading`, `sliDer` shows the download progress (0..1). Log lines name the
// kind of failure only: the library server's address and the digest are settings kept out of the
// log.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Result.h"
#include "platform/net/WebRequest.h"

namespace gr {

class Slider;
class StateGraph;

class chkLib : public Component {
 public:
  Ref<StateGraph> behavior_done;
  ObjectHandle splash_without;
  float timewait = 0;
  ObjectHandle checklib_object;
  WebRequest www;
  bool downloading = false;
  Ref<Slider> progress_slider;
  bool download_done = false;

  void start() override;
  void update() override;

  Routine start_splash();
  Routine check_lib();

  // Library checks started so far in this component's life.
  int attempts() const { return attempts_; }

 private:
  // Why the finished request in `www` is not the archive; empty when it is.
  std::string refusal_of_reply() const;
  // Writes the archive (temporary name, then renamed over an older one).
  Result<void> store_archive() const;
  // Logs a failed attempt unless the attempt before failed in the same way.
  void report_failure(LogLevel level, const std::string& text);
  std::string last_failure_;
  int attempts_ = 0;
};

}  // namespace gr
