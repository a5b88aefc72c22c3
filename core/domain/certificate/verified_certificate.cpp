/*
 * Pairs a certificate with a verdict, given either value by value or as a VerificationResult. The
 * second constructor delegates to the first.
 */
#include "core/domain/certificate/verified_certificate.h"

#include <utility>

namespace core::zendra::certificate {

// The certificate pointer is taken by value and moved into the member; the flag, date and code are
// copied.
VerifiedCertificate::VerifiedCertificate(std::shared_ptr<core::utils::crypto::Certificate> certificate,
                                         bool resultFlag, core::utils::DateTime verificationDate,
                                         std::int32_t resultCode)
    : Certificate(std::move(certificate)),
      ResultFlag(resultFlag),
      VerificationDate(verificationDate),
      ResultCode(resultCode) {}

// The shared pointer is moved through the delegation, so its use count is not raised; the
// verdict's three values are read through the result's getters.
VerifiedCertificate::VerifiedCertificate(std::shared_ptr<core::utils::crypto::Certificate> certificate,
                                         const VerificationResult& result)
    : VerifiedCertificate(std::move(certificate), result.IsValid(), result.GetVerificationTime(),
                          result.GetStatusCode()) {}

}  // namespace core::zendra::certificate
