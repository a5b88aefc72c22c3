#include "core/posting/patch/receipts_sender.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/reply_representations.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::patch {

namespace {

[[noreturn]] void Fail(const std::string& details) {
  throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, details);
}

std::string Names(const std::list<document::DocumentId>& ids) {
  std::string names;
  for (const auto& id : ids) names += (names.empty() ? "" : ", ") + id.entityId;
  return names;
}

}  // namespace

ReceiptsSender::ReceiptsSender(std::shared_ptr<api::BoxContext> context)
    : context(std::move(context)), operations(this->context) {}

void ReceiptsSender::Add(PatchContent content) {
  if (content.valueless_by_exception()) throw std::bad_variant_access();
  if (content.index() != 5) return;
  const auto& collection = std::get<5>(content);
  // Nothing was due for it, so there is no representation to sign follow-up
  // receipts with, and nothing to look at again.
  if (!collection || collection->IsEmpty()) return;
  const auto& id = collection->GetDocumentId();
  pending.push_back(id);
  const auto& first = collection->GetReceipts().front();
  representations.emplace(id, Signing{first->GetRepresentation(), first->GetPowerOfAttorneyToAttach()});
  for (const auto& receipt : collection->GetReceipts()) targeted.insert(receipt->GetDocumentId().ToString());
}

// The service answers every posted receipt with the next one due (if any),
// so the loop follows it; it is bounded because a service that never reports
// the receipts done, or does not take them, would keep it going for ever.
void ReceiptsSender::Send() {
  Targets previous = std::move(targeted);
  for (int pass = 1; !pending.empty(); ++pass) {
    if (pass > kMaxPasses)
      Fail("Квитанции не отправлены: после " + std::to_string(kMaxPasses) +
           " отправок сервис всё ещё ждёт квитанций по документам " + Names(pending));
    std::list<document::DocumentId> ids;
    ids.swap(pending);
    const auto documents = api::GetDocuments(context).GetByDocumentIds(ids, false, false);
    if (documents.empty()) return;

    auto patch = std::make_shared<posting::MessagePatchToPost>(documents.front()->GetDocumentId().messageId);
    Targets targets;
    for (const auto& document : documents) {
      const auto& id = document->GetDocumentId();
      const auto representation = representations.find(id);
      if (representation == representations.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
      const auto& signing = representation->second;
      auto receipts = posting::attachment::CreateReceipts(*document, context, signing.representation, operations);
      if (receipts.empty()) continue;
      pending.push_back(id);
      for (auto& receipt : receipts) {
        receipt->SetPowerOfAttorneyToAttach(signing.powerOfAttorney);
        targets.insert(receipt->GetDocumentId().ToString());
        patch->Attachments.push_back(std::move(receipt));
      }
    }
    if (!targets.empty() && targets == previous)
      Fail("Квитанции не приняты сервисом: он снова ждёт квитанций на те же сущности документов " + Names(pending));
    posting::PostMessagePatch(context, patch);
    previous = std::move(targets);
  }
}

}  // namespace core::zendra::patch
