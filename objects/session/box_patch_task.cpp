// The box's patch task factory.

#include "addin/details/member_result.h"
#include "objects/session/box.h"
#include "objects/tasks/patch_task.h"

// Each call makes a new patch task over the box's context; unlike most task factories here, it
// sends no usage event first.
STDMETHODIMP CBox::CreatePatchTask(IPatchTask** result) {
  return addin::details::RunMember<CBox>(u"Box.CreatePatchTask", [&] {
    ATL::CComPtr<IPatchTask> task = CPatchTask::Create(context);
    // The new task goes to the host through `result`; the local CComPtr releases its own reference
    // when the lambda returns.
    return addin::details::ReturnObject(task.p, result);
  });
}
