/*
 * Builds an invitation for a counteragent and sends it. Create reads the optional file into a new
 * invitation record before the COM object exists, then stores it with the box context and an empty
 * power-of-attorney record. The property getters and setters read and write that invitation, and
 * the power-of-attorney view edits the shared record. Send posts synchronously and returns the
 * counteragent's organization id as text. SendAsync starts the same posting with a completion and
 * returns a pending result at once.
 */
#include "objects/tasks/acquire_counteragent_task.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/friendship_request_attachment.h"
#include "core/posting/counteragent_acquisition.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/fs/file.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/tasks/task_frame.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::posting::attachment::FriendshipRequestAttachment;

namespace {

// Forwards the lambda unchanged to RunMember with this class fixed, so the members need not repeat
// the class name.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CAcquireCounteragentTask>(context, std::forward<Work>(work));
}

}  // namespace

// Defined here, where the attachment and power-of-attorney types are complete, since the
// unique_ptr member needs a complete type to be destroyed.
CAcquireCounteragentTask::CAcquireCounteragentTask() = default;
CAcquireCounteragentTask::~CAcquireCounteragentTask() = default;

ATL::CComPtr<IAcquireCounteragentTask> CAcquireCounteragentTask::Create(
    const std::u16string& path, std::shared_ptr<core::zendra::api::BoxContext> context) {
  // The file is read before the object exists, so a failure leaves nothing.
  auto invitation = path.empty()
                        ? std::make_unique<FriendshipRequestAttachment>(context)
                        : std::make_unique<FriendshipRequestAttachment>(context, core::utils::fs::File(path));
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  object->invitation = std::move(invitation);
  // Every task starts with its own empty power-of-attorney record, which Send and SendAsync pass
  // along and the view from get_PowerOfAttorneyToAttach edits.
  object->powerOfAttorneyToAttach = std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>();
  return itf;
}

STDMETHODIMP CAcquireCounteragentTask::get_CounteragentBoxId(BSTR* value) {
  return Run(u"AcquireCounteragentTask.CounteragentBoxId", [&] {
    // Checked here because the BSTR is written directly rather than through ReturnText; a null
    // result is then reported as E_OUTOFMEMORY.
    if (value == nullptr) return E_POINTER;
    *value = BoxIdToBstr(invitation->counteragentBoxId, false);
    return *value == nullptr ? E_OUTOFMEMORY : S_OK;
  });
}

STDMETHODIMP CAcquireCounteragentTask::put_CounteragentBoxId(BSTR value) {
  return Run(u"AcquireCounteragentTask.CounteragentBoxId", [&] {
    invitation->SetCounteragentBoxId(core::zendra::id::BoxId(FromBstr(value)));
    return S_OK;
  });
}

STDMETHODIMP CAcquireCounteragentTask::get_Inn(BSTR* value) {
  return Run(u"AcquireCounteragentTask.Inn", [&] { return ReturnText(invitation->GetInn(), value); });
}

STDMETHODIMP CAcquireCounteragentTask::put_Inn(BSTR value) {
  return Run(u"AcquireCounteragentTask.Inn", [&] {
    // The value goes through SetInn rather than into a field, so the invitation's own rule about
    // the stored box applies.
    invitation->SetInn(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CAcquireCounteragentTask::get_Message(BSTR* value) {
  return Run(u"AcquireCounteragentTask.Message", [&] { return ReturnText(invitation->GetMessage(), value); });
}

STDMETHODIMP CAcquireCounteragentTask::put_Message(BSTR value) {
  return Run(u"AcquireCounteragentTask.Message", [&] {
    invitation->SetMessage(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CAcquireCounteragentTask::get_FileName(BSTR* value) {
  return Run(u"AcquireCounteragentTask.FileName", [&] { return ReturnText(invitation->GetFileName(), value); });
}

STDMETHODIMP CAcquireCounteragentTask::put_FileName(BSTR value) {
  return Run(u"AcquireCounteragentTask.FileName", [&] {
    invitation->SetFileName(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CAcquireCounteragentTask::get_SignatureRequested(VARIANT_BOOL* value) {
  return Run(u"AcquireCounteragentTask.SignatureRequested", [&] {
    return ReturnValue(ToVariantBool(invitation->GetSignatureRequested()), value);
  });
}

STDMETHODIMP CAcquireCounteragentTask::put_SignatureRequested(VARIANT_BOOL value) {
  return Run(u"AcquireCounteragentTask.SignatureRequested", [&] {
    invitation->SetSignatureRequested(FromVariantBool(value));
    return S_OK;
  });
}

STDMETHODIMP CAcquireCounteragentTask::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return Run(u"AcquireCounteragentTask.PowerOfAttorneyToAttach", [&] {
    // The view gets the box context and the shared record, so whatever the host sets through it is
    // what Send and SendAsync attach.
    ATL::CComPtr<IPowerOfAttorneyToAttach> wrapper = CPowerOfAttorneyToAttach::Wrap(context, powerOfAttorneyToAttach);
    return ReturnObject(wrapper.p, value);
  });
}

STDMETHODIMP CAcquireCounteragentTask::SendAsync(IAsyncResult** result) {
  return Run(u"AcquireCounteragentTask.SendAsync", [&] {
    // The second argument hands the id string on unchanged to the completion step given by
    // CompleteWithText.
    ATL::CComPtr<IAsyncResult> pending = tasks::StartAsyncMember(
        CompleteWithText, [](std::string orgId) { return orgId; },
        [&](auto completion) {
          core::zendra::posting::AcquireCounteragentAsync(context, *invitation, powerOfAttorneyToAttach,
                                                          std::move(completion));
        });
    return ReturnObject(pending.p, result);
  });
}

STDMETHODIMP CAcquireCounteragentTask::Send(BSTR* result) {
  return Run(u"AcquireCounteragentTask.Send", [&] {
    // Returns only after the posting call gives the id, which is converted to text with Text() for
    // the BSTR.
    const auto orgId = core::zendra::posting::AcquireCounteragent(context, *invitation, powerOfAttorneyToAttach);
    return ReturnText(orgId.Text(), result);
  });
}
