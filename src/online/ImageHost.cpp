/*
 * Turns settings into the address and header an upload needs, encodes raw bytes as Base64, and
 * pulls the links out of the host's XML reply. The functions share no state, and bad settings or a
 * bad reply come back as an error in the Result.
 */
#include "online/ImageHost.h"

#include <vector>

#include "platform/net/XmlReply.h"
#include "platform/services/AppConfig.h"

namespace gr {

Result<ImageHost> ImageHost::from(const AppConfig& config) {
  // Trailing slashes go because the path added below starts with one: "host/" gives
  // "host/3/upload.xml", not "host//3/upload.xml".
  std::string host = config.get(kHostKey).value_or(kDefaultHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  const auto client_id = config.get(kClientIdKey);
  // An id that is set but empty counts as missing. The error names the setting and does not quote
  // its value.
  if (!client_id || client_id->empty())
    return Result<ImageHost>::failure(std::string("no image-host client id: set \"") + kClientIdKey +
                                      "\" in the settings file or GLYPHREEL_IMGUR_CLIENT_ID");
  return ImageHost{host + "/3/upload.xml", "Client-ID " + *client_id};
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three bytes, four characters each: 4 bytes give (4 + 2) / 3 * 4 =
  // 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise sign-extend
    // and spoil the bits of its neighbours. "Man" packs to 0x4D616E, whose 6-bit groups 19, 22, 5,
    // 46 give "TWFu".
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One or two bytes are left over; the missing low bits stay zero and '=' fills the group to four
  // characters. "Ma" gives "TWE=" and "M" gives "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

// In one pass: erasing each match in place would move the rest of the text once per match.
void remove_all(std::string& text, std::string_view what) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t from = 0;
  // `what` must not be empty: an empty match would never move `from` forward. Text that joins into
  // a new match after a removal is not searched again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    kept.append(text, from, at - from);
    from = at + what.size();
  }
  // Each match moves `from` past zero, so zero means nothing matched and the text can stay as it
  // is.
  if (from == 0) return;
  kept.append(text, from, std::string::npos);
  text = std::move(kept);
}

}  // namespace

Result<std::vector<std::string>> links_in_reply(std::string_view reply) {
  auto elements = xml_element_markup(reply, "link");
  // A reply that fails to parse passes the parser's error on; a reply without links gives an empty
  // list, which is a success.
  if (!elements) return elements.take_error();
  std::vector<std::string> links = std::move(elements).value();
  for (std::string& link : links) {
    remove_all(link, "<link>");
    remove_all(link, "</link>");
  }
  return links;
}

}  // namespace gr
