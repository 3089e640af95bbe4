/*
 * Runs the start-up splash and, when no archive is recorded, a library download before it that
 * repeats until one is accepted and stored. check_lib() sends the request, has refusal_of_reply()
 * judge the reply and store_archive() write it, then hands over to start_splash(). The routine and
 * update() share `www` and `downloading`: the routine sets the flag, and update() copies the
 * progress to the slider while it is set. start() must settle `timewait` before it starts either
 * routine, since the splash reads it.
 */
#include "board/chkLib.h"

#include <cstdint>
#include <span>

#include "board/BoardNames.h"
#include "board/LibraryArchive.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/Transform.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/net/WebClient.h"
#include "platform/services/AppConfig.h"
#include "platform/services/Sha256.h"
#include "platform/services/Storage.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"

namespace gr {

void chkLib::start() {
  if (service<Board>().get_bool(board_names::kStarted)->as_bool()) {
    transform().set_local_scale({0, 0, 0});
    timewait = 0;
  } else {
    timewait = 2;
    transform().set_local_scale({1, 1, 0});
  }
  if (service<StoredSettings>().has_key(kLibraryStoredKey))
    start_routine(start_splash());
  else
    start_routine(check_lib());
}

void chkLib::update() {
  if (downloading && progress_slider) progress_slider->set_value(www.download_progress());
}

Routine chkLib::start_splash() {
  // "y" first: the graph goes on while the splash is still shown.
  behavior_done->send_event("y");
  splash_without->set_active(false);
  download_done = false;
  co_await seconds(timewait);
  // Set only after the hold, so a component that starts during the wait still reads false and
  // shows the splash in full.
  service<Board>().get_bool(board_names::kStarted)->set(true);
  download_done = true;
  checklib_object->transform().set_local_scale({0, 0, 0});
}

// The order of the checks decides the message: an error page would otherwise be hashed and
// reported as a digest mismatch, hiding the server's status. A missing expected digest refuses the
// archive too.
std::string chkLib::refusal_of_reply() const {
  if (www.transport_failed()) return "the download failed (" + www.failure_report() + ")";
  if (www.http_error()) return "the server answered " + std::to_string(www.status());
  const std::optional<std::string> expected = service<AppConfig>().get(kLibraryDigestSetting);
  if (!expected) return "the setting " + std::string(kLibraryDigestSetting) + " (the archive's SHA-256) is not set";
  const Result<std::string> digest = sha256_hex(www.body());
  if (!digest) return "the archive's digest could not be taken: " + digest.error();
  if (!same_digest(digest.value(), *expected)) return "the received archive does not match the expected digest";
  return {};
}

Result<void> chkLib::store_archive() const {
  const std::string file = library_archive_file(service<Storage>().data_folder());
  const std::string& bytes = www.body();
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // The final name is used only after write_all() has succeeded, so a failed write leaves an older
  // archive in place. An error from any of the three steps comes back through `written`.
  auto temp = PublishTemporary::beside(file);
  Result<void> written = temp ? temp.value().write_all(data) : Result<void>(temp.take_error());
  if (written) {
    if (auto placed = publish_file(temp.value(), file, PublishMode::Replace); !placed) written = placed.take_error();
  }
  return written;
}

void chkLib::report_failure(LogLevel level, const std::string& text) {
  // Only the last logged text is compared, so failures A, A, B, A are logged as A, B, A. Endless
  // retries would otherwise flood the log.
  if (text == last_failure_) return;
  last_failure_ = text;
  if (level == LogLevel::Error) Log::error(text);
  else Log::info(text);
}

Routine chkLib::check_lib() {
  for (;;) {
    checklib_object->transform().set_local_scale({1, 1, 0});
    checklib_object->set_active(true);
    co_await next_frame();

    ++attempts_;
    // Read again on each attempt, so an address set later is picked up by the next one.
    const std::optional<std::string> url = library_archive_url(service<AppConfig>());
    if (url) {
      www = service<WebClient>().send(HttpRequest::get(*url));
    } else {
      // Replaces the request of the attempt before, so that its reply is not judged a second time.
      www = WebRequest();
      report_failure(LogLevel::Error, "chkLib: the setting " + std::string(kLibraryBaseUrlSetting) +
                                          " (the library server's base address) is not set; the library check keeps trying");
    }
    downloading = true;
    co_await www.finished();

    if (www.sent()) {
      if (const std::string refusal = refusal_of_reply(); !refusal.empty()) {
        report_failure(LogLevel::Info, "chkLib: library check attempt failed: " + refusal + "; trying again");
      } else if (Result<void> stored = store_archive(); !stored) {
        report_failure(LogLevel::Error, "chkLib: the library archive could not be stored: " + stored.error());
      } else {
        Log::info("chkLib: library archive stored, download progress " + std::to_string(www.download_progress()));
        // Unrecorded, the archive is fetched again at the next start: a cost, not a fault.
        if (Result<void> noted = service<StoredSettings>().set_string(kLibraryStoredKey, kLibraryStoredValue); !noted)
          Log::error("chkLib: the stored archive could not be recorded: " + noted.error());
        // Not awaited: the splash runs as a routine of its own while this one closes the download
        // display.
        start_routine(start_splash());
        // The bar shows the finished download even when it ended between two updates.
        if (progress_slider) progress_slider->set_value(www.download_progress());
        // This routine clears the flag only on success; between failed attempts update() keeps the
        // bar following `www`.
        downloading = false;
        co_return;
      }
    }
    // Failed attempts all pass through this wait, so a retry gives up the rest of the frame
    // instead of spinning inside it.
    co_await end_of_frame();
  }
}

}  // namespace gr
