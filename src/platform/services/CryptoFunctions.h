#pragma once
// Every libcrypto function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_CRYPTO_FUNCTIONS(F, CUSTOM) \
  F(EVP_Digest, int, (const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type, ENGINE* impl), (data, count, md, size, type, impl)) \
  F(EVP_sha256, const EVP_MD*, (void), ())
