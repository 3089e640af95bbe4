#pragma once
// SHA-256 of bytes in memory (OpenSSL's libcrypto), as 64 lower-case hexadecimal characters.
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr {

// Fails when libcrypto cannot be loaded or fails.
Result<std::string> sha256_hex(std::string_view bytes);

// True when `a` and `b` name the same digest: hexadecimal compared without regard to case,
// surrounding blanks ignored. An empty digest matches nothing.
bool same_digest(std::string_view a, std::string_view b);

}  // namespace gr
