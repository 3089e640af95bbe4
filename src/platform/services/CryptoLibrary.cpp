/*
 * Ties the table of libcrypto calls to one process-wide SharedLibrary object, built when library()
 * is first called; load() goes through that same object.
 */
#include "platform/services/CryptoLibrary.h"

#include <openssl/evp.h>

#include "platform/services/CryptoFunctions.h"
#include "CryptoFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_CRYPTO_FUNCTIONS, gr::crypto::library())

namespace gr::crypto {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_CRYPTO, GR_PACKAGE_CRYPTO, "SHA-256 digests", GR_LIBRARY_TABLE(GR_CRYPTO_FUNCTIONS));
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::crypto
