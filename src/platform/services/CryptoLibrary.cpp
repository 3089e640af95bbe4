/*
 * Holds the process's single SharedLibrary object for libcrypto, to which load and both function
 * stubs below are bound.
 */
#include "platform/services/CryptoLibrary.h"

#include <openssl/evp.h>

namespace gr::crypto {

SharedLibrary& library() {
  // Built on the first call, so it is ready whenever a stub needs it.
  static SharedLibrary library(GR_SONAME_CRYPTO, "SHA-256 digests");
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::crypto

// Every libcrypto function the services call.
GR_LAZY_FUNCTION(gr::crypto::library(), int, EVP_Digest, (const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type, ENGINE* impl), (data, count, md, size, type, impl))
GR_LAZY_FUNCTION(gr::crypto::library(), const EVP_MD*, EVP_sha256, (void), ())
