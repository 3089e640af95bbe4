/*
 * Runs start-up as two routines: checkLib fetches, verifies and stores the archive and then starts
 * startSplash, which start() launches directly when the stored setting exists. start() sets
 * `timewait` before either routine begins, because the splash hold reads it. `www` and
 * `downloading` are shared with update(), which turns them into slider movement. The setting is
 * written only after the archive is in place, so a run stopped between the two fetches again next
 * time.
 */
#include "board/chkLib.h"

#include <cstdint>
#include <span>

#include "board/BoardNames.h"
#include "board/LibraryArchive.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Transform.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/net/WebClient.h"
#include "platform/services/AppConfig.h"
#include "platform/services/Sha256.h"
#include "platform/services/Storage.h"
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
    start_routine(startSplash());
  else
    start_routine(checkLib());
}

// Once `downloading` is false the slider keeps its last value. Between failed attempts the flag
// stays true, so the slider follows whichever request `www` holds.
void chkLib::update() {
  if (downloading && sliDer) sliDer->set_value(www.download_progress());
}

Routine chkLib::startSplash() {
  // "y" first: the graph goes on while the splash is still shown.
  behaviorDone->send_event("y");
  splashWithout->set_active(false);
  downloadDone = false;
  co_await seconds(timewait);
  // Set only after the hold: a start() that runs before this point still reads false and shows the
  // splash again.
  service<Board>().get_bool(board_names::kStarted)->set(true);
  downloadDone = true;
  checklibObj->transform().set_local_scale({0, 0, 0});
}

// The order matters: a status is looked at only when the transfer worked, and the body is hashed
// only when the status is no error. The digest setting is read on each call, so a value filled in
// later counts at the next attempt.
std::string chkLib::refusal_of_reply() const {
  if (www.transport_failed()) return std::string("the download failed (") + web_failure_name(www.failure()) + ")";
  if (www.http_error()) return "the server answered " + std::to_string(www.status());
  const std::optional<std::string> expected = service<AppConfig>().get(kLibraryDigestSetting);
  if (!expected) return "the setting " + std::string(kLibraryDigestSetting) + " (the archive's SHA-256) is not set";
  if (!same_digest(sha256_hex(www.body()), *expected)) return "the received archive does not match the expected digest";
  return {};
}

// A failure to create the temporary, to write it or to publish it ends up in `written`, so one log
// line covers all three.
bool chkLib::store_archive() const {
  const std::string file = library_archive_file(service<Storage>().data_folder());
  const std::string& bytes = www.body();
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto temp = PublishTemporary::beside(file);
  Result<void> written = temp ? temp.value().write_all(data) : Result<void>(temp.take_error());
  // Publishing waits for a complete write, so an archive already stored is not replaced by a
  // partial one.
  if (written) {
    if (auto placed = publish_file(temp.value(), file, PublishMode::Replace); !placed) written = placed.take_error();
  }
  if (!written) Log::error("chkLib: the library archive could not be stored: " + written.error());
  return written.ok();
}

Routine chkLib::checkLib() {
  for (;;) {
    checklibObj->transform().set_local_scale({1, 1, 0});
    checklibObj->set_active(true);
    co_await next_frame();

    const std::optional<std::string> url = library_archive_url(service<AppConfig>());
    if (url) {
      www = service<WebClient>().send(HttpRequest::get(*url));
    } else {
      // Drops the previous attempt's request; otherwise its old reply would be judged again as if
      // it were new.
      www = WebRequest();
      if (!reported_missing_url_)
        Log::error("chkLib: the setting " + std::string(kLibraryBaseUrlSetting) +
                   " (the library server's base address) is not set; the library check keeps trying");
      reported_missing_url_ = true;
    }
    downloading = true;
    // The !sent() half ends the wait for an attempt without an address, which would never become
    // done.
    auto finished = [this] { return !www.sent() || www.done(); };
    co_await until(finished);

    std::string refusal = www.sent() ? refusal_of_reply() : std::string("no address");
    if (refusal.empty() && store_archive()) {
      Log::info("chkLib: library archive stored, download progress " + std::to_string(www.download_progress()));
      service<StoredSettings>().set_string(kLibraryStoredKey, kLibraryStoredValue);
      start_routine(startSplash());
      downloading = false;
      co_return;
    }
    // A failed write leaves `refusal` empty and store_archive has logged it already; a missing
    // address is reported once above. Neither is logged here.
    if (!refusal.empty() && www.sent()) Log::info("chkLib: library check attempt failed: " + refusal + "; trying again");
    co_await end_of_frame();
  }
}

}  // namespace gr
