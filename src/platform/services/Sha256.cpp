/*
 * Hashes bytes through libcrypto, which is loaded on demand, and compares digests as plain text
 * without needing the library.
 */
#include "platform/services/Sha256.h"

#include <openssl/evp.h>

#include <cctype>
#include <stdexcept>

#include "platform/services/CryptoLibrary.h"

namespace gr {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

Result<std::string> sha256_hex(std::string_view bytes) {
  // Has to come before the EVP calls, which need the loaded library; a loading error is returned
  // from here.
  GR_TRY(crypto::load());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    return Error{"SHA-256 failed in libcrypto (EVP_Digest)"};
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: byte 0x0f becomes "0f", so each byte gives exactly two characters.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

bool same_digest(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  // Two blank digests have equal lengths and would pass the loop, so emptiness is refused after
  // trimming.
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace gr
