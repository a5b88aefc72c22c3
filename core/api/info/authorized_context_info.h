#pragma once

#include <memory>
#include <string>
#include <variant>

#include "core/api/info/unauthorized_context_info.h"
#include "foundation/libsystem/guid.h"

namespace core::utils::crypto {
class Certificate;
}
namespace core::zendra::user {
class User;
}

namespace core::zendra::api::info {

// The login and password of a login sign-in.
class Credentials {
 public:
  std::string Login;
  std::string Password;
};

// What a signed-in connection knows of itself; copied into every context made
// from it. The token and the password are secrets: nothing of ours writes them
// to a log, an error text or a telemetry event.
class AuthorizedContextInfo : public UnauthorizedContextInfo {
 public:
  static constexpr int kLogin = 1;
  static constexpr int kCertificate = 2;

  // Each makes a new random SessionId; MyUser stays empty.
  AuthorizedContextInfo(const UnauthorizedContextInfo& info, std::string token, info::Credentials credentials);
  AuthorizedContextInfo(const UnauthorizedContextInfo& info, std::string token,
                        std::shared_ptr<utils::crypto::Certificate> certificate);
  AuthorizedContextInfo(const AuthorizedContextInfo&) = default;
  AuthorizedContextInfo& operator=(const AuthorizedContextInfo&) = default;

  // The certificate of a certificate sign-in; otherwise one shared empty pointer.
  const std::shared_ptr<utils::crypto::Certificate>& GetCertificate() const;
  // The login and password of a login sign-in; otherwise one shared empty record.
  const info::Credentials& GetCredentials() const;

  std::string Token;
  int AuthenticateType;
  std::shared_ptr<user::User> MyUser;
  std::variant<std::shared_ptr<utils::crypto::Certificate>, info::Credentials> Credentials;
  // Names the connection in its usage statistics (their trace id).
  libsystem::Guid SessionId;
};

}  // namespace core::zendra::api::info
