// The task that makes the sender's signature of this document.

#include "addin/details/member_result.h"
#include "objects/document/document_base.h"
#include "objects/tasks/out_document_sign_task.h"

// A new task on every call, given a list holding only this document. The statistic is sent before
// the task is made, so calls that then fail are counted too.
STDMETHODIMP CDocumentBase::CreateOutDocumentSignTask(IOutDocumentSignTask** result) {
  return addin::details::RunMember<CDocumentBase>(u"DocumentBase.CreateOutDocumentSignTask", [&] {
    SendStatistic("CreateOutDocumentSignTask");
    ATL::CComPtr<IOutDocumentSignTask> task = COutDocumentSignTask::Create({Document()}, boxContext);
    return addin::details::ReturnObject(task.p, result);
  });
}
