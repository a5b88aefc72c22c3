/*
 * Gives the host a patch task that gathers document actions into a core PatchTask guarded by a
 * mutex and posts them. AddToPatch reads the host's input as a document, a collection or a
 * package, sends a statistic, adds the documents under the lock and wraps the items it gets back.
 * Send and SendAsync first swap the core task out with TakeTask, so the post runs on the old task
 * outside the lock while new additions go to a fresh one. Each post is timed and reported, and its
 * results come back as one CPatchResult per patch.
 */
#include "objects/tasks/patch_task.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/names/docflow_names.h"
#include "core/names/document_status_names.h"
#include "core/posting/patch/patch_task.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "objects/document/document_holder.h"
#include "objects/document/document_package.h"
#include "objects/tasks/patch_item.h"
#include "objects/tasks/patch_result.h"
#include "objects/tasks/patch_to_send.h"
#include "objects/tasks/task_frame.h"
#include "telemetry/metrics/add_to_patch_event.h"
#include "telemetry/metrics/send_patch_task_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using core::zendra::document::Document;
using core::zendra::patch::PatchTask;

namespace {

using DocumentList = std::list<std::shared_ptr<Document>>;
using BoxContextPtr = std::shared_ptr<core::zendra::api::BoxContext>;

// Fixes the class for RunMember, so each member passes only its context name and its work.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CPatchTask>(context, std::forward<Work>(work));
}

// AddToPatch compares Input::type with this pointer by address, not by text, so ReadInput must
// return this very constant for a single document.
constexpr const char* kDocument = "Document";

// What the host handed to AddToPatch, as a list of core documents.
struct Input {
  // The input kind sent with the statistic; it also picks the single-document overload of the core
  // AddToPatch.
  const char* type;
  DocumentList documents;
};

// Raised for any object that is not one of this component's documents, collections or packages,
// and for a foreign element inside a collection.
[[noreturn]] void NotOurs() { throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST); }

// A variant that carries no dispatch object throws E_POINTER under E_COM_ERROR instead of
// returning null.
IDispatch* ObjectIn(const VARIANT& value) {
  IDispatch* object = VariantToDispatch(value);
  if (object == nullptr) addin::details::errors::ThrowComException(E_POINTER, addin::errors::E_COM_ERROR);
  return object;
}

// The core document of one of our document objects; null for anything else.
std::shared_ptr<Document> OwnDocument(IDispatch* object) {
  // DocumentHolderOf throws std::bad_cast for an object that is not our document. That case is
  // turned into null so ReadInput can go on to try the other kinds, while any other exception
  // passes through.
  try {
    return DocumentHolderOf(object).GetDocument();
  } catch (const std::bad_cast&) {
    return nullptr;
  }
}

// A failing HRESULT from the host's collection is rethrown as a Win32Exception that carries the
// code.
void CheckComCall(HRESULT hr) {
  if (FAILED(hr)) throw core::utils::exception::Win32Exception(addin::errors::E_COM_ERROR, static_cast<DWORD>(hr));
}

// Documents and packages must be ours, since their core documents are read;
// a collection is only called through its interface.
Input ReadInput(const VARIANT& value) {
  // The kinds are tried in order: our document, then anything answering IValueCollection, then our
  // package. In a collection, every element must be our document, and one foreign element throws
  // before anything is added. A collection with a count of 0 yields an empty list.
  IDispatch* object = ObjectIn(value);
  if (auto document = OwnDocument(object)) return {kDocument, {std::move(document)}};
  if (ATL::CComQIPtr<IValueCollection> collection(object); collection) {
    INT count = 0;
    CheckComCall(collection->get_Count(&count));
    DocumentList documents;
    for (INT i = 0; i < count; ++i) {
      ATL::CComVariant element;
      CheckComCall(collection->GetItem(i, &element));
      auto document = OwnDocument(ObjectIn(element));
      if (!document) NotOurs();
      documents.push_back(std::move(document));
    }
    return {"DocumentCollection", std::move(documents)};
  }
  if (auto* package = OwnObject<CDocumentPackage>(object)) return {"DocumentPackage", package->GetDocuments()};
  // NotOurs is [[noreturn]], so no return statement is needed after it.
  NotOurs();
}

struct TypeTexts {
  std::string type, function, version;
};

// Returns three empty strings when the document carries no type data.
TypeTexts TypeOf(const Document& document) {
  const auto& data = document.GetTypeInfo().GetData();
  if (!data) return {};
  return {data->Id.typeNamedId, data->Id.function, data->Id.version};
}

// One record per document, with its type texts and message type. AddToPatch calls this before the
// core add, so an add that then throws has still been reported.
void ReportAddToPatch(const BoxContextPtr& context, const std::string& action, const Input& input) {
  std::vector<core::metrics::AddToPatchEvent::Document> documents;
  for (const auto& document : input.documents) {
    auto [type, function, version] = TypeOf(*document);
    documents.push_back({std::move(type), std::move(function), std::move(version),
                         EnumToString<MessageType>(document->GetMessageType())});
  }
  const core::metrics::AddToPatchEvent event("PatchTask", "AddToPatch", context->GetInfo(), action, input.type,
                                             documents);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

// One record per patch, listing each item's document. Direction and draft flag come from the first
// item's document only, and stay at their defaults for a patch with no items.
void ReportSend(const BoxContextPtr& context, const char* member, std::int64_t milliseconds,
                const PatchTask::Patches& patches) {
  std::vector<core::metrics::SendPatchTaskEvent::Patch> records;
  for (const auto& [messageId, patch] : patches) {
    core::metrics::SendPatchTaskEvent::Patch record;
    for (const auto& item : patch->GetItems()) {
      const auto document = item->GetDocument();
      auto [type, function, version] = TypeOf(*document);
      record.documents.push_back({document->GetWorkflowId(), std::move(type), std::move(function), std::move(version)});
    }
    if (!patch->GetItems().empty()) {
      const auto first = patch->GetItems().front()->GetDocument();
      record.direction = EnumToString<DocumentDirection>(first->GetDirection());
      record.isDraft = first->IsDraft();
    }
    records.push_back(std::move(record));
  }
  const core::metrics::SendPatchTaskEvent event("PatchTask", member, context->GetInfo(), milliseconds, records);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

// Posts the task's patches and reports how long that took; a send that
// throws is not reported.
PatchTask::Results TimedSend(const BoxContextPtr& context, const std::shared_ptr<PatchTask>& task,
                             const char* member) {
  // The patches are read before the post, so the statistic lists the patches that went out.
  const PatchTask::Patches patches = task->GetPatchesToSend();
  const auto start = std::chrono::steady_clock::now();
  PatchTask::Results results = task->Send();
  const auto end = std::chrono::steady_clock::now();
  // The duration is taken in nanoseconds and divided down to whole milliseconds. For example,
  // 2,500,000 ns reports 2, and any post under 1,000,000 ns reports 0.
  const std::int64_t milliseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() / 1000000;
  ReportSend(context, member, milliseconds, patches);
  return results;
}

// One CPatchResult per core result, in the order the core gives them; no results give an empty
// collection.
ATL::CComPtr<IValueCollection> WrapResults(const PatchTask::Results& results, const BoxContextPtr& context) {
  auto [collection, list] = CValueCollection::CreateInstance();
  for (const auto& result : results)
    list->Add(ToVariant(ATL::CComPtr<IDispatch>(CPatchResult::Wrap(result, context).p)));
  return std::move(collection);
}

}  // namespace

CPatchTask::CPatchTask() = default;
CPatchTask::~CPatchTask() = default;

// The core task and this object keep the same context, so TakeTask can build each replacement task
// from it.
ATL::CComPtr<IPatchTask> CPatchTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->task = std::make_shared<PatchTask>(context);
  object->context = std::move(context);
  return itf;
}

// The replacement is built before the lock is taken, so the lock only covers the swap. The old
// task goes back to the caller, and any AddToPatch that comes after lands in the new task.
std::shared_ptr<PatchTask> CPatchTask::TakeTask() {
  auto fresh = std::make_shared<PatchTask>(context);
  std::lock_guard guard(lock);
  task.swap(fresh);
  return fresh;
}

// The patches are copied under the lock and wrapped after it. Each read makes new CPatchToSend
// objects over the same core patches.
STDMETHODIMP CPatchTask::get_PatchesToSend(IValueCollection** value) {
  return Run(u"PatchTask.BatchPatches", [&] {
    PatchTask::Patches patches;
    {
      std::lock_guard guard(lock);
      patches = task->GetPatchesToSend();
    }
    auto [collection, list] = CValueCollection::CreateInstance();
    for (const auto& [messageId, patch] : patches)
      list->Add(ToVariant(ATL::CComPtr<IDispatch>(CPatchToSend::Wrap(patch, context).p)));
    return ReturnObject(collection.p, value);
  });
}

STDMETHODIMP CPatchTask::AddToPatch(VARIANT in_variant, BSTR action, IValueCollection** result) {
  return Run(u"PatchTask.AddToPatch", [&] {
    // The action text is parsed before the input is read, so an unknown action throws before any
    // statistic is sent.
    const std::string actionText = FromBstr(action);
    const auto value = EnumFromStringOrThrow<PatchAction>(actionText);
    const Input input = ReadInput(in_variant);
    ReportAddToPatch(context, actionText, input);
    PatchTask::Items items;
    {
      std::lock_guard guard(lock);
      // A single document goes to the one-document overload and every other kind to the list
      // overload; the choice rests on the address check against kDocument.
      items = input.type == kDocument ? task->AddToPatch(value, input.documents.front())
                                      : task->AddToPatch(value, input.documents);
    }
    auto [collection, list] = CValueCollection::CreateInstance();
    // The returned items are wrapped after the lock is released.
    for (const auto& item : items) list->Add(ToVariant(ATL::CComPtr<IDispatch>(CPatchItem::Wrap(item, context).p)));
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CPatchTask::Send(IValueCollection** result) {
  return Run(u"PatchTask.Send", [&] {
    // The task is taken before the post, so if the post throws, the object is left holding the new
    // task and not the old patches.
    const PatchTask::Results results = TimedSend(context, TakeTask(), "Send");
    ATL::CComPtr<IValueCollection> collection = WrapResults(results, context);
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CPatchTask::SendAsync(IAsyncResult** result) {
  return Run(u"PatchTask.SendAsync", [&] {
    // From here the old task is held only by this call and, once started, by the worker.
    std::shared_ptr<PatchTask> old = TakeTask();
    ATL::CComPtr<IAsyncResult> pending;
    try {
      // The worker posts and times the old task. The second function turns its results into the
      // collection that completes the async result, and both capture the context by value so it
      // outlives this call.
      pending = tasks::RunAsyncMember(
          CompleteWithObject, [context = context, old] { return TimedSend(context, old, "SendAsync"); },
          [context = context](const PatchTask::Results& results) {
            return ATL::CComPtr<IDispatch>(WrapResults(results, context).p);
          });
    } catch (...) {
      // No worker runs: the patches go back unless something was added since.
      std::lock_guard guard(lock);
      if (task->GetPatchesToSend().empty()) task = std::move(old);
      throw;
    }
    return ReturnObject(pending.p, result);
  });
}
