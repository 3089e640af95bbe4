/*
 * Builds a P-256 key and an X.509 certificate signed with that same key in the constructor, and
 * owns both until the object goes. A server takes the pair through the two accessors, while a
 * client gets only the certificate, as PEM, from write_pem. Copying is deleted because two owners
 * would free the same pointers.
 */
#pragma once
// A self-signed certificate for 127.0.0.1 and localhost, made fresh for a test with OpenSSL, and
// written as PEM so a client can be told to trust it.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace gr::testing {

class TestCertificate {
 public:
  TestCertificate() {
    key_ = EVP_EC_gen("P-256");
    if (!key_) throw std::runtime_error("EVP_EC_gen failed");
    cert_ = X509_new();
    // X.509 versions count from zero: 2 means v3, the version that can carry the extensions added
    // below.
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    // Starting a minute in the past lets a clock that runs slightly behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    add_extension(NID_basic_constraints, "critical,CA:TRUE");
    add_extension(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above.
    if (X509_sign(cert_, key_, EVP_sha256()) == 0) throw std::runtime_error("X509_sign failed");
  }
  ~TestCertificate() {
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  // Both pointers stay owned by this object; callers must not free them.
  X509* certificate() const { return cert_; }
  EVP_PKEY* key() const { return key_; }

  void write_pem(const std::filesystem::path& file) const {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    const bool ok = PEM_write_X509(out, cert_) == 1;
    std::fclose(out);
    if (!ok) throw std::runtime_error("PEM_write_X509 failed");
  }

 private:
  void add_extension(int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("X509V3_EXT_conf_nid failed");
    // X509_add_ext stores a copy, so the extension made here is still freed below.
    X509_add_ext(cert_, ext, -1);
    X509_EXTENSION_free(ext);
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
};

}  // namespace gr::testing
