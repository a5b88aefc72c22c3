// The box's factory of counteragent invitations.

#include <string>

#include "addin/details/member_result.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/session/box.h"
#include "objects/tasks/acquire_counteragent_task.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// A null path is the empty text: an invitation without a document.
STDMETHODIMP CBox::CreateAcquireCounteragentTask(BSTR path, IAcquireCounteragentTask** result) {
  return RunMember<CBox>(u"Box.CreateAcquireCounteragentTask", [&] {
    core::utils::fs::CheckPathLength(path);
    const std::u16string file(path == nullptr ? u"" : platform::as_u16(path), SysStringLen(path));
    ATL::CComPtr<IAcquireCounteragentTask> task = CAcquireCounteragentTask::Create(file, context);
    return ReturnObject(task.p, result);
  });
}
