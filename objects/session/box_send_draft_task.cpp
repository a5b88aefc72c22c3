// The box's factory of the task that signs and sends a stored draft.

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "objects/session/box.h"
#include "objects/tasks/send_draft_task.h"

STDMETHODIMP CBox::CreateSendDraftTask(BSTR MessageId, ISendDraftTask** result) {
  return addin::details::RunMember<CBox>(u"Box.CreateSendDraftTask", [&] {
    SendUsageEvent("CreateSendDraftTask");
    ATL::CComPtr<ISendDraftTask> task = CSendDraftTask::Create(context, FromBstr(MessageId));
    return addin::details::ReturnObject(task.p, result);
  });
}
