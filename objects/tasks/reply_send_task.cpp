/*
 * Gives the host two reply tasks built on one ReplyToSendImpl. ReplyMembers holds the code they
 * share: the power-of-attorney object, Send and SendAsync, each tagged with the task's own
 * category for usage events. Create builds the reply first and then its content from the reply's
 * items, once, so later reads return the stored objects. SendCreateReplySendTask2Event sends a
 * statistic with one record per document.
 */
#include "objects/tasks/reply_send_task.h"

#include <utility>
#include <vector>

#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/names/document_status_names.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/session/usage_event.h"
#include "objects/tasks/task_frame.h"
#include "telemetry/metrics/create_reply_send_task2_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::utils::BoxContextPtr;
using addin::utils::DocumentList;
using addin::utils::ReplyContentBuilder;
using addin::utils::ReplyToSendImpl;
using addin::utils::ReplyType;

namespace {

// The members both tasks share, with the task's own category and contexts.
template <class CX>
struct ReplyMembers {
  // These fields are references to the calling task's members. Each ReplyMembers is a temporary
  // made for one member call, so it must not outlive that call.
  const char* category;
  const std::shared_ptr<ReplyToSendImpl>& reply;
  const BoxContextPtr& context;

  // Each call makes a new wrapper over the reply's one power-of-attorney holder, shared with the
  // same context.
  HRESULT PowerOfAttorneyToAttach(const char16_t* where, IPowerOfAttorneyToAttach** value) const {
    return addin::details::RunMember<CX>(where, [&] {
      ATL::CComPtr<IPowerOfAttorneyToAttach> object =
          CPowerOfAttorneyToAttach::Wrap(context, reply->GetPowerOfAttorneyToAttach());
      return ReturnObject(object.p, value);
    });
  }

  HRESULT Send(const char16_t* where) const {
    return addin::details::RunMember<CX>(where, [&] {
      // The usage event is sent before the post, so a post that throws is still counted.
      SendBoxContextEvent(category, "Send", context);
      reply->Send();
      return S_OK;
    });
  }

  HRESULT SendAsync(const char16_t* where, IAsyncResult** result) const {
    return addin::details::RunMember<CX>(where, [&] {
      SendBoxContextEvent(category, "SendAsync", context);
      ATL::CComPtr<IAsyncResult> pending = tasks::RunAsyncMember(
          CompleteWithBool,
          [reply = reply] {
            reply->Send();
            // The worker yields true only after reply->Send returns; the last function passes that
            // value on unchanged.
            return true;
          },
          [](bool sent) { return sent; });
      return ReturnObject(pending.p, result);
    });
  }
};

}  // namespace

CReplySendTask::CReplySendTask() = default;
CReplySendTask::~CReplySendTask() = default;

ATL::CComPtr<IReplySendTask> CReplySendTask::Create(BoxContextPtr context, ReplyType type,
                                                    const DocumentList& documents) {
  auto [itf, object] = CreateInstance();
  // The reply is built first because the content is built from its items; the context is moved
  // into the object last, since both lines read it.
  object->reply = std::make_shared<ReplyToSendImpl>(context, type, documents);
  object->content = ReplyContentBuilder{context, object->reply->GetItems()}.BuildContent();
  object->context = std::move(context);
  return itf;
}

ATL::CComPtr<IReplySendTask> CReplySendTask::Create(BoxContextPtr context, ReplyType type,
                                                    std::shared_ptr<core::zendra::document::Document> document) {
  // A single document becomes a one-element list, so both overloads build the reply the same way.
  return Create(std::move(context), type, DocumentList{std::move(document)});
}

STDMETHODIMP CReplySendTask::get_Content(IDispatch** value) { return ReturnObject(content.p, value); }

STDMETHODIMP CReplySendTask::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return ReplyMembers<CReplySendTask>{"ReplySendTask", reply, context}.PowerOfAttorneyToAttach(
      u"ReplySendTask.PowerOfAttorneyToAttach", value);
}

STDMETHODIMP CReplySendTask::Send() {
  return ReplyMembers<CReplySendTask>{"ReplySendTask", reply, context}.Send(u"ReplySendTask.Send");
}

STDMETHODIMP CReplySendTask::SendAsync(IAsyncResult** result) {
  return ReplyMembers<CReplySendTask>{"ReplySendTask", reply, context}.SendAsync(u"ReplySendTask.SendAsync", result);
}

STDMETHODIMP CReplySendTask::ValidateContent(IValueCollection** result) {
  return addin::details::RunMember<CReplySendTask>(u"ReplySendTask.ValidateContent", [&] {
    SendBoxContextEvent("ReplySendTask", "ValidateContent", context);
    // Only the usage event is sent; no check is made on the content.
    ATL::CComPtr<IValueCollection> none = CValueCollection::Create();
    return ReturnObject(none.p, result);
  });
}

CReplySendTask2::CReplySendTask2() = default;
CReplySendTask2::~CReplySendTask2() = default;

ATL::CComPtr<IReplySendTask2> CReplySendTask2::Create(BoxContextPtr context, ReplyType type,
                                                      const DocumentList& documents) {
  auto [itf, object] = CreateInstance();
  object->reply = std::make_shared<ReplyToSendImpl>(context, type, documents);
  // Unlike CReplySendTask, this builds one content item per document instead of a single content
  // object.
  object->contentItems = ReplyContentBuilder{context, object->reply->GetItems()}.BuildContentItems();
  object->context = std::move(context);
  return itf;
}

ATL::CComPtr<IReplySendTask2> CReplySendTask2::Create(BoxContextPtr context, ReplyType type,
                                                      std::shared_ptr<core::zendra::document::Document> document) {
  return Create(std::move(context), type, DocumentList{std::move(document)});
}

STDMETHODIMP CReplySendTask2::get_ContentItems(IValueCollection** value) { return ReturnObject(contentItems.p, value); }

STDMETHODIMP CReplySendTask2::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return ReplyMembers<CReplySendTask2>{"ReplySendTask2", reply, context}.PowerOfAttorneyToAttach(
      u"ReplySendTask2.PowerOfAttorneyToAttach", value);
}

STDMETHODIMP CReplySendTask2::Send() {
  return ReplyMembers<CReplySendTask2>{"ReplySendTask2", reply, context}.Send(u"ReplySendTask2.Send");
}

STDMETHODIMP CReplySendTask2::SendAsync(IAsyncResult** result) {
  return ReplyMembers<CReplySendTask2>{"ReplySendTask2", reply, context}.SendAsync(u"ReplySendTask2.SendAsync",
                                                                                  result);
}

// One record per document. The direction is always set, and type, function and version stay empty
// when the document has no type data.
void SendCreateReplySendTask2Event(std::string_view category, const BoxContextPtr& context,
                                   std::string_view replyType, const DocumentList& documents) {
  std::vector<core::metrics::CreateReplySendTask2Event::Document> records;
  for (const auto& document : documents) {
    auto& record = records.emplace_back();
    record.direction = EnumToString<DocumentDirection>(document->GetDirection());
    if (const auto& data = document->GetTypeInfo().GetData()) {
      record.type = data->Id.typeNamedId;
      record.function = data->Id.function;
      record.version = data->Id.version;
    }
  }
  const core::metrics::CreateReplySendTask2Event event(category, "CreateReplySendTask2", context->GetInfo(), replyType,
                                                       records);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}
