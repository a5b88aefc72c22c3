/*
 * Implements the reply objects the host fills before a patch posts them. Each kind's Wrap builds
 * the power-of-attorney view over the attachment's own model. Where the attachment has a
 * representation, it also builds a content object, then hands the attachment, that object and a
 * reset callback to CReplyToSend::Init. Loads from a file or from base64 text both end in
 * SetContent, which acts only on binary attachments: it stores the bytes, releases the content
 * object and resets the representation. The explicit instantiations at the end bind each kind
 * class to its interface and attachment type.
 */
#include "objects/outgoing/reply_to_send.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "core/posting/attachment/buyer_title_attachment.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/content/reply_contents.h"
#include "objects/outgoing/content_objects.h"
#include "objects/poa/power_of_attorney_to_attach.h"

using addin::details::ReturnObject;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::posting::attachment::BinaryAttachment;
using core::zendra::posting::attachment::CorrectionRequestAttachment;
using core::zendra::posting::attachment::RevocationRequestAttachment;
using core::zendra::posting::attachment::SignatureAttachment;
using core::zendra::posting::attachment::SignatureRejectionAttachment;
using core::zendra::posting::attachment::UniversalBuyerTitleAttachment;

namespace {

// Every shared IReplyToSend member runs through here with CReplyToSend as the class, so all kinds
// report alike; the context names the member, for example u"ReplyToSend.Content".
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return RunMember<CReplyToSend>(context, std::forward<Work>(work));
}

template <class I>
ATL::CComPtr<IDispatch> AsDispatch(const ATL::CComPtr<I>& object) {
  // The raw-pointer constructor adds a reference of its own, so the source pointer keeps its
  // reference, and every ContentOf overload returns one type.
  return ATL::CComPtr<IDispatch>(object.p);
}

// The content object of a kind over its attachment; none when the
// attachment has no representation to show.
ATL::CComPtr<IDispatch> ContentOf(const SignatureAttachment&, const std::shared_ptr<core::zendra::api::BoxContext>&) {
  // An acceptance has no representation to test: it gets a freshly wrapped acceptance content
  // object every time.
  return AsDispatch(CAcceptanceContent::Wrap());
}

ATL::CComPtr<IDispatch> ContentOf(const CorrectionRequestAttachment& attachment,
                                  const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  const auto& representation = attachment.GetRepresentation();
  // Without a representation there is no form to edit, so no content object is made and the host
  // can only load bytes.
  if (!representation) return nullptr;
  return AsDispatch(CCorrectionRequestContent::Wrap(representation, context));
}

ATL::CComPtr<IDispatch> ContentOf(const SignatureRejectionAttachment& attachment,
                                  const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  const auto& representation = attachment.GetRepresentation();
  if (!representation) return nullptr;
  return AsDispatch(CFormalizedRejectionContent::Wrap(representation, context));
}

ATL::CComPtr<IDispatch> ContentOf(const RevocationRequestAttachment& attachment,
                                  const std::shared_ptr<core::zendra::api::BoxContext>&) {
  const auto& representation = attachment.GetRepresentation();
  if (!representation) return nullptr;
  // Unlike the correction and rejection contents, the revocation content is wrapped without the
  // box context.
  return AsDispatch(CRevocationRequestContent::Wrap(representation));
}

ATL::CComPtr<IDispatch> ContentOf(const UniversalBuyerTitleAttachment& attachment,
                                  const std::shared_ptr<core::zendra::api::BoxContext>&) {
  const auto& representation = attachment.GetRepresentation();
  if (!representation) return nullptr;
  // Buyer titles go through the generic wrapper by class name.
  const ATL::CComVariant content = objects::outgoing::WrapContent("CDynamicContent", representation);
  // The CComPtr adds its own reference to pdispVal, so the object outlives the variant, which
  // releases its reference when the function returns.
  return ATL::CComPtr<IDispatch>(content.pdispVal);
}

}  // namespace

CReplyToSend::~CReplyToSend() {
  content.Release();
  attachment.reset();
}

HRESULT CReplyToSend::ReportError(std::exception_ptr error, const std::u16string& context) {
  return addin::details::errors::HandleException(std::move(error), IID_IReplyToSend, context);
}

void CReplyToSend::Init(std::shared_ptr<core::zendra::posting::attachment::PatchAttachment> replyAttachment,
                        IDispatch* contentObject, std::function<void()> dropRepresentation) {
  attachment = std::move(replyAttachment);
  content = contentObject;
  resetRepresentation = std::move(dropRepresentation);
}

STDMETHODIMP CReplyToSend::get_Content(VARIANT* value) {
  return Run(u"ReplyToSend.Content", [&] { return ReturnVariant(ToVariant(content), value); });
}

STDMETHODIMP CReplyToSend::LoadContentFromFile(BSTR path) {
  return Run(u"ReplyToSend.LoadContentFromFile", [&] {
    // The length check runs before the path is converted or read, so an overlong path fails as
    // this member without touching the file.
    core::utils::fs::CheckPathLength(path);
    // Up to the first NUL, as the host's text ends there.
    const std::u16string name = path == nullptr ? std::u16string() : std::u16string(platform::as_u16(path));
    // The file is read whole before SetContent runs; if the read throws, the content and the
    // content object stay as they were.
    SetContent(core::utils::fs::File(name).Read());
    return S_OK;
  });
}

STDMETHODIMP CReplyToSend::LoadContentFromBase64(BSTR text) {
  return Run(u"ReplyToSend.LoadContentFromBase64", [&] {
    const std::string encoded = FromBstr(text);
    // If decoding throws, SetContent never runs and the reply keeps its previous content.
    SetContent(core::utils::string::FromBase64(encoded.data(), encoded.size()));
    return S_OK;
  });
}

void CReplyToSend::SetContent(std::vector<std::byte> bytes) {
  auto* binary = dynamic_cast<BinaryAttachment*>(attachment.get());
  // Only BinaryAttachment takes loaded bytes; for any other attachment the load still returns S_OK
  // and changes nothing, content object included.
  if (binary == nullptr) return;
  binary->SetContent(std::move(bytes));
  // A content object the host still holds keeps its representation, but
  // nothing set through it reaches the reply any more.
  content.Release();
  // The test guards against an empty std::function, whose call would throw std::bad_function_call.
  if (resetRepresentation) resetRepresentation();
}

template <class CX, class IX, class A>
ATL::CComPtr<IX> CReplyToSendKind<CX, IX, A>::Wrap(std::shared_ptr<A> attachment,
                                                   std::shared_ptr<core::zendra::api::BoxContext> context) {
  // Both the power-of-attorney view and the content object are made before the instance, so a
  // throw from either leaves no half-built object behind.
  ATL::CComPtr<IPowerOfAttorneyToAttach> powerOfAttorney =
      CPowerOfAttorneyToAttach::Wrap(context, attachment->GetPowerOfAttorneyToAttach());
  ATL::CComPtr<IDispatch> content = ContentOf(*attachment, context);
  auto [itf, object] = CX::CreateInstance();
  A* raw = attachment.get();  // lives as long as the object, which holds it
  // Init stores the attachment as PatchAttachment; the lambda keeps the kind's type A, so it calls
  // A's Reset.
  object->Init(std::move(attachment), content, [raw] { raw->Reset(); });
  object->powerOfAttorney = std::move(powerOfAttorney);
  return itf;
}

template <class CX, class IX, class A>
STDMETHODIMP CReplyToSendKind<CX, IX, A>::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  // The object made by Wrap, or for an acceptance whatever SetPowerOfAttorneyToAttach stored
  // later; no RunMember, as nothing here can throw.
  return ReturnObject(powerOfAttorney.p, value);
}

void CAcceptanceToSend::SetPowerOfAttorneyToAttach(const ATL::CComPtr<IPowerOfAttorneyToAttach>& object) {
  if (auto* own = OwnObject<CPowerOfAttorneyToAttach>(object.p))
    std::static_pointer_cast<SignatureAttachment>(GetAttachment())->SetPowerOfAttorneyToAttach(own->GetModel());
  powerOfAttorney = object;
}

STDMETHODIMP CRecipientTitleToSend::get_NeedReceipt(VARIANT_BOOL* value) {
  return RunMember<CRecipientTitleToSend>(u"RecipientTitleToSend.NeedReceipt", [&] {
    // Read from the attachment on each call, so it shows whatever put_NeedReceipt last set.
    const auto title = std::static_pointer_cast<UniversalBuyerTitleAttachment>(GetAttachment());
    return addin::details::ReturnValue(ToVariantBool(title->NeedReceipt()), value);
  });
}

STDMETHODIMP CRecipientTitleToSend::put_NeedReceipt(VARIANT_BOOL value) {
  return RunMember<CRecipientTitleToSend>(u"RecipientTitleToSend.NeedReceipt", [&] {
    const auto title = std::static_pointer_cast<UniversalBuyerTitleAttachment>(GetAttachment());
    title->SetNeedReceipt(FromVariantBool(value));
    return S_OK;
  });
}

// Wrap and get_PowerOfAttorneyToAttach are defined only in this file, so each kind used elsewhere
// must be listed here or linking fails.
template class CReplyToSendKind<CAcceptanceToSend, IAcceptanceToSend, SignatureAttachment>;
template class CReplyToSendKind<CCorrectionRequestToSend, ICorrectionRequestToSend, CorrectionRequestAttachment>;
template class CReplyToSendKind<CRecipientTitleToSend, IRecipientTitleToSend, UniversalBuyerTitleAttachment>;
template class CReplyToSendKind<CRejectionToSend, IRejectionToSend, SignatureRejectionAttachment>;
template class CReplyToSendKind<CRevocationRequestToSend, IRevocationRequestToSend, RevocationRequestAttachment>;
