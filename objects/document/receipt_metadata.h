/*
 * Declares the four COM classes over a document's receipt records, each deriving from ComClassBase
 * with its own interface. A class is made only through its static Wrap, which takes shared
 * ownership of the core record. The recipient receipt class also keeps the confirmation wrapper it
 * builds from its record, so both refer to the same confirmation.
 */
#pragma once

// The receipt metadata records of a document: the amendment request, the
// confirmation, and the recipient's and the sender's receipts. Each object
// only reads its record, which is shared with the document.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::document::metadata {
// Forward declarations are enough because the header holds these types only through shared_ptr.
class AmendmentRequestMetadata;
class ConfirmationMetadata;
class RecipientReceiptMetadata;
class SenderReceiptMetadata;
}  // namespace core::zendra::document::metadata

class CAmendmentRequestMetadata : public ComClassBase<CAmendmentRequestMetadata, IAmendmentRequestMetadata> {
 public:
  static ATL::CComPtr<IAmendmentRequestMetadata> Wrap(
      std::shared_ptr<core::zendra::document::metadata::AmendmentRequestMetadata> record);

  STDMETHOD(get_ReceiptStatus)(BSTR* value) override;
  STDMETHOD(get_AmendmentRequested)(BOOL* value) override;
  STDMETHOD(get_Revised)(BOOL* value) override;
  STDMETHOD(get_Corrected)(BOOL* value) override;

 private:
  // Held by shared_ptr, so the record lives as long as this object even if the document drops it.
  std::shared_ptr<core::zendra::document::metadata::AmendmentRequestMetadata> record;
};

class CConfirmationMetadata : public ComClassBase<CConfirmationMetadata, IConfirmationMetadata> {
 public:
  static ATL::CComPtr<IConfirmationMetadata> Wrap(
      std::shared_ptr<core::zendra::document::metadata::ConfirmationMetadata> record);

  STDMETHOD(get_ReceiptStatus)(BSTR* value) override;
  STDMETHOD(get_DateTimeTicks)(DATE* value) override;

 private:
  std::shared_ptr<core::zendra::document::metadata::ConfirmationMetadata> record;
};

class CRecipientReceiptMetadata : public ComClassBase<CRecipientReceiptMetadata, IRecipientReceiptMetadata> {
 public:
  static ATL::CComPtr<IRecipientReceiptMetadata> Wrap(
      std::shared_ptr<core::zendra::document::metadata::RecipientReceiptMetadata> record);

  STDMETHOD(get_ReceiptStatus)(BSTR* value) override;
  STDMETHOD(get_ConfirmationMetadata)(IConfirmationMetadata** value) override;

 private:
  std::shared_ptr<core::zendra::document::metadata::RecipientReceiptMetadata> record;
  // Set in Wrap from the record's confirmation; get_ConfirmationMetadata returns it as it is.
  ATL::CComPtr<IConfirmationMetadata> confirmation;
};

// Only the receipt status is exposed for the sender's receipt.
class CSenderReceiptMetadata : public ComClassBase<CSenderReceiptMetadata, ISenderReceiptMetadata> {
 public:
  static ATL::CComPtr<ISenderReceiptMetadata> Wrap(
      std::shared_ptr<core::zendra::document::metadata::SenderReceiptMetadata> record);

  STDMETHOD(get_ReceiptStatus)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::document::metadata::SenderReceiptMetadata> record;
};
