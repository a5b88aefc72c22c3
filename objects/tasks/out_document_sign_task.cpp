/*
 * Signs and sends outgoing documents. Create builds SigningTaskParts from the documents and
 * refuses an empty result. The signer and power-of-attorney properties return objects owned by
 * those parts, and AddExtendedSigner adds to them. Send and SendAsync first call PushSigners to
 * copy the signer data into the patches, then run the parts' patch task and hand its results to
 * DocumentsOfSentPatches.
 */
#include "objects/tasks/out_document_sign_task.h"

#include <utility>

#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/outgoing/content_patch_to_send.h"
#include "objects/outgoing/reply_to_send.h"
#include "objects/tasks/signing_task_parts.h"
#include "objects/tasks/task_frame.h"

using addin::details::ReturnObject;
using addin::details::ReturnVariant;
using addin::details::RunMember;

namespace {

[[noreturn]] void NothingToSign() {
  throw core::utils::exception::Exception(addin::errors::E_ZENDRA_OUTDOCUMENT_TASK_ATTACHMENTS);
}

}  // namespace

COutDocumentSignTask::COutDocumentSignTask() = default;
COutDocumentSignTask::~COutDocumentSignTask() = default;

ATL::CComPtr<IOutDocumentSignTask> COutDocumentSignTask::Create(
    const std::list<std::shared_ptr<core::zendra::document::Document>>& documents,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  // The instance exists before the checks; if one throws, itf goes out of scope and releases it.
  auto [itf, object] = CreateInstance();
  if (documents.empty()) NothingToSign();
  object->parts = std::make_unique<tasks::SigningTaskParts>(context, documents);
  // This second check catches documents that were given but produced no item that can be signed.
  if (object->parts->items.empty()) NothingToSign();
  object->context = std::move(context);
  return itf;
}

void COutDocumentSignTask::PushSigners() const {
  // The template arguments choose which patch types receive the signer data: content patches and
  // acceptances.
  parts->PushSigners<CDelayedDocumentContentPatchToSend, CAcceptanceToSend>();
}

STDMETHODIMP COutDocumentSignTask::get_Signer(ISigner** value) { return ReturnObject(parts->signer.p, value); }

STDMETHODIMP COutDocumentSignTask::get_Content(VARIANT* value) {
  return RunMember<COutDocumentSignTask>(u"OutDocumentSignTask.Content",
                                         [&] { return ReturnVariant(ATL::CComVariant(), value); });
}

STDMETHODIMP COutDocumentSignTask::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return ReturnObject(parts->powerOfAttorney.p, value);
}

STDMETHODIMP COutDocumentSignTask::Send() {
  return RunMember<COutDocumentSignTask>(u"OutDocumentSignTask.Send", [&] {
    PushSigners();
    // The value DocumentsOfSentPatches returns is discarded; the call is made only for its check
    // of the sent patches.
    tasks::DocumentsOfSentPatches(parts->patchTask->Send());
    return S_OK;
  });
}

STDMETHODIMP COutDocumentSignTask::SendAsync(IAsyncResult** result) {
  return RunMember<COutDocumentSignTask>(u"OutDocumentSignTask.SendAsync", [&] {
    // Signers are pushed on the host's thread before the worker starts, so the worker sends
    // patches that are already filled.
    PushSigners();
    ATL::CComPtr<IAsyncResult> pending = tasks::RunAsyncMember(
        CompleteWithBool,
        [task = parts->patchTask] {
          tasks::DocumentsOfSentPatches(task->Send());
          return true;
        },
        [](bool sent) { return sent; });
    return ReturnObject(pending.p, result);
  });
}

STDMETHODIMP COutDocumentSignTask::AddEncryptCertificate(ICertificateInfo*) { return S_OK; }

STDMETHODIMP COutDocumentSignTask::AddExtendedSigner(IExtendedSigner** result) {
  // RunMember receives this label as written.
  return RunMember<COutDocumentSignTask>(u"OutDocumentsignTask.AddExtendedSigner", [&] {
    ATL::CComPtr<IExtendedSigner> signer = parts->AddExtendedSigner();
    return ReturnObject(signer.p, result);
  });
}
