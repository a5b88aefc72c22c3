#pragma once

// Checking the server's certificate the way WinHTTP reports it: every problem
// of the chain and of the name becomes one of the secure-failure flags, and
// the connection is refused when a flag is left that the request's security
// flags do not ignore.

#include <string>

#include "platform/win_types.h"

namespace zplatform::winhttp {

struct TlsCheck {
  std::string host;         // the name the certificate must carry
  DWORD security_flags = 0;  // SECURITY_FLAG_IGNORE_* of the request
  DWORD failure_flags = 0;   // WINHTTP_CALLBACK_STATUS_FLAG_* when the connection was refused
};

// Installs the check on an OpenSSL SSL_CTX; `check` must outlive the connection.
void InstallCertificateCheck(void* ssl_ctx, TlsCheck* check);

}  // namespace zplatform::winhttp
