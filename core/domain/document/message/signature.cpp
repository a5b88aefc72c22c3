/*
 * Copies the signer certificate, signing time and time-stamp time out of parsed signature details;
 * the base event gets node type Unknown.
 */
#include "core/domain/document/message/signature.h"

#include "crypto/signature_info.h"

namespace core::zendra::document::message {

Signature::Signature(const core::utils::crypto::SignatureInfo& details,
                     const std::shared_ptr<zendra::message::Entity>& entity)
    : DocumentEvent(entity, EntityNodeType::Unknown),
      certificate(details.signerCertificate),
      signingTime(details.signingTime),
      timeStampTime(details.timeStampTime) {}

}  // namespace core::zendra::document::message
