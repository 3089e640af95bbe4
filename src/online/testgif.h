#pragma once
// A second way to send a file to the image host: a form POST with the file in base64, used to try
// the host's API. When first enabled it sends the file at `localFileName` and logs the reply's
// status; `UploadFileCo()` sends it again and logs every link cut out of the XML reply.
//
// Log lines: "start", "add value" while building the form; on completion "nhan value", the
// reply's length and each link in document order. A failure while building or sending (an
// unreadable file, a missing client id) is logged by its message; nothing is retried.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebRequest.h"

namespace gr {

class testgif : public Component {
 public:
  std::string file;  // full path of the file to send

  void on_enable() override;

  // The file's bytes as base64 (standard alphabet, no line breaks); an unreadable file is an error.
  static Result<std::string> ConvertToBase64(const std::string& image_location);
  void upload_file();

 private:
  Result<HttpRequest> build_request() const;
  Routine upload2();
  Routine send_and_extract_links(HttpRequest request);

  WebRequest first_request_;
  WebRequest second_request_;
  bool first_enable_done_ = false;
};

}  // namespace gr
