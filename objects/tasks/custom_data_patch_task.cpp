/*
 * Builds one MessagePatchToPost for the document's message. AddItem appends a fresh attachment to
 * it and exposes that attachment as an item in a collection. Send posts the patch on the caller's
 * thread. SendAsync starts PostMessagePatchAsync through tasks::StartAsyncMember and completes
 * with a bool. Create makes the patch, the operation id keeper and the collection once, and every
 * send uses those same objects.
 */
#include "objects/tasks/custom_data_patch_task.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/document/document.h"
#include "core/posting/attachment/custom_data_attachment.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/operation_id_keeper.h"
#include "objects/tasks/custom_data_patch_item.h"
#include "objects/tasks/task_frame.h"

using addin::details::ReturnObject;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CCustomDataPatchTask>(context, std::forward<Work>(work));
}

}  // namespace

CCustomDataPatchTask::CCustomDataPatchTask() = default;
CCustomDataPatchTask::~CCustomDataPatchTask() = default;

ATL::CComPtr<ICustomDataPatchTask> CCustomDataPatchTask::Create(
    std::shared_ptr<core::zendra::document::Document> document,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // The patch is addressed by the document's message id alone, while each item's attachment gets
  // the full document id.
  object->patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(document->GetDocumentId().messageId);
  object->operationIds = std::make_shared<core::zendra::posting::OperationIdKeeper>();
  object->document = std::move(document);
  object->context = std::move(context);
  // The CComPtr holds the collection's reference. itemList is the concrete object behind it, kept
  // so that Add can be called without a cast.
  auto [items, itemList] = CValueCollection::CreateInstance();
  object->items = std::move(items);
  object->itemList = itemList;
  return itf;
}

STDMETHODIMP CCustomDataPatchTask::get_Items(IValueCollection** value) {
  // Returns the stored collection without RunMember.
  return ReturnObject(items.p, value);
}

STDMETHODIMP CCustomDataPatchTask::AddItem(ICustomDataPatchItem** result) {
  return Run(u"CustomDataPatchTask.AddItem", [&] {
    auto attachment =
        std::make_shared<core::zendra::posting::attachment::CustomDataAttachment>(document->GetDocumentId());
    ATL::CComPtr<ICustomDataPatchItem> item = CCustomDataPatchItem::Wrap(attachment);
    // The item joins the collection before the patch, so that a failing
    // append leaves no change posted that the host cannot see.
    itemList->Add(ToVariant(ATL::CComPtr<IDispatch>(item.p)));
    patch->Attachments.push_back(std::move(attachment));
    return ReturnObject(item.p, result);
  });
}

STDMETHODIMP CCustomDataPatchTask::Send() {
  return Run(u"CustomDataPatchTask.Send", [&] {
    // Here the keeper is passed by reference; SendAsync passes its shared pointer instead. Both
    // use the same keeper.
    core::zendra::posting::PostMessagePatch(context, patch, *operationIds);
    return S_OK;
  });
}

STDMETHODIMP CCustomDataPatchTask::SendAsync(IAsyncResult** result) {
  return Run(u"CustomDataPatchTask.SendAsync", [&] {
    ATL::CComPtr<IAsyncResult> pending = tasks::StartAsyncMember(
        CompleteWithBool, [](bool posted) { return posted; },
        [&](auto completion) {
          core::zendra::posting::PostMessagePatchAsync(context, patch, operationIds, std::move(completion));
        });
    return ReturnObject(pending.p, result);
  });
}
