/*
 * Implements the header accessors of the file-posting document kinds through two macros.
 * ZENDRA_NUMBERED_KIND gives a kind its Wrap plus DocumentDate and DocumentNumber.
 * ZENDRA_TOTALS_KIND adds Grounds, Total and Vat, and is expanded only for acts, proforma invoices
 * and Torg12. Each getter reads the kind's attachment through AttachmentAs<Attachment>. Each
 * setter first converts the host's value and then writes it through Store, which holds the
 * attachment's lock for the change. Contracts add ContractType and Price by hand, and
 * ContractPrice forwards to Price.
 */
#include "objects/outgoing/file_documents_to_send.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/posting/attachment/metadata_seller_attachments.h"
#include "foundation/core/utils/datetime.h"

using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::utils::DateTime;

namespace {

// Changes the attachment under its message's lock, once the host's value is
// converted, so a value that fails to convert changes nothing.
template <class Kind, class Change>
HRESULT Store(Kind& attachment, Change&& change) {
  // The guard lives until the function returns, so the lock is released only after the change has
  // run. Conversion happens in the callers, so the lock is never held while host values are
  // converted.
  auto guard = attachment.Lock();
  change(attachment);
  // Store has no failure branch of its own: every path that reaches the end returns S_OK.
  return S_OK;
}

// Text is kept as the host wrote it; a number as "%f" writes it. Anything
// else, also a VARIANT whose payload is no text, is refused with
// E_WRONG_VARIANT_TYPE before the value is touched.
template <class Kind, class SetText, class SetNumber>
HRESULT StoreAmount(Kind& attachment, const VARIANT& value, SetText&& setText, SetNumber&& setNumber) {
  // Text takes this branch whatever it holds, so for example "12,50" reaches the text setter
  // unchanged and is never parsed as a number here.
  if (HoldsString(value)) {
    // The text is converted before Store takes the lock, then moved into the setter.
    std::string text = VariantToString(value);
    return Store(attachment, [&](Kind& a) { setText(a, std::move(text)); });
  }
  // Only non-text VARIANTs get here; a double 12.5 goes to setNumber as 12.5.
  const double number = VariantToDouble(value);
  // The lambda captures number by reference, which is valid because Store calls it before
  // returning.
  return Store(attachment, [&](Kind& a) { setNumber(a, number); });
}

}  // namespace

// Wrap and the number and date of kind CX, whose members report as Name.
#define ZENDRA_NUMBERED_KIND(CX, Name)                                                                         \
  ATL::CComPtr<CX::Interface> CX::Wrap(const std::shared_ptr<Attachment>& attachment) {                        \
    auto [itf, object] = CreateInstance();                                                                     \
    object->Init(ATL::CComVariant(), attachment);                                                              \
    return itf;                                                                                                \
  }                                                                                                            \
  STDMETHODIMP CX::get_DocumentDate(DATE* value) {                                                             \
    return RunMember<CX>(u"" Name ".DocumentDate", [&] {                                                       \
      return ReturnValue<DATE>(ToVariantTime(AttachmentAs<Attachment>()->GetDocumentDate()), value);           \
    });                                                                                                        \
  }                                                                                                            \
  STDMETHODIMP CX::put_DocumentDate(DATE value) {                                                              \
    return RunMember<CX>(u"" Name ".DocumentDate", [&] {                                                       \
      const DateTime date(value, DateTime::kLocal);                                                            \
      return Store(*AttachmentAs<Attachment>(), [&](Attachment& a) { a.SetDocumentDate(date); });              \
    });                                                                                                        \
  }                                                                                                            \
  STDMETHODIMP CX::get_DocumentNumber(BSTR* value) {                                                           \
    return RunMember<CX>(u"" Name ".DocumentNumber",                                                           \
                         [&] { return ReturnText(AttachmentAs<Attachment>()->GetDocumentNumber(), value); });  \
  }                                                                                                            \
  STDMETHODIMP CX::put_DocumentNumber(BSTR value) {                                                            \
    return RunMember<CX>(u"" Name ".DocumentNumber", [&] {                                                     \
      std::string text = FromBstr(value);                                                                      \
      return Store(*AttachmentAs<Attachment>(), [&](Attachment& a) { a.SetDocumentNumber(std::move(text)); }); \
    });                                                                                                        \
  }

// Grounds, Total and Vat of kind CX.
#define ZENDRA_TOTALS_KIND(CX, Name)                                                                                \
  STDMETHODIMP CX::get_Grounds(BSTR* value) {                                                                       \
    return RunMember<CX>(u"" Name ".Grounds",                                                                       \
                         [&] { return ReturnText(AttachmentAs<Attachment>()->GetGrounds(), value); });              \
  }                                                                                                                 \
  STDMETHODIMP CX::put_Grounds(BSTR value) {                                                                        \
    return RunMember<CX>(u"" Name ".Grounds", [&] {                                                                 \
      std::string text = FromBstr(value);                                                                           \
      return Store(*AttachmentAs<Attachment>(), [&](Attachment& a) { a.SetGrounds(std::move(text)); });             \
    });                                                                                                             \
  }                                                                                                                 \
  STDMETHODIMP CX::get_Total(VARIANT* value) {                                                                      \
    return RunMember<CX>(u"" Name ".Total",                                                                         \
                         [&] { return ReturnVariant(ToVariant(AttachmentAs<Attachment>()->GetTotal()), value); });  \
  }                                                                                                                 \
  STDMETHODIMP CX::put_Total(VARIANT value) {                                                                       \
    return RunMember<CX>(u"" Name ".Total", [&] {                                                                   \
      return StoreAmount(                                                                                           \
          *AttachmentAs<Attachment>(), value, [](Attachment& a, std::string text) { a.SetTotal(std::move(text)); }, \
          [](Attachment& a, double number) { a.SetTotal(number); });                                                \
    });                                                                                                             \
  }                                                                                                                 \
  STDMETHODIMP CX::get_Vat(VARIANT* value) {                                                                        \
    return RunMember<CX>(u"" Name ".Vat",                                                                           \
                         [&] { return ReturnVariant(ToVariant(AttachmentAs<Attachment>()->GetVat()), value); });    \
  }                                                                                                                 \
  STDMETHODIMP CX::put_Vat(VARIANT value) {                                                                         \
    return RunMember<CX>(u"" Name ".Vat", [&] {                                                                     \
      return StoreAmount(                                                                                           \
          *AttachmentAs<Attachment>(), value, [](Attachment& a, std::string text) { a.SetVat(std::move(text)); },   \
          [](Attachment& a, double number) { a.SetVat(number); });                                                  \
    });                                                                                                             \
  }

// Each line expands one kind's members. The Name literal joins u"" and the member suffix into one
// UTF-16 context, for example u"ActToSend.DocumentDate". Wrap always passes an empty CComVariant
// as content. put_DocumentDate reads the host's DATE as local time, and get_DocumentDate converts
// back with ToVariantTime. Kinds given only ZENDRA_NUMBERED_KIND have just the number and date.
ZENDRA_NUMBERED_KIND(CActToSend, "ActToSend")
ZENDRA_TOTALS_KIND(CActToSend, "ActToSend")
ZENDRA_NUMBERED_KIND(CProformaInvoiceToSend, "ProformaInvoiceToSend")
ZENDRA_TOTALS_KIND(CProformaInvoiceToSend, "ProformaInvoiceToSend")
ZENDRA_NUMBERED_KIND(CTorg12ToSend, "Torg12ToSend")
ZENDRA_TOTALS_KIND(CTorg12ToSend, "Torg12ToSend")
ZENDRA_NUMBERED_KIND(CContractToSend, "ContractToSend")
ZENDRA_NUMBERED_KIND(CCertificateRegistryToSend, "CertificateRegistryToSend")
ZENDRA_NUMBERED_KIND(CNonformalizedDocumentToSend, "NonformalizedDocumentToSend")
ZENDRA_NUMBERED_KIND(CPriceListAgreementToSend, "PriceListAgreementToSend")
ZENDRA_NUMBERED_KIND(CReconciliationActToSend, "ReconciliationActToSend")
ZENDRA_NUMBERED_KIND(CServiceDetailsToSend, "ServiceDetailsToSend")

#undef ZENDRA_NUMBERED_KIND
#undef ZENDRA_TOTALS_KIND

STDMETHODIMP CContractToSend::get_ContractType(BSTR* value) {
  // There is no default here: whatever GetContractType holds is returned as text.
  return RunMember<CContractToSend>(u"ContractToSend.ContractType",
                                    [&] { return ReturnText(AttachmentAs<Attachment>()->GetContractType(), value); });
}

STDMETHODIMP CContractToSend::put_ContractType(BSTR value) {
  // Unlike the macro members, the contract members are written out by hand but follow the same
  // order: convert, then Store under the lock.
  return RunMember<CContractToSend>(u"ContractToSend.ContractType", [&] {
    std::string text = FromBstr(value);
    return Store(*AttachmentAs<Attachment>(), [&](Attachment& a) { a.SetContractType(std::move(text)); });
  });
}

// Price reads GetContractPrice, the same field that ContractPrice serves.
STDMETHODIMP CContractToSend::get_Price(BSTR* value) {
  return RunMember<CContractToSend>(u"ContractToSend.Price",
                                    [&] { return ReturnText(AttachmentAs<Attachment>()->GetContractPrice(), value); });
}

STDMETHODIMP CContractToSend::put_Price(BSTR value) {
  // Price stays text, unlike Total and Vat: a BSTR is converted as is and never treated as a
  // number.
  return RunMember<CContractToSend>(u"ContractToSend.Price", [&] {
    std::string text = FromBstr(value);
    return Store(*AttachmentAs<Attachment>(), [&](Attachment& a) { a.SetContractPrice(std::move(text)); });
  });
}

// Through the interface's own slots, so a class that replaced Price would
// serve both names.
STDMETHODIMP CContractToSend::get_ContractPrice(BSTR* value) {
  // The static_cast names the IContractToSend base explicitly, since the class also derives from
  // IDocumentToSend. Errors from this call are reported under the Price context, not a
  // ContractPrice one.
  return static_cast<IContractToSend*>(this)->get_Price(value);
}

STDMETHODIMP CContractToSend::put_ContractPrice(BSTR value) {
  // The value reaches SetContractPrice through put_Price, so it is converted and stored under the
  // same lock as Price.
  return static_cast<IContractToSend*>(this)->put_Price(value);
}
