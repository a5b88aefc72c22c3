/*
 * Backs the host's resolution request task with one ResolutionRequestAttachment that collects the
 * type, the target and the comment set through the accessors. Send copies those settings into a
 * new attachment per document, puts them into a fresh message patch and posts it through
 * PostMessagePatch. Every member passes its name and its work to RunMember through Run. The
 * operation id keeper made in Create is the only state that a send leaves behind.
 */
#include "objects/tasks/resolution_request_task.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/document/document.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/operation_id_keeper.h"
#include "objects/document/document_collection.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using core::zendra::posting::attachment::ResolutionRequestAttachment;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CResolutionRequestTask>(context, std::forward<Work>(work));
}

}  // namespace

CResolutionRequestTask::CResolutionRequestTask() = default;
CResolutionRequestTask::~CResolutionRequestTask() = default;

ATL::CComPtr<IResolutionRequestTask> CResolutionRequestTask::Create(
    DocumentList documents, std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  object->documents = std::move(documents);
  // The id made of two empty parts is never posted: Send builds each posted attachment from a
  // document's own id and this attachment's settings.
  object->request = std::make_unique<ResolutionRequestAttachment>(core::zendra::document::DocumentId({}, {}));
  object->operationIds = std::make_unique<core::zendra::posting::OperationIdKeeper>();
  return itf;
}

STDMETHODIMP CResolutionRequestTask::get_InitialDocumentId(BSTR* value) {
  return Run(u"ResolutionRequestTask.InitialDocumentId", [&] {
    // For example, a package of three documents gives an empty text, as does a task with none.
    const std::string id = documents.size() == 1 ? documents.front()->GetDocumentId().ToString() : std::string();
    return ReturnText(id, value);
  });
}

STDMETHODIMP CResolutionRequestTask::get_InitialDocuments(IValueCollection** value) {
  return Run(u"ResolutionRequestTask.InitialDocuments", [&] {
    // The document list never changes after Create, so the collection built on the first read
    // stays current for every later read.
    if (!initialDocuments) initialDocuments = MakeDocumentCollection(documents, context);
    return ReturnObject(initialDocuments.p, value);
  });
}

STDMETHODIMP CResolutionRequestTask::put_ResolutionRequestType(BSTR value) {
  return Run(u"ResolutionRequestTask.ResolutionRequestType", [&] {
    // A name that is not a known ResolutionRequestType throws before the setter runs, leaving the
    // stored type as it was; the attachment keeps the type as an int.
    request->SetRequestType(static_cast<int>(EnumFromStringOrThrow<ResolutionRequestType>(FromBstr(value))));
    return S_OK;
  });
}

STDMETHODIMP CResolutionRequestTask::get_ResolutionRequestType(BSTR* value) {
  return Run(u"ResolutionRequestTask.ResolutionRequestType",
             [&] { return ReturnText(EnumToString<ResolutionRequestType>(request->GetRequestType()), value); });
}

STDMETHODIMP CResolutionRequestTask::put_TargetDepartmentId(BSTR value) {
  return Run(u"ResolutionRequestTask.TargetDepartmentId", [&] {
    request->SetTargetDepartmentId(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CResolutionRequestTask::get_TargetDepartmentId(BSTR* value) {
  return Run(u"ResolutionRequestTask.TargetDepartmentId", [&] {
    // The id is returned only when the stored target kind matches, so after put_TargetUserId this
    // getter returns an empty text, and the user getter below behaves the same way.
    const bool department = request->GetTargetType() == ResolutionRequestAttachment::kTargetDepartment;
    return ReturnText(department ? request->GetTargetId() : std::string_view(), value);
  });
}

STDMETHODIMP CResolutionRequestTask::put_TargetUserId(BSTR value) {
  return Run(u"ResolutionRequestTask.TargetUserId", [&] {
    request->SetTargetUserId(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CResolutionRequestTask::get_TargetUserId(BSTR* value) {
  return Run(u"ResolutionRequestTask.TargetUserId", [&] {
    const bool user = request->GetTargetType() == ResolutionRequestAttachment::kTargetUser;
    return ReturnText(user ? request->GetTargetId() : std::string_view(), value);
  });
}

STDMETHODIMP CResolutionRequestTask::put_comment(BSTR value) {
  return Run(u"ResolutionRequestTask.Comment", [&] {
    request->SetComment(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CResolutionRequestTask::get_comment(BSTR* value) {
  return Run(u"ResolutionRequestTask.Comment", [&] { return ReturnText(request->GetComment(), value); });
}

// A new patch per send, dropped after it, so a failed post leaves the task
// as it was but for the operation id kept for its repeat.
STDMETHODIMP CResolutionRequestTask::Send() {
  return Run(u"ResolutionRequestTask.Send", [&] {
    if (documents.empty()) return S_OK;
    // Requests for every document go into a patch of the first document's message.
    auto patch =
        std::make_shared<core::zendra::posting::MessagePatchToPost>(documents.front()->GetDocumentId().messageId);
    for (const auto& document : documents)
      patch->Attachments.push_back(std::make_shared<ResolutionRequestAttachment>(document->GetDocumentId(), *request));
    // The keeper is passed by reference and outlives the patch, so a repeated send can reuse an
    // operation id that it holds.
    core::zendra::posting::PostMessagePatch(context, patch, *operationIds);
    return S_OK;
  });
}
