#include "tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "../crypt/trusted_roots.h"
#include "platform/winhttp.h"

namespace zplatform::winhttp {
namespace {

thread_local DWORD chain_flags = 0;  // collected while one chain is verified on this thread

DWORD FlagFor(int error) {
  switch (error) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
      return WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA;
    case X509_V_ERR_CERT_REVOKED:
      return WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
      return WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED;
    case X509_V_ERR_INVALID_PURPOSE:
      return WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID;
    default:
      return WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT;
  }
}

int CollectEach(int ok, X509_STORE_CTX* store) {
  if (!ok) chain_flags |= FlagFor(X509_STORE_CTX_get_error(store));
  return 1;  // go on, so that every problem of the chain is seen
}

int VerifyChain(X509_STORE_CTX* store, void* arg) {
  auto* check = static_cast<TlsCheck*>(arg);
  chain_flags = 0;
  X509_STORE_CTX_set_verify_cb(store, CollectEach);
  if (X509_verify_cert(store) <= 0 && chain_flags == 0) chain_flags = WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT;
  DWORD flags = chain_flags;

  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (leaf != nullptr) {
    const std::string& host = check->host;
    const bool name_ok = X509_check_ip_asc(leaf, host.c_str(), 0) == 1 ||
                         X509_check_host(leaf, host.data(), host.size(), 0, nullptr) == 1;
    if (!name_ok) flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID;
  }

  DWORD ignored = 0;
  if (check->security_flags & SECURITY_FLAG_IGNORE_UNKNOWN_CA) ignored |= WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA;
  if (check->security_flags & SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE)
    ignored |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE;
  if (check->security_flags & SECURITY_FLAG_IGNORE_CERT_CN_INVALID)
    ignored |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID;
  if (check->security_flags & SECURITY_FLAG_IGNORE_CERT_DATE_INVALID)
    ignored |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID;

  if (flags & ~ignored) {
    check->failure_flags = flags;
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}

}  // namespace

void InstallCertificateCheck(void* ssl_ctx, TlsCheck* check) {
  auto* context = static_cast<SSL_CTX*>(ssl_ctx);
  // Besides the system's CA bundle, which the context already holds, the
  // platform's trusted-root stores are trusted, read afresh for every
  // connection as the platform sees changes to them at once.
  X509_STORE* trusted = SSL_CTX_get_cert_store(context);
  for (const auto& der : crypt::TrustedRootCertificates()) {
    const unsigned char* bytes = der.data();
    X509* root = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
    if (root != nullptr && trusted != nullptr) X509_STORE_add_cert(trusted, root);  // a duplicate is no error
    X509_free(root);
  }
  ERR_clear_error();  // a certificate that does not parse is left out, as its store leaves it out
  SSL_CTX_set_cert_verify_callback(context, VerifyChain, check);
}

}  // namespace zplatform::winhttp
