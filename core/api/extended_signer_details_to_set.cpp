/*
 * Rejects the two title types the service keeps no details for, and fills a post message from the
 * details' own conversion.
 */
#include "core/api/extended_signer_details_to_set.h"

#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::api {

void ExtendedSignerDetailsToSet::SetDocumentTitleType(int documentTitleType) {
  if (documentTitleType == kAbsentTitle || documentTitleType == kUnknownTitle)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE);
  DocumentTitleType = documentTitleType;
}

void ExtendedSignerDetailsToSet::ToProto(Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetailsToPost& message) const {
  // Only Details is written here; the thumbprint and title type are not put into the message.
  Details->ToPostProto(message);
}

}  // namespace core::zendra::api
