// The tasks that start from one document: the resolution request over this
// document alone, and the change of its custom data.

#include <utility>

#include "addin/details/member_result.h"
#include "objects/document/document_base.h"
#include "objects/tasks/custom_data_patch_task.h"
#include "objects/tasks/resolution_request_task.h"

using addin::details::ReturnObject;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

}  // namespace

STDMETHODIMP CDocumentBase::CreateResolutionRequestTask(IResolutionRequestTask** result) {
  return Run(u"DocumentBase.CreateResolutionRequestTask", [&] {
    SendStatistic("CreateResolutionRequestTask");
    ATL::CComPtr<IResolutionRequestTask> task = CResolutionRequestTask::Create({Document()}, boxContext);
    return ReturnObject(task.p, result);
  });
}

STDMETHODIMP CDocumentBase::CreateCustomDataPatchTask(ICustomDataPatchTask** result) {
  return Run(u"DocumentBase.CreateCustomDataPatchTask", [&] {
    ATL::CComPtr<ICustomDataPatchTask> task = CCustomDataPatchTask::Create(Document(), boxContext);
    return ReturnObject(task.p, result);
  });
}
