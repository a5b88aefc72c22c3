/*
 * Builds the signed-in record from the unsigned one, setting the sign-in kind and its credential
 * together, and reads that credential back.
 */
#include "core/api/info/authorized_context_info.h"

namespace core::zendra::api::info {

AuthorizedContextInfo::AuthorizedContextInfo(const UnauthorizedContextInfo& info, std::string token,
                                             info::Credentials credentials)
    : UnauthorizedContextInfo(info),
      Token(std::move(token)),
      AuthenticateType(kLogin),
      Credentials(std::in_place_index<1>, std::move(credentials)),
      SessionId(libsystem::Guid::generate()) {}

AuthorizedContextInfo::AuthorizedContextInfo(const UnauthorizedContextInfo& info, std::string token,
                                             std::shared_ptr<utils::crypto::Certificate> certificate)
    : UnauthorizedContextInfo(info),
      Token(std::move(token)),
      AuthenticateType(kCertificate),
      Credentials(std::in_place_index<0>, std::move(certificate)),
      SessionId(libsystem::Guid::generate()) {}

const std::shared_ptr<utils::crypto::Certificate>& AuthorizedContextInfo::GetCertificate() const {
  // A function-local static, so the returned reference stays valid after the call, and every
  // caller without a certificate gets this same object.
  static const std::shared_ptr<utils::crypto::Certificate> none;
  // Both the kind and the variant's held index are checked, since either is public and may be
  // changed alone; a mismatch gives the empty result.
  if (AuthenticateType == kCertificate && Credentials.index() == 0) return std::get<0>(Credentials);
  return none;
}

const info::Credentials& AuthorizedContextInfo::GetCredentials() const {
  static const info::Credentials none;
  if (AuthenticateType == kLogin && Credentials.index() == 1) return std::get<1>(Credentials);
  return none;
}

}  // namespace core::zendra::api::info
