#pragma once
// A texture download: a GET whose reply body is decoded as a picture (PNG or JPEG), off the main
// thread, into a texture filled on the main thread.
//
//   TextureDownload www;                                  // owned by the caller (a field)
//   co_await download_texture(service<WebClient>(), url, www);
//   if (www.transport_failed) ...;                        // nothing came: www.picture.error()
//   else if (!www.picture) ...;                           // a reply that is no picture
//   else use(www.picture.value());
//
// A transport failure's text (no connection, name lookup, time-out, TLS, too large) names scheme,
// host and port only; an HTTP error reply is a reply like any other, and its body is decoded like
// any other (usually no picture, and the decoder says why). A picture over the renderer's limit is no
// picture. Dropping the TextureDownload (or the routine) cancels the transfer; a decode that is
// still running finishes on its thread and its result is dropped.
#include <string>

#include "platform/engine/Routine.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Texture2D.h"

namespace gr {

class WebClient;

struct TextureDownload {
  WebRequest request;
  bool done = false;
  bool transport_failed = false;  // no reply came (picture's error says why)
  // The texture of the reply, or why there is none (the transport failure, or why the body is no
  // picture).
  Result<Texture2DPtr> picture = Error{"the download has not finished"};
};

Routine download_texture(WebClient& client, std::string url, TextureDownload& into);

}  // namespace gr
