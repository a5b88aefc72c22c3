// The reply tasks of one document, and its revocation request in one call.
// The document forms first check the sender's signature of an inbound
// document (a certificate session only), and make no task when it fails.

#include <list>
#include <memory>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/document/document.h"
#include "core/posting/document/document_context.h"
#include "foundation/core/utils/exception/exception.h"
#include "objects/document/document_base.h"
#include "objects/document/document_lookups.h"
#include "objects/tasks/reply_send_task.h"

using addin::details::ReturnObject;
using addin::utils::DocumentList;
using addin::utils::ReplyType;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

// The signature results are posted by the check itself, also when one fails.
void VerifySenderSignatures(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                            const DocumentList& documents) {
  core::zendra::document::DocumentContext documentContext(context);
  if (!documentContext.VerifySenderSignatures(documents.front()->GetDocumentId().messageId, documents).empty())
    throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_SIGN_VERIFICATION);
}

ReplyType TypeOf(const std::string& text) { return static_cast<ReplyType>(ReplyTypeFromString(text)); }

}  // namespace

STDMETHODIMP CDocumentBase::CreateReplySendTask(BSTR Type, IReplySendTask** result) {
  return Run(u"DocumentBase.CreateReplySendTask", [&] {
    SendStatistic("CreateReplySendTask");
    const DocumentList documents{Document()};
    VerifySenderSignatures(boxContext, documents);
    ATL::CComPtr<IReplySendTask> task = CReplySendTask::Create(boxContext, TypeOf(FromBstr(Type)), documents);
    return ReturnObject(task.p, result);
  });
}

STDMETHODIMP CDocumentBase::CreateReplySendTask2(BSTR Type, IReplySendTask2** result) {
  return Run(u"DocumentBase.CreateReplySendTask2", [&] {
    const std::string text = FromBstr(Type);
    const DocumentList documents{Document()};
    SendCreateReplySendTask2Event("DocumentBase", boxContext, text, documents);
    VerifySenderSignatures(boxContext, documents);
    ATL::CComPtr<IReplySendTask2> task = CReplySendTask2::Create(boxContext, TypeOf(text), documents);
    return ReturnObject(task.p, result);
  });
}

STDMETHODIMP CDocumentBase::SendRevocationRequest(BSTR comment) {
  return Run(u"DocumentBase.SendRevocationRequest", [&] {
    SendStatistic("SendRevocationRequest");
    // A document that admits no revocation request fails here.
    ATL::CComPtr<IReplySendTask2> task = CReplySendTask2::Create(boxContext, ReplyType::RevocationRequest, Document());
    ATL::CComPtr<IValueCollection> items;
    HRESULT hr = task->get_ContentItems(&items);
    if (FAILED(hr)) return hr;
    ATL::CComVariant first;
    items->GetItem(0, &first);
    // The collection holds package content items; the request's content is
    // the content of the first one's reply.
    ATL::CComQIPtr<IPackageContentItem> item(VariantToDispatch(first));
    ATL::CComVariant content;
    if (item) item->get_Content(&content);
    ATL::CComQIPtr<IRevocationRequestContent> request(content.vt == VT_DISPATCH ? content.pdispVal : nullptr);
    if (!request) throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
    hr = request->put_comment(comment);
    if (FAILED(hr)) return hr;
    return task->Send();
  });
}
