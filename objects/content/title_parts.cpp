/*
 * Implements the host's views over an additional-info identifier, an amounts difference and a
 * power of attorney. Each Wrap stores the read-only flag and the shared model part and builds any
 * child views once, so the collection and official getters hand out the same objects each time.
 * Putters pass the flag to RunContentPut, while getters run under RunMember and read the model on
 * every call. Two macros generate the VARIANT amount members and the optional attorney texts.
 */
#include "objects/content/title_parts.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/common/attorney.h"
#include "core/content/old/part/amounts_diff.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/poa/signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::AdditionalInfoId;
using core::zendra::content::old::part::AmountsDiff;
using core::zendra::content::old::part::Attorney;
using core::zendra::content::old::part::StructedAdditionalInfo;

ATL::CComPtr<IAdditionalInfoId> CAdditionalInfoId::Wrap(std::shared_ptr<AdditionalInfoId> id, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->id = std::move(id);
  // The collection starts empty and gets one variant per existing structured element, in the
  // model's order; an empty model list leaves it empty.
  object->structedAdditionalInfos = CValueCollection::Create();
  // OwnObject gives the concrete collection behind the interface pointer so its Add can be called.
  CValueCollection* items = OwnObject<CValueCollection>(object->structedAdditionalInfos.p);
  for (const std::shared_ptr<StructedAdditionalInfo>& info : object->id->StructedAdditionalInfos)
    items->Add(CStructedAdditionalInfo::WrapToVariant(info, readOnly));
  return itf;
}

STDMETHODIMP CAdditionalInfoId::get_InfoFileId(BSTR* value) {
  // Read through GetInfoFileId on each call, so changes made through the model show up here.
  return RunMember<CAdditionalInfoId>(u"AdditionalInfoId.InfoFileId",
                                      [&] { return ReturnText(id->GetInfoFileId(), value); });
}

STDMETHODIMP CAdditionalInfoId::put_InfoFileId(BSTR value) {
  return RunContentPut<CAdditionalInfoId>(u"AdditionalInfoId.InfoFileId", readOnly,
                                          [&] { id->SetInfoFileId(FromBstr(value)); });
}

STDMETHODIMP CAdditionalInfoId::get_StructedAdditionalInfos(IValueCollection** value) {
  // Returns the collection built in Wrap without RunMember; ReturnObject alone deals with the out
  // pointer.
  return ReturnObject(structedAdditionalInfos.p, value);
}

// The element and its view are added before the out pointer is looked at.
STDMETHODIMP CAdditionalInfoId::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CAdditionalInfoId>(u"AdditionalInfoId.AddStructedAdditionalInfo", [&] {
    // The check runs before the model is touched, so a refused call grows neither the model's list
    // nor the view collection.
    ThrowIfReadOnly(readOnly);
    // The model creates the new element, and WrapAndAppend wraps it with the same flag and appends
    // it, keeping the collection in step with the model's list.
    ATL::CComPtr<IStructedAdditionalInfo> info =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, id->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(info.p, result);
  });
}

ATL::CComPtr<IAmountsDiff> CAmountsDiff::Wrap(std::shared_ptr<AmountsDiff> diff, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  // No child views here: every amount is read from and written to the diff on each call.
  object->diff = std::move(diff);
  return itf;
}

// Excise is plain text and skips the number-or-text handling the other amounts get.
STDMETHODIMP CAmountsDiff::put_Excise(BSTR value) {
  return RunContentPut<CAmountsDiff>(u"AmountsDiff.Excise", readOnly, [&] { diff->SetExcise(FromBstr(value)); });
}

STDMETHODIMP CAmountsDiff::get_Excise(BSTR* value) {
  return RunMember<CAmountsDiff>(u"AmountsDiff.Excise", [&] { return ReturnText(diff->GetExcise(), value); });
}

// The model's text setter parses as stod does; its number setter stores the
// double as it comes.
#define ZENDRA_AMOUNT(Name)                                                                                     \
  STDMETHODIMP CAmountsDiff::put_##Name(VARIANT value) {                                                        \
    return RunContentPut<CAmountsDiff>(u"AmountsDiff." #Name, readOnly, [&] {                                   \
      PutAmount(                                                                                                \
          value, AmountKind::NumberWithTextInput, [&](double number) { diff->Set##Name(number); },              \
          [&](const std::string& text) { diff->Set##Name(text); });                                             \
    });                                                                                                         \
  }                                                                                                             \
  STDMETHODIMP CAmountsDiff::get_##Name(VARIANT* value) {                                                       \
    return RunMember<CAmountsDiff>(u"AmountsDiff." #Name, [&] { return GetAmount(diff->Get##Name(), value); }); \
  }

// Each line yields a put that hands the VARIANT to PutAmount, which calls either the double or the
// string setter, and a get that converts the stored amount back through GetAmount.
ZENDRA_AMOUNT(TotalWithVatExcluded)
ZENDRA_AMOUNT(Vat)
ZENDRA_AMOUNT(Total)

#undef ZENDRA_AMOUNT

ATL::CComPtr<IAttorney> CAttorney::Wrap(std::shared_ptr<Attorney> attorney, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->attorney = std::move(attorney);
  // Issuer and recipient come from the model's getters once; get_Issuer and get_Recipient return
  // these same views.
  object->issuer = COfficial::Wrap(object->attorney->GetIssuer(), readOnly);
  object->recipient = COfficial::Wrap(object->attorney->GetRecipient(), readOnly);
  return itf;
}

// The whole value (date, time of day and kind) replaces the field.
STDMETHODIMP CAttorney::put_Date(DATE value) {
  return RunContentPut<CAttorney>(u"Attorney.Date", readOnly,
                                  [&] { attorney->SetDate(core::utils::DateTime(value, 2)); });
}

STDMETHODIMP CAttorney::get_Date(DATE* value) {
  // ToVariantTime turns the stored DateTime back into the OLE DATE the host expects.
  return RunMember<CAttorney>(u"Attorney.Date", [&] { return ReturnValue(ToVariantTime(attorney->Date), value); });
}

STDMETHODIMP CAttorney::get_Issuer(IOfficial** value) { return ReturnObject(issuer.p, value); }

STDMETHODIMP CAttorney::get_Recipient(IOfficial** value) { return ReturnObject(recipient.p, value); }

// An optional text: a put makes it present, an empty text too.
#define ZENDRA_ATTORNEY_TEXT(Name)                                                                                \
  STDMETHODIMP CAttorney::put_##Name(BSTR value) {                                                                \
    return RunContentPut<CAttorney>(u"Attorney." #Name, readOnly, [&] { attorney->Name = FromBstr(value); });     \
  }                                                                                                               \
  STDMETHODIMP CAttorney::get_##Name(BSTR* value) {                                                               \
    return RunMember<CAttorney>(u"Attorney." #Name, [&] { return OptionalStringToBstr(value, attorney->Name); }); \
  }

// Each line yields a put that assigns the text to the optional field and a get that reads it
// through OptionalStringToBstr.
ZENDRA_ATTORNEY_TEXT(Number)
ZENDRA_ATTORNEY_TEXT(IssuerAdditionalInfo)
ZENDRA_ATTORNEY_TEXT(IssuerOrganizationName)
ZENDRA_ATTORNEY_TEXT(RecipientAdditionalInfo)

#undef ZENDRA_ATTORNEY_TEXT
