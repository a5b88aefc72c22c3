#include <algorithm>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/core/utils/wait_all.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::api {

namespace {

constexpr std::size_t kDetectionBatch = 100;

using DocumentPtr = std::shared_ptr<document::Document>;

// One request for one batch. Runs on a pool thread that may outlive the
// call that started it, so it takes its own copies of what it uses.
void DetectBatch(const std::shared_ptr<Api>& api, const id::BoxId& boxId, const std::vector<DocumentPtr>& batch) {
  std::map<std::string, DocumentPtr> asked;
  Zendra::Api::Proto::CustomPrintFormDetectionRequest request;
  for (const auto& document : batch) {
    if (document->GetHasCustomPrintForm().has_value()) continue;
    const auto& id = document->GetDocumentId();
    asked[id.ToString()] = document;
    id.ToProto(*request.add_documentids());
  }
  if (request.documentids_size() == 0) return;

  const auto reply = ParseReply<Zendra::Api::Proto::CustomPrintFormDetectionResult>(
      api->DetectCustomPrintForms(std::move(request), boxId));
  for (const auto& item : reply.results()) {
    const auto found = asked.find(document::DocumentId(item.documentid()).ToString());
    if (found == asked.end()) throw std::out_of_range("invalid map<K, T> key");
    found->second->SetHasCustomPrintForm(item.hascustomprintform());
  }
}

}  // namespace

void BoxContext::DetectCustomPrintForms(const std::vector<DocumentPtr>& documents) {
  std::vector<DocumentPtr> unknown;
  for (const auto& document : documents)
    if (!document->GetHasCustomPrintForm().has_value()) unknown.push_back(document);

  std::list<std::future<void>> batches;
  try {
    for (std::size_t first = 0; first < unknown.size(); first += kDetectionBatch) {
      const std::size_t end = std::min(unknown.size(), first + kDetectionBatch);
      std::vector<DocumentPtr> batch(unknown.begin() + static_cast<std::ptrdiff_t>(first),
                                     unknown.begin() + static_cast<std::ptrdiff_t>(end));
      batches.push_back(utils::RunAsync([api = api, boxId = info.Box->GetBoxId(), batch = std::move(batch)] {
        DetectBatch(api, boxId, batch);
      }));
    }
  } catch (...) {
    // The pool refused a batch: wait for those already started, so that no
    // flag changes after the error reaches the caller.
    for (auto& batch : batches) batch.wait();
    throw;
  }
  utils::WaitAll(std::move(batches));
}

}  // namespace core::zendra::api
