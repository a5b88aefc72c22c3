#pragma once

// The certificates of the trusted-root stores, for the layer's other users of
// trust (the HTTP client's server-certificate check). Kept apart from
// crypt_internal.h so that a user needs neither wincrypt.h nor OpenSSL.

#include <vector>

namespace zplatform::crypt {

// The DER of every certificate in the local machine's and the current user's
// "ROOT" store, read as CertOpenStore reads a store.
std::vector<std::vector<unsigned char>> TrustedRootCertificates();

}  // namespace zplatform::crypt
