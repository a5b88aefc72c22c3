/*
 * Implements the host views of four shared title parts: another issuer, a payment document, a
 * shipper and a key/value pair of structured additional information. Each view keeps a readOnly
 * flag and a shared_ptr to its model record, both set by its static Wrap. Puts pass that flag to
 * RunContentPut, while gets read the record directly. The payment document and the key/value pair
 * also offer WrapToVariant and WrapAndAppend, so an owner can keep them in a value collection. The
 * shipper builds its organization view once in Wrap.
 */
#include "objects/content/common_parts.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/common/additional_info.h"
#include "core/content/common/employee.h"
#include "core/content/common/payment_document.h"
#include "core/content/old/part/shipper.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/content_conventions.h"
#include "objects/content/organization_details.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::OtherIssuer;
using core::zendra::content::old::part::PaymentDocument;
using core::zendra::content::old::part::Shipper;
using core::zendra::content::old::part::StructedAdditionalInfo;

// Stores only the flag and the shared record. The nested FullName is reached through the record on
// each call rather than kept.
ATL::CComPtr<IOtherIssuer> COtherIssuer::Wrap(std::shared_ptr<OtherIssuer> issuer, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->issuer = std::move(issuer);
  return itf;
}

// `Field` is the optional text, reached from the object's members.
#define ZENDRA_ISSUER_TEXT(Name, Field)                                                                        \
  STDMETHODIMP COtherIssuer::get_##Name(BSTR* value) {                                                         \
    return RunMember<COtherIssuer>(u"OtherIssuer." #Name, [&] { return OptionalStringToBstr(value, Field); }); \
  }                                                                                                            \
  STDMETHODIMP COtherIssuer::put_##Name(BSTR value) {                                                          \
    return RunContentPut<COtherIssuer>(u"OtherIssuer." #Name, readOnly, [&] { Field = FromBstr(value); });     \
  }

// Each line makes a get/put pair over an optional text. OptionalStringToBstr takes the out pointer
// first, the reverse of ReturnText. The last three go one level deeper, through issuer->FullName.
ZENDRA_ISSUER_TEXT(EmployeePosition, issuer->EmployeePosition)
ZENDRA_ISSUER_TEXT(EmployeeInfo, issuer->EmployeeInfo)
ZENDRA_ISSUER_TEXT(OrganizationName, issuer->OrganizationName)
ZENDRA_ISSUER_TEXT(OrganizationBase, issuer->OrganizationBase)
ZENDRA_ISSUER_TEXT(EmployeeBase, issuer->EmployeeBase)
ZENDRA_ISSUER_TEXT(Surname, issuer->FullName->Surname)
ZENDRA_ISSUER_TEXT(FirstName, issuer->FullName->FirstName)
ZENDRA_ISSUER_TEXT(Patronymic, issuer->FullName->Patronymic)

#undef ZENDRA_ISSUER_TEXT

ATL::CComPtr<IPaymentDocument> CPaymentDocument::Wrap(std::shared_ptr<PaymentDocument> document, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->document = std::move(document);
  return itf;
}

// Builds the view with Wrap and hands it to MakeDispatchVariant, so the result can be stored
// directly as a collection element.
ATL::CComVariant CPaymentDocument::WrapToVariant(std::shared_ptr<PaymentDocument> document, bool readOnly) {
  return MakeDispatchVariant(Wrap(std::move(document), readOnly));
}

ATL::CComPtr<IPaymentDocument> CPaymentDocument::WrapAndAppend(IValueCollection* collection,
                                                               std::shared_ptr<PaymentDocument> document,
                                                               bool readOnly) {
  // Wrap runs first, and the caller receives whatever AppendToCollection returns for the new view.
  return AppendToCollection(collection, Wrap(std::move(document), readOnly));
}

STDMETHODIMP CPaymentDocument::put_Number(BSTR value) {
  return RunContentPut<CPaymentDocument>(u"PaymentDocument.Number", readOnly,
                                         [&] { document->Number = FromBstr(value); });
}

STDMETHODIMP CPaymentDocument::get_Number(BSTR* value) {
  return RunMember<CPaymentDocument>(u"PaymentDocument.Number", [&] { return ReturnText(document->Number, value); });
}

// The DATE becomes a core::utils::DateTime with the same second argument the seller title's dates
// use. ToVariantTime converts it back on read.
STDMETHODIMP CPaymentDocument::put_Date(DATE value) {
  return RunContentPut<CPaymentDocument>(u"PaymentDocument.Date", readOnly,
                                         [&] { document->Date = core::utils::DateTime(value, 2); });
}

STDMETHODIMP CPaymentDocument::get_Date(DATE* value) {
  return RunMember<CPaymentDocument>(u"PaymentDocument.Date",
                                     [&] { return ReturnValue(ToVariantTime(document->Date), value); });
}

ATL::CComPtr<IShipper> CShipper::Wrap(std::shared_ptr<Shipper> shipper, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->shipper = std::move(shipper);
  // Built from object->shipper because the parameter is empty after the move. The organization
  // view gets the same readOnly flag.
  object->organizationInfo = CExtendedOrganizationInfo::Wrap(object->shipper->GetOrganizationInfo(), readOnly);
  return itf;
}

STDMETHODIMP CShipper::get_SameAsSeller(VARIANT_BOOL* value) {
  // Reads through the shipper's accessor and converts the bool with ToVariantBool.
  return RunMember<CShipper>(u"Shipper.SameAsSeller",
                             [&] { return ReturnValue(ToVariantBool(shipper->GetSameAsSeller()), value); });
}

STDMETHODIMP CShipper::put_SameAsSeller(VARIANT_BOOL value) {
  // FromVariantBool turns the host's VARIANT_BOOL into the bool that SetSameAsSeller takes.
  return RunContentPut<CShipper>(u"Shipper.SameAsSeller", readOnly,
                                 [&] { shipper->SetSameAsSeller(FromVariantBool(value)); });
}

STDMETHODIMP CShipper::get_OrganizationInfo(IExtendedOrganizationInfo** value) {
  // Returns the view kept since Wrap, without RunMember.
  return ReturnObject(organizationInfo.p, value);
}

ATL::CComPtr<IStructedAdditionalInfo> CStructedAdditionalInfo::Wrap(std::shared_ptr<StructedAdditionalInfo> info,
                                                                    bool readOnly) {
  // The same pattern as the other Wraps: the flag and the shared record, with no child views.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  return itf;
}

ATL::CComVariant CStructedAdditionalInfo::WrapToVariant(std::shared_ptr<StructedAdditionalInfo> info, bool readOnly) {
  return MakeDispatchVariant(Wrap(std::move(info), readOnly));
}

ATL::CComPtr<IStructedAdditionalInfo> CStructedAdditionalInfo::WrapAndAppend(
    IValueCollection* collection, std::shared_ptr<StructedAdditionalInfo> info, bool readOnly) {
  return AppendToCollection(collection, Wrap(std::move(info), readOnly));
}

// Key and Value are plain texts. A put replaces the text, and a get returns it as stored.
STDMETHODIMP CStructedAdditionalInfo::put_Key(BSTR value) {
  return RunContentPut<CStructedAdditionalInfo>(u"StructedAdditionalInfo.Key", readOnly,
                                                [&] { info->Key = FromBstr(value); });
}

STDMETHODIMP CStructedAdditionalInfo::get_Key(BSTR* value) {
  return RunMember<CStructedAdditionalInfo>(u"StructedAdditionalInfo.Key",
                                            [&] { return ReturnText(info->Key, value); });
}

STDMETHODIMP CStructedAdditionalInfo::put_Value(BSTR value) {
  return RunContentPut<CStructedAdditionalInfo>(u"StructedAdditionalInfo.Value", readOnly,
                                                [&] { info->Value = FromBstr(value); });
}

STDMETHODIMP CStructedAdditionalInfo::get_Value(BSTR* value) {
  return RunMember<CStructedAdditionalInfo>(u"StructedAdditionalInfo.Value",
                                            [&] { return ReturnText(info->Value, value); });
}
