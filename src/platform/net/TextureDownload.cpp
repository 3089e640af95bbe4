/*
 * Runs one download as a coroutine that sends the GET, waits for the reply, has the body decoded
 * in a background job and builds the texture once resumed, leaving the outcome in the caller's
 * struct.
 */
#include "platform/net/TextureDownload.h"

#include "platform/engine/BackgroundJob.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebClient.h"
#include "platform/render/ImageCodec.h"

namespace gr {

// The client and the struct are held by reference across both waits, so they must outlive the
// routine.
Routine download_texture(WebClient& client, std::string url, TextureDownload& into) {
  into = TextureDownload{};
  into.request = client.send(HttpRequest::get(url));
  co_await into.request.finished();
  if (into.request.transport_failed()) {
    into.picture = Error{into.request.error()};
    into.transport_failed = true;
    into.done = true;
    co_return;
  }
  // The body is copied for the decoding thread, which owns it from here on.
  auto decode = [body = into.request.body()] {
    return ImageCodec::decode({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, "the downloaded picture");
  };
  Result<DecodedPicture> picture = co_await background("texture-decode", decode);
  if (picture) {
    auto texture = Texture2D::from_bitmap(std::move(picture.value().bitmap));
    texture->wrap_mode = WrapMode::Clamp;
    texture->apply();
    into.picture = std::move(texture);
  } else {
    into.picture = picture.take_error();
  }
  // Set last, so code that polls it finds the picture or its error already stored.
  into.done = true;
}

}  // namespace gr
