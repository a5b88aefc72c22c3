/*
 * Reads an ExtendedSigner message into the two reference texts and the details, and writes it back
 * in one of two exclusive forms. A non-empty box id or thumbprint selects the reference form;
 * otherwise only the details are written.
 */
#include "core/content/common/extended_signer.h"

#include <utility>

#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::common {

void ExtendedSigner::FromProto(const Zendra::Api::Proto::Invoicing::Signers::ExtendedSigner& message,
                               ExtendedSigner& signer) {
  if (message.has_boxid()) signer.SetBoxId(message.boxid());
  if (message.has_certificatethumbprint()) signer.SetCertificateThumbprint(message.certificatethumbprint());
  if (message.has_signerdetails()) signer.SignerDetails = ExtendedSignerDetails::FromProto(message.signerdetails());
}

void ExtendedSigner::ToProto(Zendra::Api::Proto::Invoicing::Signers::ExtendedSigner& message) const {
  // Example: after SetBoxId("") and nothing else, both texts are empty, so the details form is
  // used even though kBoxId is set.
  if (!BoxId.empty() || !CertificateThumbprint.empty()) {
    if (presence & kBoxId) message.set_boxid(BoxId);
    if (presence & kCertificateThumbprint) message.set_certificatethumbprint(CertificateThumbprint);
    return;
  }
  // Filled aside so that a rejected enum value leaves no half-made details.
  Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetails details;
  // A rejected enum value leaves the shown message without details.
  SignerDetails->ToProto(details);
  *message.mutable_signerdetails() = std::move(details);
}

}  // namespace core::zendra::content::common
