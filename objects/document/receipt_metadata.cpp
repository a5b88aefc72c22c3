/*
 * Exposes four core receipt records to COM hosts as read-only objects. Each class is made by its
 * static Wrap, which creates the COM instance and stores the shared record. The ReceiptStatus,
 * flag and date getters read that record on each call through RunMember, under a name such as
 * "ConfirmationMetadata.ReceiptStatus". The recipient receipt also wraps its confirmation once, in
 * Wrap, and hands out that same object afterwards. Two file-local templates hold the status and
 * boolean getters the classes share.
 */
#include "objects/document/receipt_metadata.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/names/document_status_names.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::document::metadata::ReceiptableMeta;

namespace {

// The receipt status of any of the four records by name; a code outside the
// table reads as the empty text.
template <class CX>
HRESULT ReceiptStatusName(const char16_t* context, const ReceiptableMeta& record, BSTR* value) {
  // Any of the four record types is taken as a ReceiptableMeta, so one body serves every
  // ReceiptStatus getter. The integer code is cast to GeneralReceiptStatus before it is named.
  return RunMember<CX>(context, [&] {
    return ReturnText(EnumToString(static_cast<GeneralReceiptStatus>(record.GetReceiptStatus())), value);
  });
}

// Boolean getters pass the record's flag through ToVariantBool and hand it back as a BOOL under
// the member's name.
template <class CX>
HRESULT Flag(const char16_t* context, bool flag, BOOL* value) {
  return RunMember<CX>(context, [&] { return ReturnValue<BOOL>(ToVariantBool(flag), value); });
}

}  // namespace

// The getters dereference record without a check, so Wrap needs a non-null record.
ATL::CComPtr<IAmendmentRequestMetadata> CAmendmentRequestMetadata::Wrap(
    std::shared_ptr<core::zendra::document::metadata::AmendmentRequestMetadata> record) {
  auto [itf, object] = CreateInstance();
  object->record = std::move(record);
  return itf;
}

STDMETHODIMP CAmendmentRequestMetadata::get_ReceiptStatus(BSTR* value) {
  return ReceiptStatusName<CAmendmentRequestMetadata>(u"AmendmentRequestMetadata.ReceiptStatus", *record, value);
}

STDMETHODIMP CAmendmentRequestMetadata::get_AmendmentRequested(BOOL* value) {
  return Flag<CAmendmentRequestMetadata>(u"AmendmentRequestMetadata.AmendmentRequested",
                                         record->IsAmendmentRequested(), value);
}

STDMETHODIMP CAmendmentRequestMetadata::get_Revised(BOOL* value) {
  return Flag<CAmendmentRequestMetadata>(u"AmendmentRequestMetadata.Revised", record->IsRevised(), value);
}

STDMETHODIMP CAmendmentRequestMetadata::get_Corrected(BOOL* value) {
  return Flag<CAmendmentRequestMetadata>(u"AmendmentRequestMetadata.Corrected", record->IsCorrected(), value);
}

ATL::CComPtr<IConfirmationMetadata> CConfirmationMetadata::Wrap(
    std::shared_ptr<core::zendra::document::metadata::ConfirmationMetadata> record) {
  auto [itf, object] = CreateInstance();
  object->record = std::move(record);
  return itf;
}

STDMETHODIMP CConfirmationMetadata::get_ReceiptStatus(BSTR* value) {
  return ReceiptStatusName<CConfirmationMetadata>(u"ConfirmationMetadata.ReceiptStatus", *record, value);
}

// A DATE, not a tick count, whatever the name says.
STDMETHODIMP CConfirmationMetadata::get_DateTimeTicks(DATE* value) {
  return RunMember<CConfirmationMetadata>(u"ConfirmationMetadata.DateTimeTicks", [&] {
    // The record's date is moved to local time before it becomes a DATE; the template's timestamp
    // is not.
    return ReturnValue(ToVariantTime(record->GetDateTime().ToLocalTime()), value);
  });
}

ATL::CComPtr<IRecipientReceiptMetadata> CRecipientReceiptMetadata::Wrap(
    std::shared_ptr<core::zendra::document::metadata::RecipientReceiptMetadata> record) {
  auto [itf, object] = CreateInstance();
  // The confirmation is read from record before record is moved below, because after the move the
  // parameter is empty. The wrapper is built once and shared by every later call.
  object->confirmation = CConfirmationMetadata::Wrap(record->GetConfirmation());
  object->record = std::move(record);
  return itf;
}

STDMETHODIMP CRecipientReceiptMetadata::get_ReceiptStatus(BSTR* value) {
  return ReceiptStatusName<CRecipientReceiptMetadata>(u"RecipientReceiptMetadata.ReceiptStatus", *record, value);
}

STDMETHODIMP CRecipientReceiptMetadata::get_ConfirmationMetadata(IConfirmationMetadata** value) {
  // Hands out the object made in Wrap, the same one on every call, without going through
  // RunMember.
  return ReturnObject(confirmation.p, value);
}

ATL::CComPtr<ISenderReceiptMetadata> CSenderReceiptMetadata::Wrap(
    std::shared_ptr<core::zendra::document::metadata::SenderReceiptMetadata> record) {
  auto [itf, object] = CreateInstance();
  object->record = std::move(record);
  return itf;
}

STDMETHODIMP CSenderReceiptMetadata::get_ReceiptStatus(BSTR* value) {
  return ReceiptStatusName<CSenderReceiptMetadata>(u"SenderReceiptMetadata.ReceiptStatus", *record, value);
}
