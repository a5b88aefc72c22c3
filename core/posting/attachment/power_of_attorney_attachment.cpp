/*
 * Builds a power-of-attorney attachment from its content and detached signature, verifying the
 * pair before either is stored, and writes both into one signed-content message.
 */
#include "core/posting/attachment/power_of_attorney_attachment.h"

#include <utility>

#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace core::zendra::posting::attachment {

namespace {

// Runs before either part is stored, so neither is copied for the check.
std::vector<std::byte> Verified(std::vector<std::byte> content, const std::vector<std::byte>& signature) {
  // The empty check comes before the verify call, so an empty part fails with E_EMPTY_CONTENT
  // rather than with a verification error.
  if (content.empty() || signature.empty()) throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT);
  if (!utils::crypto::VerifyDetachedSignature(signature, content))
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_SIGN_VERIFICATION);
  return content;
}

}  // namespace

// The base is built first, so Verified runs while signature is still intact and the base gets its
// own copy of context. Only then are context and signature moved into the member.
PowerOfAttorneyAttachment::PowerOfAttorneyAttachment(std::shared_ptr<api::BoxContext> context,
                                                     std::vector<std::byte> content, std::vector<std::byte> signature)
    : UnsignableAttachment(context, Verified(std::move(content), signature)),
      signature(std::move(context), std::move(signature)) {}

PowerOfAttorneyAttachment::~PowerOfAttorneyAttachment() = default;

void PowerOfAttorneyAttachment::ToProto(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneySignedContent& out) const {
  FillUnsignedContent(*out.mutable_content());
  signature.FillUnsignedContent(*out.mutable_signature());
}

}  // namespace core::zendra::posting::attachment
