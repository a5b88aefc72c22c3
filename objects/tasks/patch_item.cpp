/*
 * Builds and serves the host object for one patch item. Wrap makes a document object and, from the
 * item's content variant, the matching content wrapper, then stores both next to the core item.
 * Reads of the document and the content return those stored objects, and the GetDocumentAfterPatch
 * flag is read and written straight on the core item.
 */
#include "objects/tasks/patch_item.h"

#include <utility>
#include <variant>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/document/document.h"
#include "core/posting/attachment/buyer_title_attachment.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/attachment/draft_signature_attachment.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/patch/patch_item.h"
#include "foundation/core/utils/exception/exception.h"
#include "objects/document/document_base.h"
#include "objects/outgoing/content_patch_to_send.h"
#include "objects/outgoing/draft_signature_to_send.h"
#include "objects/outgoing/receipts_to_send.h"
#include "objects/outgoing/reply_to_send.h"
#include "objects/tasks/patch_resolutions_to_send.h"

using addin::details::ReturnObject;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;

namespace {

// Reports failures through RunMember with CPatchItem's handling; callers pass the full context
// text.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CPatchItem>(context, std::forward<Work>(work));
}

// Throws the common client error with the given details. Being [[noreturn]] lets the switch cases
// below end without a return.
[[noreturn]] void CommonError(const char* details) {
  throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, details);
}

template <class I>
ATL::CComPtr<IDispatch> AsDispatch(const ATL::CComPtr<I>& object) {
  return ATL::CComPtr<IDispatch>(object.p);
}

// The host object over the item's attachment, by the item's kind.
ATL::CComPtr<IDispatch> MakeContentObject(const core::zendra::patch::PatchContent& content,
                                          const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  // Alternatives 0 to 8 each map to one wrapper over that alternative, built with the context.
  // Alternatives 9 and 10 choose a wrapper by the attachment's type number and are wrapped without
  // the context.
  switch (content.index()) {
    case 0:
      return AsDispatch(CAcceptanceToSend::Wrap(std::get<0>(content), context));
    case 1:
      return AsDispatch(CCorrectionRequestToSend::Wrap(std::get<1>(content), context));
    case 2:
      return AsDispatch(CDelayedDocumentContentPatchToSend::Wrap(std::get<2>(content), context));
    case 3:
      return AsDispatch(CDraftContentPatchToSend::Wrap(std::get<3>(content), context));
    case 4:
      return AsDispatch(CDraftSignatureToSend::Wrap(std::get<4>(content), context));
    case 5:
      return AsDispatch(CReceiptsToSend::Wrap(std::get<5>(content), context));
    case 6:
      return AsDispatch(CRecipientTitleToSend::Wrap(std::get<6>(content), context));
    case 7:
      return AsDispatch(CRejectionToSend::Wrap(std::get<7>(content), context));
    case 8:
      return AsDispatch(CRevocationRequestToSend::Wrap(std::get<8>(content), context));
    case 9: {
      const auto& resolution = std::get<9>(content);
      // Type 1 gives an approvement and type 2 a disapprovement. Any other value throws the common
      // error, which leaves Wrap uncaught.
      switch (resolution->GetResolutionType()) {
        case 1:
          return ATL::CComPtr<IDispatch>(CApprovementToSend::Wrap(resolution).p);
        case 2:
          return ATL::CComPtr<IDispatch>(CDisapprovementToSend::Wrap(resolution).p);
      }
      CommonError("Неверный тип Resolution в PatchItem");
    }
    case 10: {
      const auto& request = std::get<10>(content);
      // Type 0 gives an approvement request and type 1 a signature request. Any other value throws
      // the common error.
      switch (request->GetRequestType()) {
        case 0:
          return ATL::CComPtr<IDispatch>(CApprovementRequestToSend::Wrap(request).p);
        case 1:
          return ATL::CComPtr<IDispatch>(CSignatureRequestToSend::Wrap(request).p);
      }
      CommonError("Неверный тип ResolutionRequest в PatchItem");
    }
  }
  // Only a valueless variant gets here.
  throw std::bad_variant_access();
}

}  // namespace

CPatchItem::CPatchItem() = default;
CPatchItem::~CPatchItem() = default;

ATL::CComPtr<IPatchItem> CPatchItem::Wrap(std::shared_ptr<core::zendra::patch::PatchItem> item,
                                          std::shared_ptr<core::zendra::api::BoxContext> context) {
  // Both host objects are made before the instance, so a throw from either, such as an unknown
  // resolution type, leaves no half-filled CPatchItem.
  ATL::CComPtr<IDocumentBase> document = CDocumentBase::CreateDocumentObject(item->GetDocument(), context);
  ATL::CComPtr<IDispatch> content = MakeContentObject(item->GetContent(), context);
  auto [itf, object] = CreateInstance();
  object->document = std::move(document);
  object->content = std::move(content);
  // The item is moved in last, after its document and content have been read from it.
  object->item = std::move(item);
  return itf;
}

// Returns the stored object without Run, passing ReturnObject's result straight back.
STDMETHODIMP CPatchItem::get_Document(IDocumentBase** value) { return ReturnObject(document.p, value); }

STDMETHODIMP CPatchItem::get_PatchContent(VARIANT* value) {
  // Every read wraps the same content object made in Wrap, so the host always works on one object.
  return Run(u"PatchItem.PatchContent", [&] { return ReturnVariant(ToVariant(content), value); });
}

STDMETHODIMP CPatchItem::get_GetDocumentAfterPatch(VARIANT_BOOL* value) {
  // Read straight from the core item, with no lock taken.
  return Run(u"PatchItem.GetDocumentAfterPatch",
             [&] { return ReturnValue(ToVariantBool(item->GetDocumentAfterPatch()), value); });
}

STDMETHODIMP CPatchItem::put_GetDocumentAfterPatch(VARIANT_BOOL value) {
  return Run(u"PatchItem.GetDocumentAfterPatch", [&] {
    // Written straight on the core item, with no lock taken, unlike the package send task's
    // message.
    item->SetDocumentAfterPatch(FromVariantBool(value));
    return S_OK;
  });
}
