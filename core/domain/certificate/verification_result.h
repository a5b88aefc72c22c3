#pragma once

#include <cstdint>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Certificates {
class CertificateVerificationResponse;
}

namespace core::zendra::certificate {

// The service's verdict on a certificate: whether it is valid, when it was
// checked (0001-01-01 when the reply gives no time) and the status code.
class VerificationResult {
 public:
  explicit VerificationResult(const Zendra::Api::Proto::Certificates::CertificateVerificationResponse& response);

  bool IsValid() const { return valid; }
  const core::utils::DateTime& GetVerificationTime() const { return verificationTime; }
  std::int32_t GetStatusCode() const { return statusCode; }

 private:
  bool valid;
  core::utils::DateTime verificationTime;
  std::int32_t statusCode;
};

}  // namespace core::zendra::certificate
