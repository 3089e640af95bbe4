#pragma once
// OpenSSL's libcrypto, loaded on first use: the executable does not link it, so commands that
// never take a digest do not pay for loading it (see platform/engine/SharedLibrary.h). Every
// libcrypto function the services call is listed in CryptoFunctions.h, whose table loads in
// full with the library; a new call needs one more line there (the link fails until it has it).
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::crypto {

// Loads libcrypto (once; thread-safe). sha256_hex calls it first and fails with its error.
Result<void> load();

SharedLibrary& library();

}  // namespace gr::crypto
