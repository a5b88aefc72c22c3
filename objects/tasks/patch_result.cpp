/*
 * Wraps one core patch result for the host. Wrap builds the patch object and the document
 * collection once, so every read of Patch and Documents hands back those same objects, while Error
 * asks the core result for its text on each call.
 */
#include "objects/tasks/patch_result.h"

#include <utility>

#include "addin/details/member_result.h"
#include "core/posting/patch/patch_to_send.h"
#include "objects/document/document_collection.h"
#include "objects/tasks/patch_to_send.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;

CPatchResult::CPatchResult() = default;
CPatchResult::~CPatchResult() = default;

ATL::CComPtr<IPatchResult> CPatchResult::Wrap(std::shared_ptr<core::zendra::patch::PatchResult> result,
                                              std::shared_ptr<core::zendra::api::BoxContext> context) {
  // The core result is moved into the object last, because the two lines before it still read its
  // documents and patch through it.
  auto [itf, object] = CreateInstance();
  object->documents = MakeDocumentCollection(result->GetDocuments(), context);
  object->patch = CPatchToSend::Wrap(result->GetPatch(), context);
  object->result = std::move(result);
  return itf;
}

// Hands out the cached object as is, with no RunMember wrapper.
STDMETHODIMP CPatchResult::get_Patch(IPatchToSend** value) { return ReturnObject(patch.p, value); }

STDMETHODIMP CPatchResult::get_Documents(IValueCollection** value) { return ReturnObject(documents.p, value); }

STDMETHODIMP CPatchResult::get_Error(BSTR* value) {
  return addin::details::RunMember<CPatchResult>(u"PatchResult.Error",
                                                 [&] { return ReturnText(result->GetError(), value); });
}
