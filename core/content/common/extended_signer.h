#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/content/common/extended_signer_details.h"

namespace Zendra::Api::Proto::Invoicing::Signers {
class ExtendedSigner;
}

namespace core::zendra::content::common {

// One signer of a newer title: either a reference to the details the service
// keeps for a box and a certificate, or explicit details.
class ExtendedSigner {
 public:
  static constexpr std::uint32_t kBoxId = 1;
  static constexpr std::uint32_t kCertificateThumbprint = 2;

  const std::string& GetBoxId() const { return BoxId; }
  const std::string& GetCertificateThumbprint() const { return CertificateThumbprint; }
  void SetBoxId(std::string text) {
    BoxId = std::move(text);
    presence |= kBoxId;
  }
  void SetCertificateThumbprint(std::string text) {
    CertificateThumbprint = std::move(text);
    presence |= kCertificateThumbprint;
  }
  const std::shared_ptr<ExtendedSignerDetails>& GetSignerDetails() const { return SignerDetails; }

  // The box id and thumbprint the message has; its details replace ours.
  static void FromProto(const Zendra::Api::Proto::Invoicing::Signers::ExtendedSigner& message, ExtendedSigner& signer);
  // By reference when either text is non-empty (each of the two whose bit is
  // set, an empty one included, and no details); otherwise only the details.
  void ToProto(Zendra::Api::Proto::Invoicing::Signers::ExtendedSigner& message) const;

  std::uint32_t presence = 0;
  std::string BoxId;
  std::string CertificateThumbprint;
  std::shared_ptr<ExtendedSignerDetails> SignerDetails = std::make_shared<ExtendedSignerDetails>();
};

}  // namespace core::zendra::content::common
