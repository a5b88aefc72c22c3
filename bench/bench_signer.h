/*
 * Sets up a signing certificate for the benchmarks. Signer makes a temporary directory, points
 * ZENDRA_PLATFORM_HOME at it and installs the issued certificate in the user store there. It also
 * keeps the same key and certificate as OpenSSL objects, so plain loops can sign without the
 * store. Sign produces a detached binary CMS signature. CertificateBoxContext finds the installed
 * certificate by its thumbprint, so a Signer must exist before it is called.
 */
#pragma once

// A signing certificate for the benchmarks that sign: installed with its key
// in the platform's store under a temporary home, the same key at hand for
// the plain loops, and a box context signed in with it.

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/unauthorized_context.h"
#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "support/cert_fixtures.h"

namespace bench {

struct Signer {
  Signer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zendra-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory; the
    // program aborts if that fails.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    home = pattern;
    ::setenv("ZENDRA_PLATFORM_HOME", home.c_str(), 1);
    ztest::Install(issued, ztest::StoreLocation::User);
    BIO* keyBio = BIO_new_mem_buf(issued.keyPem.data(), static_cast<int>(issued.keyPem.size()));
    key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    const unsigned char* der = issued.der.data();
    certificate = d2i_X509(nullptr, &der, static_cast<long>(issued.der.size()));
    // The program aborts if either the PEM key or the DER certificate failed to parse.
    if (key == nullptr || certificate == nullptr) std::abort();
  }
  ~Signer() {
    EVP_PKEY_free(key);
    X509_free(certificate);
    std::error_code ignored;
    // The error_code form of remove_all keeps the destructor from throwing.
    std::filesystem::remove_all(home, ignored);
  }

  std::string Sign(const std::string& content) const {
    BIO* data = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
    CMS_ContentInfo* cms =
        CMS_sign(certificate, key, nullptr, data, CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP);
    unsigned char* encoded = nullptr;
    const int size = cms ? i2d_CMS_ContentInfo(cms, &encoded) : 0;
    // When signing or encoding fails, the size is 0 or less and the result is an empty string.
    std::string signature(reinterpret_cast<const char*>(encoded), size > 0 ? size : 0);
    OPENSSL_free(encoded);
    CMS_ContentInfo_free(cms);
    BIO_free(data);
    return signature;
  }

  std::filesystem::path home;
  ztest::TestCa ca;
  // Initialized from ca, which is declared just above and so built first. Both exist before the
  // constructor body installs the certificate.
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Bench"}}));
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
};

// Signed in with a token and the signer's certificate, without a proxy.
inline std::shared_ptr<core::zendra::api::BoxContext> CertificateBoxContext(
    const std::string& url, const Signer& signer, std::shared_ptr<core::zendra::box::Box> box,
    int kind) {
  namespace info = core::zendra::api::info;
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  settings->SetProxyAccessType(1);  // no proxy
  auto client = core::zendra::api::CreateHttpClient(settings, url, "bench-client");
  client->AppendToDefaultHeader("Authorization", ",znauth_token=bench-token");
  // The credentials hold the certificate that FindPersonalCertificate looks up by the signer's
  // thumbprint in the store the Signer filled.
  return std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "bench-token",
                                  core::utils::crypto::FindPersonalCertificate(signer.issued.thumbprint)),
      std::move(box), kind);
}

}  // namespace bench
