/*
 * Implements the four reply content objects as views over shared representations. Each Wrap
 * creates an instance and stores the representation, plus the box context where the class has one;
 * acceptance content stores nothing. Type getters return fixed names. Comment members and signer
 * getters go through three local helpers that run inside RunMember under a member name such as
 * CorrectionRequestContent.Comment. Comments are read and written straight in the representation,
 * and each signer read wraps the representation's Signer anew.
 */
#include "objects/content/reply_contents.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/common/signer.h"
#include "core/content/revocation_request_content_representation.h"
#include "core/posting/reply_representations.h"
#include "objects/poa/signer.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnText;
using addin::details::RunMember;

namespace {

// Takes the comment by const reference to the representation's own field, so a read always shows
// the latest put.
template <class CX>
HRESULT GetComment(const char16_t* context, const std::string& comment, BSTR* value) {
  return RunMember<CX>(context, [&] { return ReturnText(comment, value); });
}

// The comment arrives by non-const reference to the representation's field, so the assignment
// below changes the representation itself; no read-only flag is consulted.
template <class CX>
HRESULT PutComment(const char16_t* context, std::string& comment, BSTR value) {
  return RunMember<CX>(context, [&] {
    // FromBstr turns the host's BSTR into the std::string the representation stores, replacing the
    // whole text.
    comment = FromBstr(value);
    return S_OK;
  });
}

// A writable view over the reply's signer, after the usage event of
// `category` when there is one. A null out pointer gets E_POINTER after both.
template <class CX>
HRESULT GetSigner(const char16_t* context, const char* category,
                  const std::shared_ptr<core::zendra::api::BoxContext>& box,
                  const std::shared_ptr<core::zendra::content::common::Signer>& signer, ISigner** value) {
  return RunMember<CX>(context, [&] {
    // The event carries the category, the member name Signer and the box context; a null category
    // skips it.
    if (category != nullptr) SendBoxContextEvent(category, "Signer", box);
    // The false argument makes the view writable; if the out pointer check below fails, CComPtr
    // releases this fresh view on return.
    ATL::CComPtr<ISigner> object = CSigner::Wrap(signer, false);
    if (value == nullptr) return E_POINTER;
    *value = object.Detach();
    return S_OK;
  });
}

}  // namespace

// No representation backs an acceptance, so only the interface half of CreateInstance's pair is
// kept.
ATL::CComPtr<IAcceptanceContent> CAcceptanceContent::Wrap() { return CreateInstance().first; }

STDMETHODIMP CAcceptanceContent::get_Type(BSTR* value) {
  return RunMember<CAcceptanceContent>(u"AcceptanceContent.Type",
                                       [&] { return ReturnText("DocumentSignature", value); });
}

ATL::CComPtr<ICorrectionRequestContent> CCorrectionRequestContent::Wrap(
    const std::shared_ptr<Representation>& representation, std::shared_ptr<core::zendra::api::BoxContext> context) {
  // CreateInstance yields the interface and the concrete object; the fields are set through the
  // object, and the returned interface keeps it alive.
  auto [itf, object] = CreateInstance();
  object->representation = representation;
  // The context is taken by value and moved in, which avoids a second reference count change.
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP CCorrectionRequestContent::get_Type(BSTR* value) {
  return RunMember<CCorrectionRequestContent>(u"CorrectionRequestContent.Type",
                                              [&] { return ReturnText("InvoiceCorrectionRequest", value); });
}

STDMETHODIMP CCorrectionRequestContent::get_comment(BSTR* value) {
  return GetComment<CCorrectionRequestContent>(u"CorrectionRequestContent.Comment", representation->Comment, value);
}

STDMETHODIMP CCorrectionRequestContent::put_comment(BSTR value) {
  return PutComment<CCorrectionRequestContent>(u"CorrectionRequestContent.Comment", representation->Comment, value);
}

STDMETHODIMP CCorrectionRequestContent::get_Signer(ISigner** value) {
  // Events from this signer are filed under CorrectionRequestContent with this object's box
  // context.
  return GetSigner<CCorrectionRequestContent>(u"CorrectionRequestContent.Signer", "CorrectionRequestContent", context,
                                              representation->Signer, value);
}

ATL::CComPtr<IFormalizedRejectionContent> CFormalizedRejectionContent::Wrap(
    const std::shared_ptr<Representation>& representation, std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->representation = representation;
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP CFormalizedRejectionContent::get_Type(BSTR* value) {
  return RunMember<CFormalizedRejectionContent>(u"FormalizedRejectionContent.Type",
                                                [&] { return ReturnText("XmlSignatureRejection", value); });
}

STDMETHODIMP CFormalizedRejectionContent::get_comment(BSTR* value) {
  return GetComment<CFormalizedRejectionContent>(u"FormalizedRejectionContent.Comment", representation->Comment, value);
}

STDMETHODIMP CFormalizedRejectionContent::put_comment(BSTR value) {
  return PutComment<CFormalizedRejectionContent>(u"FormalizedRejectionContent.Comment", representation->Comment, value);
}

STDMETHODIMP CFormalizedRejectionContent::get_Signer(ISigner** value) {
  return GetSigner<CFormalizedRejectionContent>(u"FormalizedRejectionContent.Signer", "FormalizedRejectionContent",
                                                context, representation->Signer, value);
}

ATL::CComPtr<IRevocationRequestContent> CRevocationRequestContent::Wrap(
    const std::shared_ptr<Representation>& representation) {
  auto [itf, object] = CreateInstance();
  object->representation = representation;
  return itf;
}

STDMETHODIMP CRevocationRequestContent::get_Type(BSTR* value) {
  return RunMember<CRevocationRequestContent>(u"RevocationRequestContent.Type",
                                              [&] { return ReturnText("RevocationRequest", value); });
}

STDMETHODIMP CRevocationRequestContent::get_comment(BSTR* value) {
  return GetComment<CRevocationRequestContent>(u"RevocationRequestContent.Comment", representation->Comment, value);
}

STDMETHODIMP CRevocationRequestContent::put_comment(BSTR value) {
  return PutComment<CRevocationRequestContent>(u"RevocationRequestContent.Comment", representation->Comment, value);
}

STDMETHODIMP CRevocationRequestContent::get_Signer(ISigner** value) {
  // Null category and box context, so GetSigner sends no usage event before wrapping.
  return GetSigner<CRevocationRequestContent>(u"RevocationRequestContent.Signer", nullptr, nullptr,
                                              representation->Signer, value);
}
