#pragma once

#include <memory>

#include "core/domain/document/message/document_event.h"
#include "foundation/core/utils/datetime.h"

namespace core::utils::crypto {
class Certificate;
class SignatureInfo;
}  // namespace core::utils::crypto

namespace core::zendra::document::message {

// A signature entity with what parsing its CMS signature gave: the signer's
// certificate, the signing time and the time-stamp time. Node type 0.
class Signature : public DocumentEvent {
 public:
  Signature(const core::utils::crypto::SignatureInfo& details, const std::shared_ptr<zendra::message::Entity>& entity);

  // The signing time and the time-stamp time in local time.
  core::utils::DateTime GetSignDate() const { return signingTime.ToLocalTime(); }
  core::utils::DateTime GetAuthenticityDate() const { return timeStampTime.ToLocalTime(); }
  const std::shared_ptr<core::utils::crypto::Certificate>& GetCertificate() const { return certificate; }

 private:
  std::shared_ptr<core::utils::crypto::Certificate> certificate;
  core::utils::DateTime signingTime;
  core::utils::DateTime timeStampTime;
};

}  // namespace core::zendra::document::message
