/*
 * Sends one file to the image host as a base64 form field, by two routes that share
 * build_request(). The first enable starts upload2(), which logs the reply's status; upload_file()
 * starts send_and_extract_links(), which logs the links found in the reply. Each route keeps its
 * request in a member of its own, so starting one does not replace the request the other is
 * waiting on.
 */
#include "online/testgif.h"

#include "online/ImageHost.h"
#include "online/ReplyExcerpt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebForm.h"
#include "platform/services/AppConfig.h"

namespace gr {
namespace {

// A link longer than this is no link; the log shows its start.
constexpr std::size_t kShownLinkBytes = 2000;

}  // namespace

// The size limit is handed to the read, so it applies to the raw bytes; the text is a third
// longer, for example 3,000 bytes become 4,000 characters.
Result<std::string> testgif::ConvertToBase64(const std::string& image_location) {
  Result<std::string> bytes = read_input_file(image_location, "file", ImageHost::kMaxUploadBytes);
  if (!bytes) return bytes.take_error();
  return base64_encode(bytes.value());
}

// The host settings are checked before the file is read, so when both are bad the settings error
// is the one reported.
Result<HttpRequest> testgif::build_request() const {
  Result<ImageHost> host = ImageHost::from(engine().service<AppConfig>());
  if (!host) return host.take_error();
  Result<std::string> encoded = ConvertToBase64(file);
  if (!encoded) return encoded.take_error();
  WebForm form;
  form.add_field("image", std::move(encoded).value());
  return HttpRequest::post(host.value().upload_url, form).with_header("Authorization", host.value().authorization);
}

void testgif::on_enable() {
  if (first_enable_done_) return;
  first_enable_done_ = true;
  start_routine(upload2());
}

Routine testgif::upload2() {
  Result<HttpRequest> request = build_request();
  if (!request) {
    Log::error(request.error());
    co_return;
  }
  first_request_ = engine().service<WebClient>().send(std::move(request).value());
  co_await first_request_.finished();
  if (first_request_.transport_failed()) Log::info("the upload failed: " + first_request_.failure_report());
  else Log::info(std::to_string(first_request_.status()) + " " + reply_excerpt(first_request_.reply().reason, kShownLinkBytes));
}

void testgif::upload_file() {
  Log::info("start");
  Result<HttpRequest> request = build_request();
  if (!request) {
    Log::error(request.error());
    return;
  }
  Log::info("add value");
  start_routine(send_and_extract_links(std::move(request).value()));
}

// Takes the request by value: a coroutine keeps its own copy of such a parameter, which stays
// valid after the caller has returned.
Routine testgif::send_and_extract_links(HttpRequest request) {
  second_request_ = engine().service<WebClient>().send(std::move(request));
  co_await second_request_.finished();
  if (second_request_.transport_failed()) {
    // The error's own text names the host, a setting: the log gets the kind of failure only.
    Log::error("the upload failed: " + second_request_.failure_report());
    co_return;
  }
  Log::info("nhan value");
  Log::info(std::to_string(second_request_.body().size()));
  Result<std::vector<std::string>> links = links_in_reply(second_request_.body());
  if (!links) {
    Log::error(links.error());
    co_return;
  }
  for (const std::string& link : links.value()) Log::info(reply_excerpt(link, kShownLinkBytes));
  second_request_ = WebRequest();  // released once the request has completed
}

}  // namespace gr
