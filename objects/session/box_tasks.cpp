// The box's task factories.

#include "addin/details/member_result.h"
#include "objects/session/box.h"
#include "objects/tasks/data_task.h"
#include "objects/tasks/package_send_task.h"
#include "objects/tasks/package_send_task2.h"
#include "objects/tasks/search_document_task.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// Each factory here makes a new task over the same box context on every call. This one sends no
// usage event.
STDMETHODIMP CBox::CreateDataTask(IDataTask** result) {
  return RunMember<CBox>(u"Box.CreateDataTask", [&] {
    ATL::CComPtr<IDataTask> task = CDataTask::Create(context);
    return ReturnObject(task.p, result);
  });
}

// The usage event is sent before the task is created, so it is recorded even when Create throws.
STDMETHODIMP CBox::GetDocumentsTask(ISearchDocumentTask** result) {
  return RunMember<CBox>(u"Box.GetDocumentsTask", [&] {
    SendUsageEvent("GetDocumentsTask");
    ATL::CComPtr<ISearchDocumentTask> task = CSearchDocumentTask::Create(context);
    return ReturnObject(task.p, result);
  });
}

// This factory and CreatePackageSendTask2 follow the same steps and differ only in the task class,
// its interface and the event name.
STDMETHODIMP CBox::CreatePackageSendTask(IPackageSendTask** result) {
  return RunMember<CBox>(u"Box.CreatePackageSendTask", [&] {
    SendUsageEvent("CreatePackageSendTask");
    ATL::CComPtr<IPackageSendTask> task = CPackageSendTask::Create(context);
    return ReturnObject(task.p, result);
  });
}

// Sends its own event name, so the two package tasks are counted separately.
STDMETHODIMP CBox::CreatePackageSendTask2(IPackageSendTask2** result) {
  return RunMember<CBox>(u"Box.CreatePackageSendTask2", [&] {
    SendUsageEvent("CreatePackageSendTask2");
    ATL::CComPtr<IPackageSendTask2> task = CPackageSendTask2::Create(context);
    return ReturnObject(task.p, result);
  });
}
