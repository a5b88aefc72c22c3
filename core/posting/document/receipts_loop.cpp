// The receipts loop of one document: receipts posted, a pause, the document
// read again, until the service asks for none.

#include <chrono>
#include <string>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/posting/document/document_context.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/clock.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::document {

namespace {

constexpr std::chrono::seconds kPause{2};

[[noreturn]] void Fail(const std::string& details) {
  throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, "SendReceipts: " + details);
}

// A wake-up before the deadline waits again.
void PauseUntil(utils::Clock& clock, utils::Clock::time_point deadline) {
  while (clock.now() < deadline) clock.sleep_until(deadline);
}

}  // namespace

void DocumentOperations::SendReceipts(const DocumentPtr& document,
                                      const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& powerOfAttorney,
                                      const DocumentReplaced& replaced) {
  const api::GetDocuments reader(context);
  DocumentContext documentContext(context);
  auto& clock = context->GetClock();
  const auto id = document->GetDocumentId();
  const auto start = clock.now();

  // Each re-read goes into a fresh document: the caller's may be read by
  // other threads meanwhile, and a document is not changed once built.
  auto current = document;
  for (int round = 0; current->NeedReceipts(); ++round) {
    // The service drives the loop: bound it rather than trust it.
    if (round == kMaxReceiptRounds)
      Fail("the document still needs receipts after " + std::to_string(kMaxReceiptRounds) + " rounds");
    if (clock.now() - start >= kReceiptsTimeLimit) Fail("the document still needs receipts after two minutes");

    std::size_t receipts = 0;
    const auto failures = documentContext.SendMessageReceipts(id.messageId, {current}, powerOfAttorney, &receipts);
    if (!failures.empty()) {
      const auto found = failures.find(id.messageId);
      std::rethrow_exception(found != failures.end() ? found->second : failures.begin()->second);
    }
    // Nothing posted now would be nothing posted next time either.
    if (receipts == 0) Fail("the document needs receipts, but none of them can be made");

    PauseUntil(clock, clock.now() + kPause);
    auto fresh = reader.GetByDocumentId(id, false, false);
    if (!fresh) Fail("the document is no longer in its message");
    current = std::move(fresh);
    if (replaced) replaced(current);
  }
}

void DocumentOperations::SendReceiptsAsync(const DocumentPtr& document,
                                           std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                                           std::function<void(bool, std::exception_ptr)> completion,
                                           DocumentReplaced replaced) {
  core::utils::RunDetached<bool>(
      [self = *this, document, powerOfAttorney = std::move(powerOfAttorney), replaced = std::move(replaced)]() mutable {
        self.SendReceipts(document, powerOfAttorney, replaced);
        return true;
      },
      std::move(completion), false);
}

}  // namespace core::zendra::document
