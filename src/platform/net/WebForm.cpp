/*
 * Collects named form fields in the order they are added and turns them into a request body with
 * its matching content type. The adders return the form itself, so calls can be chained. Encoding
 * leaves the fields untouched and picks one of two layouts: URL-encoded pairs, or multipart as
 * soon as one field is binary. Only the multipart path needs a boundary, which is checked against
 * the field values before use.
 */
#include "platform/net/WebForm.h"

#include <algorithm>
#include <random>

namespace gr {
namespace {

// Quotes in a part's name or file name would end the quoted string early; line breaks would end
// the part header. Neither belongs in a name, so both become '_'.
std::string header_safe(std::string text) {
  for (char& c : text)
    if (c == '"' || c == '\r' || c == '\n') c = '_';
  return text;
}

}  // namespace

WebForm& WebForm::add_field(std::string name, std::string value) {
  fields_.push_back({std::move(name), std::move(value), false, {}, {}});
  return *this;
}

WebForm& WebForm::add_binary(std::string name, std::string bytes, std::string file_name, std::string mime_type) {
  fields_.push_back({std::move(name), std::move(bytes), true, std::move(file_name), std::move(mime_type)});
  return *this;
}

bool WebForm::has_binary() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const Field& f) { return f.binary; });
}

std::string WebForm::url_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type matters: a negative char would index before the start of hex. Bytes are
  // encoded singly, so a two-byte UTF-8 "é" (C3 A9) becomes "%C3%A9", and a literal '+' becomes
  // "%2B", distinct from a space.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string WebForm::boundary_for() const {
  // A boundary must not occur in any part; a random one almost never does, and the loop makes
  // sure of it.
  std::random_device seed;
  std::mt19937_64 random(seed());
  static const char* alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (;;) {
    std::string boundary = "----glyphreel-";
    for (int i = 0; i < 24; ++i) boundary += alphabet[random() % 62];
    const bool clashes = std::any_of(fields_.begin(), fields_.end(), [&](const Field& f) {
      return f.value.find(boundary) != std::string::npos;
    });
    if (!clashes) return boundary;
  }
}

WebForm::Encoded WebForm::encode() const {
  Encoded out;
  // A form with no fields also lands here and gives an empty body.
  if (!has_binary()) {
    out.content_type = "application/x-www-form-urlencoded";
    for (const Field& f : fields_) {
      if (!out.body.empty()) out.body += '&';
      out.body += url_encode(f.name) + '=' + url_encode(f.value);
    }
    return out;
  }
  const std::string boundary = boundary_for();
  out.content_type = "multipart/form-data; boundary=" + boundary;
  for (const Field& f : fields_) {
    out.body += "--" + boundary + "\r\n";
    out.body += "Content-Disposition: form-data; name=\"" + header_safe(f.name) + '"';
    if (f.binary) {
      out.body += "; filename=\"" + header_safe(f.file_name) + "\"\r\n";
      out.body += "Content-Type: " + header_safe(f.mime_type) + "\r\n";
    } else {
      out.body += "\r\nContent-Type: text/plain; charset=utf-8\r\n";
    }
    // The blank line ends the part's headers; the value follows byte for byte, unescaped.
    out.body += "\r\n";
    out.body += f.value;
    // This line break belongs to the next delimiter, not to the value.
    out.body += "\r\n";
  }
  // The trailing "--" marks the end of the last part.
  out.body += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace gr
