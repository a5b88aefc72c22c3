/*
 * Groups documents by message, hands each group to that message's patch, and sends the gathered
 * patches. A PatchToSend is created the first time a message yields items and is kept in the map,
 * so later AddToPatch calls for that message extend the same patch. Send works on a copy of the
 * map and turns each patch into one PatchResult.
 */
#include "core/posting/patch/patch_task.h"

#include <future>
#include <utility>

#include "core/api/document/document.h"
#include "foundation/core/utils/run_async.h"

namespace core::zendra::patch {

PatchTask::PatchTask(std::shared_ptr<api::BoxContext> context) : documents(context), context(std::move(context)) {}

PatchTask::DocumentGroups PatchTask::GroupDocumentsByMessage(const DocumentList& given) const {
  DocumentGroups groups;
  for (const auto& document : given) {
    const std::string& messageId = document->GetDocumentId().messageId;
    if (auto found = groups.find(messageId); found != groups.end()) {
      found->second.insert(document);
      continue;
    }
    // A locked package or a draft is acted on as its whole message.
    auto [key, group] = documents.GetByDocument(document);
    // The group is keyed by the document's own message id, and the key GetByDocument returns is
    // not used. Later documents of the same message are only inserted into the group and do not
    // trigger another lookup.
    groups.emplace(messageId, std::move(group));
  }
  return groups;
}

PatchTask::Items PatchTask::AddGroupsToPatch(PatchAction action, const DocumentGroups& groups) {
  Items result;
  for (const auto& [messageId, group] : groups) {
    Items items;
    if (auto found = patches.find(messageId); found != patches.end()) {
      items = found->second->AddItems(group, action);
    } else {
      auto patch = std::make_shared<PatchToSend>(messageId.data(), messageId.size(), context);
      items = patch->AddItems(group, action);
      // A patch made here that gets no item is dropped, so an action that applies to nothing
      // leaves no empty patch behind.
      if (!items.empty()) patches.emplace(messageId, std::move(patch));
    }
    result.insert(result.end(), items.begin(), items.end());
  }
  return result;
}

PatchTask::Items PatchTask::AddToPatch(PatchAction action, const DocumentList& given) {
  return AddGroupsToPatch(action, GroupDocumentsByMessage(given));
}

PatchTask::Items PatchTask::AddToPatch(PatchAction action, const std::shared_ptr<document::Document>& document) {
  return AddToPatch(action, DocumentList{document});
}

PatchTask::Results PatchTask::Send() {
  const Patches copy = patches;
  if (copy.empty()) return {};
  // A single patch is sent on the caller's thread. With two or more patches, SendPatches runs each
  // one as its own asynchronous task.
  if (copy.size() == 1) return {SendPatch(copy.begin()->second)};
  return SendPatches(copy);
}

std::shared_ptr<PatchResult> SendPatch(const std::shared_ptr<PatchToSend>& patch) {
  auto [documents, error] = patch->Send();
  return std::make_shared<PatchResult>(patch, std::move(documents), std::move(error));
}

// Every patch is started before any result is awaited, and every one has
// ended before a failure is raised again.
PatchTask::Results SendPatches(const PatchTask::Patches& patches) {
  std::list<std::future<std::shared_ptr<PatchResult>>> futures;
  for (const auto& [messageId, patch] : patches)
    futures.push_back(utils::RunAsync([patch = patch] { return SendPatch(patch); }));
  for (auto& future : futures) future.wait();
  PatchTask::Results results;
  for (auto& future : futures) results.push_back(future.get());
  return results;
}

}  // namespace core::zendra::patch
