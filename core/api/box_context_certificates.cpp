// The user's certificates put to work on the service.

#include <memory>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/certificate/verification_result.h"
#include "core/domain/certificate/verified_certificate.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/certificates/certificates.pb.h"

namespace core::zendra::api {

// Sends the certificate's raw bytes to the service under this box's id and pairs the caller's own
// certificate object with the parsed verdict. A null pointer throws E_ZENDRA_CLIENT_CERT_EMPTY
// before any request is built.
std::shared_ptr<certificate::VerifiedCertificate> BoxContext::VerifyCertificate(
    const std::shared_ptr<utils::crypto::Certificate>& certificate) {
  if (!certificate) throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
  Zendra::Api::Proto::Certificates::CertificateVerificationRequest request;
  const auto der = certificate->GetRawData();
  request.set_certificatedata(der.data(), der.size());
  // The verdict is built only from a reply that ParseReply has turned into a
  // CertificateVerificationResponse.
  const auto reply = ParseReply<Zendra::Api::Proto::Certificates::CertificateVerificationResponse>(
      api->VerifyCertificate(std::move(request), GetBox()->GetBoxId()));
  // The certificate passed in, not one rebuilt from the reply, is what the result holds.
  return std::make_shared<certificate::VerifiedCertificate>(certificate, certificate::VerificationResult(reply));
}

}  // namespace core::zendra::api
