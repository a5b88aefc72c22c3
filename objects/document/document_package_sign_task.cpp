// The task that makes the sender's signatures of the package's documents.

#include "addin/details/member_result.h"
#include "objects/document/document_package.h"
#include "objects/tasks/out_document_sign_task.h"

STDMETHODIMP CDocumentPackage::CreateOutDocumentSignTask(IOutDocumentSignTask** result) {
  return addin::details::RunMember<CDocumentPackage>(u"DocumentPackage.CreateOutDocumentSignTask", [&] {
    SendStatistic("CreateOutDocumentSignTask");
    ATL::CComPtr<IOutDocumentSignTask> task = COutDocumentSignTask::Create(documents, boxContext);
    return addin::details::ReturnObject(task.p, result);
  });
}
