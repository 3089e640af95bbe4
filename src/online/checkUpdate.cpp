/*
 * Asks an update service for the newest version number and fires an event that tells whether it is
 * above the installed one. Entering the state starts a routine that posts the package id, waits
 * for the reply, parses it and stores the number before it fires. A transport failure has its own
 * event, whereas a reply that is no number counts as version 0.
 */
#include "online/checkUpdate.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "online/ReplyExcerpt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebForm.h"
#include "platform/services/AppConfig.h"

namespace gr {
namespace {

constexpr std::size_t kMaxReplyBytes = 1u << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// At most this much of a reply goes into the log line.
constexpr std::size_t kShownReplyBytes = 200;

}  // namespace

void checkUpdate::reset() {
  service_address = std::string();
  package_id = std::string();
  installed_version = 0;
  newest_version = 0;
  update_now = EventParam();
  no_update = EventParam();
  failed = EventParam();
}

// Reads a whole decimal number with an optional sign and blanks around it: " 42\n" gives 42. Any
// other text gives 0, such as "1.2", "+-5" or an empty reply, so callers cannot tell an unreadable
// reply from a real 0.
std::int32_t checkUpdate::parse_version(std::string_view reply) {
  while (!reply.empty() && is_blank(reply.front())) reply.remove_prefix(1);
  while (!reply.empty() && is_blank(reply.back())) reply.remove_suffix(1);
  const bool negative = !reply.empty() && reply.front() == '-';
  if (!reply.empty() && (reply.front() == '+' || negative)) reply.remove_prefix(1);
  const std::string_view digits = reply;
  // After the sign only digits may remain, so the conversion below cannot meet a stray character.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  // Read as a 64-bit magnitude first so that -2147483648 fits; anything longer is out of range.
  if (digits.size() > 10) return 0;
  std::int64_t magnitude = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Ten digits can still exceed 32 bits: 2147483648 gives 0, while -2147483648 is kept.
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

void checkUpdate::on_enter() { start_routine(check()); }

Routine checkUpdate::check() {
  WebForm form;
  form.add_field("PackageID", package_id.get());
  // Three outcomes: an error stops the routine before anything is sent, a setting that is present
  // wins, and a missing one falls back to the graph's own address.
  const Result<std::optional<std::string>> setting =
      engine().service<AppConfig>().get_text(kAddressSetting, "the update service's address");
  if (!setting) throw std::runtime_error(setting.error());  // the routine stops, the error in the log
  const std::string address = setting.value().value_or(service_address.get());
  request_ = engine().service<WebClient>().send(HttpRequest::post(address, form).with_max_reply_bytes(kMaxReplyBytes));
  co_await request_.finished();
  // On this path the version variable keeps its old value.
  if (request_.transport_failed()) {
    fire(failed);
    co_return;
  }
  const std::int32_t newest = parse_version(request_.body());
  newest_version.set(newest);
  Log::info(reply_excerpt(request_.body(), kShownReplyBytes) + " " + std::to_string(newest));
  // The number is stored one frame before the event fires.
  co_await next_frame();
  // Equal versions count as up to date. An unreadable reply, parsed as 0, also ends in no_update
  // unless the installed version is negative.
  fire(newest > installed_version.get() ? update_now : no_update);
}

}  // namespace gr
