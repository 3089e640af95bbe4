#pragma once
// A texture download: a GET whose reply body is decoded as a picture (PNG or JPEG), off the main
// thread, into a texture filled on the main thread.
//
//   TextureDownload www;                                  // owned by the caller (a field)
//   co_await download_texture(service<WebClient>(), url, www);
//   if (!www.error.empty()) ...;                          // the transfer failed: nothing came
//   else if (!www.texture) ...;                           // a reply that is no picture
//
// `error` is the transport failure's text (no connection, name lookup, time-out, TLS, too large;
// it names scheme, host and port only); an HTTP error reply is a reply like any other, and its
// body is decoded like any other (usually no picture). A picture over the renderer's limit is no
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
  std::string error;      // empty: the reply arrived
  std::string decode_error;  // why the body is no picture (empty when it is one)
  Texture2DPtr texture;   // null when the body is no picture
};

Routine download_texture(WebClient& client, std::string url, TextureDownload& into);

}  // namespace gr
