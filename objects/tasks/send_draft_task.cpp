/*
 * Backs the host's task that signs and sends a draft message. Create loads every document of the
 * message, refuses a message whose first document is missing or is not a draft, and gives the
 * documents to SigningTaskParts, which holds the signers, the power of attorney and the patch
 * task. SendAsync pushes the signers into the patches before starting the background send. The
 * send returns the documents of the sent patches as a collection.
 */
#include "objects/tasks/send_draft_task.h"

#include <utility>

#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/document/document_collection.h"
#include "objects/outgoing/content_patch_to_send.h"
#include "objects/outgoing/draft_signature_to_send.h"
#include "objects/session/usage_event.h"
#include "objects/tasks/signing_task_parts.h"
#include "objects/tasks/task_frame.h"

using addin::details::ReturnObject;
using addin::details::RunMember;
using DocumentList = core::zendra::api::GetDocuments::DocumentList;

CSendDraftTask::CSendDraftTask() = default;
CSendDraftTask::~CSendDraftTask() = default;

ATL::CComPtr<ISendDraftTask> CSendDraftTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context,
                                                    const std::string& messageId) {
  auto [itf, object] = CreateInstance();
  // This is the core searcher class, not the task member, and it reads the documents of the whole
  // message.
  const DocumentList documents = core::zendra::api::GetDocuments(context).GetByMessageId(messageId);
  if (documents.empty() || !documents.front()->IsDraft())
    throw core::utils::exception::Exception(addin::errors::E_ZENDRA_MESSAGE_IS_NOT_DRAFT);
  // The parts take their copy of the context before the next line moves it into the task.
  object->parts = std::make_unique<tasks::SigningTaskParts>(context, documents);
  object->context = std::move(context);
  return itf;
}

// These getters hand out the objects held in the parts without RunMember, so the host edits the
// same signer and power of attorney that SendAsync later pushes.
STDMETHODIMP CSendDraftTask::get_Signer(ISigner** value) { return ReturnObject(parts->signer.p, value); }

STDMETHODIMP CSendDraftTask::get_ExtendedSigners(IValueCollection** value) {
  return ReturnObject(parts->extendedSigners.p, value);
}

STDMETHODIMP CSendDraftTask::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return ReturnObject(parts->powerOfAttorney.p, value);
}

STDMETHODIMP CSendDraftTask::SendAsync(IAsyncResult** result) {
  return RunMember<CSendDraftTask>(u"SendDraftTask.SendAsync", [&] {
    SendBoxContextEvent("SendDraftTask", "SendAsync", context);
    // The signers are pushed into the patches before the send starts, so the patches carry what
    // the host set through the signer objects.
    parts->PushSigners<CDraftContentPatchToSend, CDraftSignatureToSend>();
    ATL::CComPtr<IAsyncResult> pending = tasks::RunAsyncMember(
        CompleteWithObject,
        [task = parts->patchTask] { return tasks::DocumentsOfSentPatches(task->Send()); },
        [context = context](const DocumentList& documents) {
          return ATL::CComPtr<IDispatch>(MakeDocumentCollection(documents, context).p);
        });
    return ReturnObject(pending.p, result);
  });
}

STDMETHODIMP CSendDraftTask::AddExtendedSigner(IExtendedSigner** result) {
  return RunMember<CSendDraftTask>(u"SendDraftTask.AddExtendedSigner", [&] {
    // The new extended signer comes from the parts, and the same object is what PushSigners later
    // reads.
    ATL::CComPtr<IExtendedSigner> signer = parts->AddExtendedSigner();
    return ReturnObject(signer.p, result);
  });
}
