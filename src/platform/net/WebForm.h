#pragma once
// The fields of a form POST. A form of text fields only is sent URL-encoded
// (application/x-www-form-urlencoded, spaces as '+'); a form with a binary field is sent as
// multipart/form-data, each binary field as a file part with its name and content type.
#include <string>
#include <vector>

namespace gr {

class WebForm {
 public:
  struct Encoded {
    std::string content_type;
    std::string body;
  };

  WebForm& add_field(std::string name, std::string value);
  WebForm& add_binary(std::string name, std::string bytes, std::string file_name = "file.dat",
                      std::string mime_type = "application/octet-stream");

  bool has_binary() const;
  Encoded encode() const;

  // Percent-encoding of one URL-encoded form value (RFC 3986 unreserved characters stay).
  static std::string url_encode(const std::string& text);

 private:
  struct Field {
    std::string name;
    std::string value;
    bool binary = false;
    std::string file_name;
    std::string mime_type;
  };
  std::string boundary_for() const;
  std::vector<Field> fields_;
};

}  // namespace gr
