/*
 * Backs the host's document package object. Wrap builds it over a list of core documents and takes
 * the lock state, message id and draft info from the first document. Every property and action
 * then runs its body through RunMember, with its member name as error context. Actions reach the
 * server through the DocumentOperations made in Wrap, through a fresh BoxOperations, or by posting
 * a message patch. Several also send a usage event first.
 */
#include "objects/document/document_package.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/message_patch_to_post.h"
#include "objects/document/document_collection.h"
#include "objects/document/draft_info.h"
#include "objects/session/usage_event.h"
#include "objects/tasks/resolution_request_task.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;

namespace {

// Every member wraps its body here. A new member should pass its own "DocumentPackage.Name"
// context, because that string is what RunMember<CDocumentPackage> reports with a failure.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentPackage>(context, std::forward<Work>(work));
}

// The one lock mode value that counts as unlocked. Because Wrap compares against it, every other
// mode, including values without a name, reads as locked.
constexpr std::int32_t kUnlocked = 1;
// These two resolution types are written into each attachment by PostResolutions.
constexpr int kApprove = 1;
constexpr int kDisapprove = 2;

}  // namespace

CDocumentPackage::CDocumentPackage() = default;
CDocumentPackage::~CDocumentPackage() = default;

// boxContext is stored before boxOperations and operations are built, because both are built from
// object->boxContext. The parameter has been moved from by then, so building from it would hand
// them an empty pointer.
ATL::CComPtr<IDocumentPackage> CDocumentPackage::Wrap(DocumentList documents,
                                                      std::shared_ptr<core::zendra::api::BoxContext> boxContext) {
  auto [itf, object] = CreateInstance();
  object->boxContext = std::move(boxContext);
  object->boxOperations = std::make_unique<core::zendra::api::BoxOperations>(object->boxContext);
  object->documents = std::move(documents);
  object->operations = std::make_unique<core::zendra::document::DocumentOperations>(object->boxContext);
  // An empty list leaves lockMode, isLocked, messageId and draftInfo as the constructor left them.
  // Move and Delete then do nothing.
  if (!object->documents.empty()) {
    // The package state is read from the first document alone; the other documents are not
    // consulted.
    const auto& first = *object->documents.front();
    // Every lock mode but None locks, Unknown and values without a name too.
    object->lockMode = first.IsLockedPackage();
    object->isLocked = object->lockMode != kUnlocked;
    object->messageId = first.GetDocumentId().messageId;
    // Only a draft gets a draft info, built from all documents and the message's draft path URL.
    // Otherwise draftInfo stays null, and Delete takes that as the non-draft case.
    if (first.IsDraft())
      object->draftInfo = CDraftInfo::Wrap(object->documents, object->operations->GetDraftPathUrl(object->messageId));
  }
  return itf;
}

void CDocumentPackage::SendStatistic(std::string_view action) const {
  SendBoxContextEvent("DocumentPackage", action, boxContext);
}

STDMETHODIMP CDocumentPackage::get_IsLocked(BOOL* value) {
  return Run(u"DocumentPackage.IsLocked", [&] { return ReturnValue<BOOL>(ToVariantBool(isLocked), value); });
}

// New document objects over the same core documents on every read.
STDMETHODIMP CDocumentPackage::get_Documents(IValueCollection** value) {
  return Run(u"DocumentPackage.Documents", [&] {
    ATL::CComPtr<IValueCollection> collection = MakeDocumentCollection(documents, boxContext);
    return ReturnObject(collection.p, value);
  });
}

STDMETHODIMP CDocumentPackage::get_LockMode(BSTR* value) {
  // The stored integer is cast to LockMode only for naming. EnumToString decides what an unnamed
  // value gives.
  return Run(u"DocumentPackage.LockMode",
             [&] { return ReturnText(EnumToString(static_cast<LockMode>(lockMode)), value); });
}

// For a package that is not a draft, draftInfo is null, so the variant boxes a null IDispatch
// pointer.
STDMETHODIMP CDocumentPackage::get_DraftInfo(VARIANT* value) {
  return Run(u"DocumentPackage.DraftInfo", [&] {
    // The usage event is sent before the value is boxed, so it goes out on every read.
    SendStatistic("DraftInfo");
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(draftInfo.p)), value);
  });
}

STDMETHODIMP CDocumentPackage::get_MessageId(BSTR* value) {
  return Run(u"DocumentPackage.MessageId", [&] {
    SendStatistic("MessageId");
    return ReturnText(messageId, value);
  });
}

STDMETHODIMP CDocumentPackage::Move(BSTR department_id) {
  return Run(u"DocumentPackage.Move", [&] {
    // The department id is converted even for an empty package, before the emptiness test.
    const std::string departmentId = FromBstr(department_id);
    if (!documents.empty()) operations->Move(documents, departmentId);
    return S_OK;
  });
}

// The whole message: a draft is recycled, anything else deleted.
STDMETHODIMP CDocumentPackage::Delete() {
  return Run(u"DocumentPackage.Delete", [&] {
    if (!documents.empty())
      core::zendra::api::BoxOperations(boxContext).DeletePackage({messageId, std::string()}, draftInfo != nullptr);
    return S_OK;
  });
}

// Builds one patch for the message, carrying one resolution attachment per document. All
// attachments share the type and the comment, so three documents give three attachments of the
// same type and text.
void CDocumentPackage::PostResolutions(int resolutionType, BSTR comment) const {
  auto patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(messageId);
  const std::string text = FromBstr(comment);
  for (const auto& document : documents) patch->AddAttachment(document->GetDocumentId(), resolutionType, text);
  core::zendra::posting::PostMessagePatch(boxContext, patch);  // an empty patch sends nothing
}

STDMETHODIMP CDocumentPackage::Approve(BSTR comment) {
  return Run(u"DocumentPackage.Approve", [&] {
    SendStatistic("Approve");
    // Approve and Disapprove differ only in the resolution type and the event name.
    PostResolutions(kApprove, comment);
    return S_OK;
  });
}

STDMETHODIMP CDocumentPackage::Disapprove(BSTR comment) {
  return Run(u"DocumentPackage.Disapprove", [&] {
    SendStatistic("Disapprove");
    PostResolutions(kDisapprove, comment);
    return S_OK;
  });
}

STDMETHODIMP CDocumentPackage::AssignToResolutionRoute(BSTR route_id, BSTR comment) {
  return Run(u"DocumentPackage.AssignToResolutionRoute", [&] {
    // Unlike Move and Delete, these two hand the list on without testing whether it is empty.
    operations->AssignToResolutionRoute(documents, FromBstr(route_id), FromBstr(comment));
    return S_OK;
  });
}

STDMETHODIMP CDocumentPackage::RemoveFromResolutionRoute(BSTR route_id, BSTR comment) {
  return Run(u"DocumentPackage.RemoveFromResolutionRoute", [&] {
    operations->RemoveFromResolutionRoute(documents, FromBstr(route_id), FromBstr(comment));
    return S_OK;
  });
}

// The tasks that start from the whole package come with the task objects.
STDMETHODIMP CDocumentPackage::CreateResolutionRequestTask(IResolutionRequestTask** result) {
  return Run(u"DocumentPackage.CreateResolutionRequestTask", [&] {
    SendStatistic("CreateResolutionRequestTask");
    // A new task over the package's documents on each call. The package keeps no reference to it,
    // so the caller's pointer is what holds the task.
    ATL::CComPtr<IResolutionRequestTask> task = CResolutionRequestTask::Create(documents, boxContext);
    return ReturnObject(task.p, result);
  });
}
