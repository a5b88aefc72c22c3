/*
 * Builds each receipt record from either of two message shapes: the document's own metadata
 * message or the docflow message. Both give the receipt status; a confirmation also gets its time,
 * read as UTC ticks, and an amendment request gets its flag bits.
 */
#include "core/domain/document/metadata/receipt_metadata.h"

#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::document::metadata {

using core::utils::DateTime;

SenderReceiptMetadata::SenderReceiptMetadata(const Zendra::Api::Proto::Documents::SenderReceiptMetadata& proto)
    : ReceiptableMeta(proto.receiptstatus()) {}

SenderReceiptMetadata::SenderReceiptMetadata(const Zendra::Api::Proto::Docflow::ReceiptDocflowV3& docflow)
    : ReceiptableMeta(docflow.status()) {}

ConfirmationMetadata::ConfirmationMetadata(const Zendra::Api::Proto::Documents::ConfirmationMetadata& proto)
    : ReceiptableMeta(proto.receiptstatus()),
      DateTime(static_cast<std::int64_t>(proto.datetimeticks()), DateTime::kUtc) {}

// A confirmation docflow keeps its status inside its receipt part and its time in a separate
// confirmed-at field.
ConfirmationMetadata::ConfirmationMetadata(const Zendra::Api::Proto::Docflow::ConfirmationDocflow& docflow)
    : ReceiptableMeta(docflow.receipt().status()),
      DateTime(static_cast<std::int64_t>(docflow.confirmedat().ticks()), DateTime::kUtc) {}

// Builds a confirmation from the nested message even when that message is unset, so the record's
// Confirmation is never null.
RecipientReceiptMetadata::RecipientReceiptMetadata(const Zendra::Api::Proto::Documents::RecipientReceiptMetadata& proto)
    : ReceiptableMeta(proto.receiptstatus()),
      Confirmation(std::make_shared<ConfirmationMetadata>(proto.confirmationmetadata())) {}

RecipientReceiptMetadata::RecipientReceiptMetadata(const Zendra::Api::Proto::Docflow::ReceiptDocflowV3& docflow)
    : ReceiptableMeta(docflow.status()),
      Confirmation(docflow.has_confirmation() ? std::make_shared<ConfirmationMetadata>(docflow.confirmation())
                                              : std::make_shared<ConfirmationMetadata>()) {}

AmendmentRequestMetadata::AmendmentRequestMetadata(const Zendra::Api::Proto::Documents::AmendmentRequestMetadata& proto)
    : ReceiptableMeta(proto.receiptstatus()), AmendmentFlags(proto.amendmentflags()) {}

AmendmentRequestMetadata::AmendmentRequestMetadata(const Zendra::Api::Proto::Docflow::AmendmentRequestDocflow& docflow)
    : ReceiptableMeta(docflow.receipt().status()), AmendmentFlags(docflow.amendmentflags()) {}

}  // namespace core::zendra::document::metadata
