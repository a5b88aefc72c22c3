/*
 * Numbers the kinds of timeline entity that the host lists. The explicit values 0 to 21 matter
 * because the host names them from the resolution kinds' table.
 */
#pragma once

#include <cstdint>

namespace core::zendra::document::message {

// How an entity of a tree shows in the host's lists.
enum class EntityNodeType : std::int32_t {
  // Zero is also the value of a value-initialized EntityNodeType.
  Unknown = 0,
  SignatureRequest = 1,
  ApprovementSignatureRequest = 2,
  SignatureApprove = 3,
  SignatureDisapprove = 4,
  SignatureRequestDisapprove = 5,
  ApprovementSignature = 6,
  ResolutionRequest = 7,
  ResolutionApprove = 8,
  ResolutionDisapprove = 9,
  RevocationRequest = 10,
  RevocationAgreementRequest = 11,
  RevocationSignatureRequest = 12,
  RevocationApprovementSignatureRequest = 13,
  RevocationApprove = 14,
  RevocationDisapprove = 15,
  RevocationAgreementApprove = 16,
  RevocationAgreementDisapprove = 17,
  InvoiceCorrectionRequest = 18,
  Custom = 19,
  ExternalStatus = 20,
  ApprovementRequest = 21,
};

}  // namespace core::zendra::document::message
