/*
 * Copies a certificate verification reply: extraflag1 becomes the validity, extrakind3 the status
 * code, and the timestamp's ticks the time, read as UTC.
 */
#include "core/domain/certificate/verification_result.h"

#include "zendra/api/proto/certificates/certificates.pb.h"

namespace core::zendra::certificate {

// Without a timestamp, the time is a default DateTime rather than a UTC value built from zero
// ticks.
VerificationResult::VerificationResult(
    const Zendra::Api::Proto::Certificates::CertificateVerificationResponse& response)
    : valid(response.extraflag1()),
      verificationTime(response.has_verificationtimestamp()
                           ? core::utils::DateTime(static_cast<std::int64_t>(response.verificationtimestamp().ticks()),
                                                   core::utils::DateTime::kUtc)
                           : core::utils::DateTime()),
      statusCode(response.extrakind3()) {}

}  // namespace core::zendra::certificate
