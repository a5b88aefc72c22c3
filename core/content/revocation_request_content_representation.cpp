/*
 * Builds the content of a revocation offer with a fresh signer, then copies it into a
 * RevocationRequestInfo protobuf message, leaving out any part that is empty.
 */
#include "core/content/revocation_request_content_representation.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::representation {

std::unique_ptr<RevocationRequestContentRepresentation> RevocationRequestContentRepresentation::Create() {
  return std::make_unique<RevocationRequestContentRepresentation>();
}

RevocationRequestContentRepresentation::RevocationRequestContentRepresentation()
    : Signer(std::make_shared<common::Signer>()) {}

// A skipped part leaves its message field untouched, so a comment or signer already in the message
// survives; Signer must be non-null, as the constructor makes it.
void RevocationRequestContentRepresentation::ToProto(Zendra::Api::Proto::Invoicing::RevocationRequestInfo& message) const {
  if (!Comment.empty()) message.set_comment(Comment);
  if (!Signer->IsEmpty()) Signer->ToProto(*message.mutable_signer());
}

}  // namespace core::zendra::content::representation
