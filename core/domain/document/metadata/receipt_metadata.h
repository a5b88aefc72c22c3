/*
 * Declares a document's receipt records: a common base holding the receipt status, and sender,
 * recipient, confirmation and amendment-request records that add a confirmation, a time or flag
 * bits. Each record has a default constructor and one for each of the two message shapes it is
 * read from.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Documents {
// Only declared here, so that users of these records need not include the generated message
// headers.
class SenderReceiptMetadata;
class RecipientReceiptMetadata;
class ConfirmationMetadata;
class AmendmentRequestMetadata;
}  // namespace Zendra::Api::Proto::Documents
namespace Zendra::Api::Proto::Docflow {
class ReceiptDocflowV3;
class ConfirmationDocflow;
class AmendmentRequestDocflow;
}  // namespace Zendra::Api::Proto::Docflow

namespace core::zendra::document::metadata {

// Receipt status: 0 GeneralReceiptStatusUnknown, 1 GeneralReceiptStatusNotAcceptable,
// 2 HaveToCreateReceipt, 3 WaitingForReceipt, 4 Finished. Default-made
// records hold status 1 and no other data.
class ReceiptableMeta {
 public:
  explicit ReceiptableMeta(std::int32_t status = 1) : ReceiptStatus(status) {}
  virtual ~ReceiptableMeta() = default;

  std::int32_t GetReceiptStatus() const { return ReceiptStatus; }
  // Whether a receipt still has to be made (status 2).
  bool NeedsReceipt() const { return ReceiptStatus == 2; }
  // Gives the same answer as NeedsReceipt, under a second name.
  bool IsReceiptNeeded() const { return NeedsReceipt(); }

  std::int32_t ReceiptStatus;
};

class SenderReceiptMetadata : public ReceiptableMeta {
 public:
  SenderReceiptMetadata() = default;
  explicit SenderReceiptMetadata(const Zendra::Api::Proto::Documents::SenderReceiptMetadata& proto);
  explicit SenderReceiptMetadata(const Zendra::Api::Proto::Docflow::ReceiptDocflowV3& docflow);
};

class ConfirmationMetadata : public ReceiptableMeta {
 public:
  ConfirmationMetadata() = default;
  explicit ConfirmationMetadata(const Zendra::Api::Proto::Documents::ConfirmationMetadata& proto);
  explicit ConfirmationMetadata(const Zendra::Api::Proto::Docflow::ConfirmationDocflow& docflow);

  const core::utils::DateTime& GetDateTime() const { return DateTime; }

  // Default-made in a default record; the message constructors read it from ticks as UTC.
  core::utils::DateTime DateTime;
};

class RecipientReceiptMetadata : public ReceiptableMeta {
 public:
  // Even a default record holds a confirmation, so GetConfirmation needs no null check on a new
  // record.
  RecipientReceiptMetadata() : Confirmation(std::make_shared<ConfirmationMetadata>()) {}
  explicit RecipientReceiptMetadata(const Zendra::Api::Proto::Documents::RecipientReceiptMetadata& proto);
  explicit RecipientReceiptMetadata(const Zendra::Api::Proto::Docflow::ReceiptDocflowV3& docflow);

  const std::shared_ptr<ConfirmationMetadata>& GetConfirmation() const { return Confirmation; }

  std::shared_ptr<ConfirmationMetadata> Confirmation;
};

class AmendmentRequestMetadata : public ReceiptableMeta {
 public:
  AmendmentRequestMetadata() = default;
  explicit AmendmentRequestMetadata(const Zendra::Api::Proto::Documents::AmendmentRequestMetadata& proto);
  explicit AmendmentRequestMetadata(const Zendra::Api::Proto::Docflow::AmendmentRequestDocflow& docflow);

  // Flag bits: 1 amendment requested, 2 revised, 4 corrected; e.g. flags 6 give revised and
  // corrected but not requested.
  bool IsAmendmentRequested() const { return (AmendmentFlags & 1) != 0; }
  bool IsRevised() const { return (AmendmentFlags & 2) != 0; }
  bool IsCorrected() const { return (AmendmentFlags & 4) != 0; }

  // Zero, so no bit is set in a default record.
  std::int32_t AmendmentFlags = 0;
};

}  // namespace core::zendra::document::metadata
