#pragma once

#include <cstdint>
#include <memory>

#include "core/domain/certificate/verification_result.h"
#include "foundation/core/utils/datetime.h"

namespace core::utils::crypto {
class Certificate;
}

namespace core::zendra::certificate {

// A certificate and the service's verdict on it, made once per verification
// and never changed.
class VerifiedCertificate {
 public:
  VerifiedCertificate(std::shared_ptr<core::utils::crypto::Certificate> certificate, bool resultFlag,
                      core::utils::DateTime verificationDate, std::int32_t resultCode);
  // The verdict as read from the service's reply.
  VerifiedCertificate(std::shared_ptr<core::utils::crypto::Certificate> certificate, const VerificationResult& result);

  const std::shared_ptr<core::utils::crypto::Certificate>& GetCertificate() const { return Certificate; }
  bool GetResultFlag() const { return ResultFlag; }
  // 0001-01-01 when the service gave no time.
  const core::utils::DateTime& GetVerificationDate() const { return VerificationDate; }
  std::int32_t GetResultCode() const { return ResultCode; }

 private:
  std::shared_ptr<core::utils::crypto::Certificate> Certificate;
  bool ResultFlag;
  core::utils::DateTime VerificationDate;
  std::int32_t ResultCode;
};

}  // namespace core::zendra::certificate
