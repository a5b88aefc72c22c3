/*
 * Implements the members both package send tasks share over one MessageToPost. Setters change it
 * under its lock through ChangeMessage, getters read it through Run, adds go through Append, and
 * Send or SendAsync give it to the MessagePoster and wrap the posted documents in a document
 * package. Init must come first, since it creates the message, the poster and the collection that
 * every member uses. The usage event for a post reads the message under the same lock. The two
 * explicit instantiations at the end are the only classes built from this template.
 */
#include "objects/tasks/package_send_task_base.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/posting/attachment/title_attachment.h"
#include "core/posting/message_to_post.h"
#include "objects/document/document_package.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/session/box_id_text.h"
#include "objects/tasks/package_send_task.h"
#include "objects/tasks/package_send_task2.h"
#include "objects/tasks/task_frame.h"
#include "telemetry/metrics/post_message_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::posting::MessageToPost;

template <class CX, class IX>
CPackageSendTaskBase<CX, IX>::CPackageSendTaskBase() = default;
template <class CX, class IX>
CPackageSendTaskBase<CX, IX>::~CPackageSendTaskBase() = default;

template <class CX, class IX>
void CPackageSendTaskBase<CX, IX>::Init(std::shared_ptr<core::zendra::api::BoxContext> boxContext) {
  // The message and the poster are built from boxContext before it is moved into the field,
  // because the move leaves boxContext empty.
  message = std::make_shared<MessageToPost>(boxContext);
  poster = core::zendra::posting::MessagePoster::Create(boxContext);
  context = std::move(boxContext);
  // documents holds the reference that keeps the collection alive, while documentList is the raw
  // object used to add to it and stays valid only while documents is held.
  auto [collection, list] = CValueCollection::CreateInstance();
  documents = std::move(collection);
  documentList = list;
}

template <class CX, class IX>
std::u16string CPackageSendTaskBase<CX, IX>::Context(const char16_t* member) {
  // For example, CPackageSendTask2 with member u"LockDraft" gives u"PackageSendTask2.LockDraft".
  return std::u16string(CX::kName) + u"." + member;
}

template <class CX, class IX>
void CPackageSendTaskBase<CX, IX>::Append(
    IDispatch* object, std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment> attachment) {
  // One lock covers both steps, so a background conversion never sees the collection and the
  // message out of step. If the collection's Add throws, the attachment never reaches the message.
  const auto guard = message->Lock();
  documentList->Add(ToVariant(ATL::CComPtr<IDispatch>(object)));
  message->AddAttachment(std::move(attachment));
}

template <class CX, class IX>
void CPackageSendTaskBase<CX, IX>::SendPostEvent(const char* action) const {
  // The event describes the whole package; without a collector nobody takes it.
  rozozir::Client& client = core::metrics::GetRozozirClient();
  // Returns before taking the lock or building the event when no statistics are wanted.
  if (!core::metrics::StatisticsWanted(client)) return;
  const auto guard = message->Lock();
  // Each UTF-16 unit is narrowed to one char, which keeps the name intact as long as it is ASCII,
  // as both shown names are.
  const std::string category(CX::kName, CX::kName + std::char_traits<char16_t>::length(CX::kName));
  // The event is built from the message while the lock is held, so it sees one consistent state.
  core::metrics::PostMessageEvent event(category, action, context->GetInfo(), *message);
  core::metrics::SendStatisticEvent(client, std::move(event).take());
}

template <class CX, class IX>
HRESULT CPackageSendTaskBase<CX, IX>::ReturnFlag(const char16_t* member, bool flag, VARIANT_BOOL* value) noexcept {
  // The caller has already read the flag, so Run only converts and stores it, and a failure there
  // is reported under the member's name.
  return Run(member, [&] { return ReturnValue(ToVariantBool(flag), value); });
}

// Addressing.

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_OperationId(BSTR* value) {
  return Run(u"OperationId", [&] { return ReturnText(message->GetOperationId(), value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_OperationId(BSTR value) {
  return ChangeMessage(u"OperationId", [&](MessageToPost& m) { m.SetOperationId(FromBstr(value)); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_CounteragentId(BSTR* value) {
  return Run(u"CounteragentId", [&] { return ReturnBoxId(message->GetToBoxId(), false, value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_CounteragentId(BSTR value) {
  // A throw from building the BoxId or from SetToBoxId is reported by Run under u"CounteragentId",
  // and the lock is released as the guard unwinds.
  return ChangeMessage(u"CounteragentId",
                       [&](MessageToPost& m) { m.SetToBoxId(core::zendra::id::BoxId(FromBstr(value))); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_FromDepartmentId(BSTR* value) {
  return Run(u"FromDepartmentId", [&] { return ReturnText(message->GetFromDepartmentId(), value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_FromDepartmentId(BSTR value) {
  return ChangeMessage(u"FromDepartmentId", [&](MessageToPost& m) { m.SetFromDepartmentId(FromBstr(value)); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_ToDepartmentId(BSTR* value) {
  return Run(u"ToDepartmentId", [&] { return ReturnText(message->GetToDepartmentId(), value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_ToDepartmentId(BSTR value) {
  return ChangeMessage(u"ToDepartmentId", [&](MessageToPost& m) { m.SetToDepartmentId(FromBstr(value)); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_ProxyBoxId(BSTR* value) {
  return Run(u"ProxyBoxId", [&] { return ReturnBoxId(message->GetProxyBoxId(), false, value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_ProxyBoxId(BSTR value) {
  return ChangeMessage(u"ProxyBoxId",
                       [&](MessageToPost& m) { m.SetProxyBoxId(core::zendra::id::BoxId(FromBstr(value))); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_ProxyDepartmentId(BSTR* value) {
  return Run(u"ProxyDepartmentId", [&] { return ReturnText(message->GetProxyDepartmentId(), value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_ProxyDepartmentId(BSTR value) {
  return ChangeMessage(u"ProxyDepartmentId", [&](MessageToPost& m) { m.SetProxyDepartmentId(FromBstr(value)); });
}

// Flags.

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_IsDraft(VARIANT_BOOL* value) {
  return ReturnFlag(u"IsDraft", message->GetIsDraft(), value);
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_IsDraft(VARIANT_BOOL value) {
  return ChangeMessage(u"IsDraft", [&](MessageToPost& m) { m.SetIsDraft(FromVariantBool(value)); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_DelaySend(VARIANT_BOOL* value) {
  return ReturnFlag(u"DelaySend", message->GetDelaySend(), value);
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_DelaySend(VARIANT_BOOL value) {
  return ChangeMessage(u"DelaySend", [&](MessageToPost& m) { m.SetDelaySend(FromVariantBool(value)); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_UseShelf(VARIANT_BOOL* value) {
  return ReturnFlag(u"UseShelf", false, value);
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::put_UseShelf(VARIANT_BOOL) {
  // Returns S_OK directly without Run, since nothing here can fail.
  return S_OK;
}

// The message's parts.

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_DocumentsToSend(IValueCollection** value) {
  // Each read returns the same collection object, so a host that keeps it sees later adds.
  return Run(u"DocumentsToSend", [&] { return ReturnObject(documents.p, value); });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return Run(u"PowerOfAttorneyToAttach", [&] {
    ATL::CComPtr<IPowerOfAttorneyToAttach> wrapper =
        CPowerOfAttorneyToAttach::Wrap(context, message->GetPowerOfAttorneyToAttach());
    return ReturnObject(wrapper.p, value);
  });
}

// Sending.

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::Send(IDocumentPackage** result) {
  return Run(u"Send", [&] {
    // The event is sent before the post, so it is recorded even when the post fails.
    SendPostEvent("Send");
    // Post runs on the calling thread, and its documents go straight into a new package bound to
    // the task's context.
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(poster->Post(message), context);
    return ReturnObject(package.p, result);
  });
}

template <class CX, class IX>
STDMETHODIMP CPackageSendTaskBase<CX, IX>::SendAsync(IAsyncResult** result) {
  return Run(u"SendAsync", [&] {
    SendPostEvent("SendAsync");
    // StartAsyncMember takes three parts: the completion kind, a converter from posted documents
    // to a dispatch object, and a starter that begins the post with a completion.
    ATL::CComPtr<IAsyncResult> pending = tasks::StartAsyncMember(
        CompleteWithObject,
        [context = context](core::zendra::posting::MessagePoster::Documents documents) {
          return ATL::CComPtr<IDispatch>(CDocumentPackage::Wrap(std::move(documents), context).p);
        },
        [&](auto completion) { poster->PostAsync(message, std::move(completion)); });
    return ReturnObject(pending.p, result);
  });
}

// The member definitions live only in this file, so these two instantiations are the only task
// classes that can use the template.
template class CPackageSendTaskBase<CPackageSendTask, IPackageSendTask>;
template class CPackageSendTaskBase<CPackageSendTask2, IPackageSendTask2>;
