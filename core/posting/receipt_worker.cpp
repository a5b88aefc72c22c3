#include "core/posting/receipt_worker.h"

#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/get_documents_filter.h"
#include "core/api/page_cursors.h"
#include "core/domain/box/box.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/clock.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/errors/errors.h"
#include "foundation/liberror/exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::patch {

namespace {

// The service refuses the session: the same answer would come for every
// page, so the worker waits for the host instead.
bool IsUnauthorized(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const liberror::Exception& error) {
    return error.code == 401;
  } catch (const utils::exception::WebException& error) {
    return error.status == 401;
  } catch (...) {
    return false;
  }
}

std::string TextOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown exception";
  }
}

const std::shared_ptr<api::BoxContext>& RequireCertificate(const std::shared_ptr<api::BoxContext>& context) {
  if (!context->GetCertificate()) throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_MAGIC_CERT);
  return context;
}

std::string MutexName(const api::BoxContext& context) {
  return context.GetCertificate()->GetThumbprint() + context.GetBox()->GetBoxId().Text();
}

// The named mutexes that a process object of this host process holds. A
// thread that owns a named mutex may take it again, so the mutex alone
// would let a second object of the same certificate and box run beside the
// first and send the same receipts twice.
class HeldHere {
 public:
  static bool Claim(const std::u16string& name) {
    auto& held = Instance();
    std::lock_guard guard(held.lock);
    return held.names.insert(name).second;
  }
  static void Drop(const std::u16string& name) {
    auto& held = Instance();
    std::lock_guard guard(held.lock);
    held.names.erase(name);
  }

 private:
  static HeldHere& Instance() {
    static HeldHere* held = new HeldHere;  // a process object may outlive the statics
    return *held;
  }
  std::mutex lock;
  std::set<std::u16string> names;
};

}  // namespace

// The worker.

PeriodicWorker::PeriodicWorker(std::chrono::milliseconds period, utils::Clock& clock, Callback callback)
    : period(period), clock(clock), callback(std::move(callback)), thread([this] { ThreadMain(); }) {}

PeriodicWorker::~PeriodicWorker() {
  {
    std::lock_guard guard(mutex);
    stopped = true;
    paused = false;
  }
  sleepCondition.notify_all();
  startCondition.notify_all();
  thread.join();
}

void PeriodicWorker::Start(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> attached) {
  {
    std::lock_guard guard(mutex);
    powerOfAttorney = std::move(attached);
    paused = false;
  }
  startCondition.notify_all();
}

void PeriodicWorker::Pause() {
  {
    std::lock_guard guard(mutex);
    paused = true;
  }
  startCondition.notify_all();
}

void PeriodicWorker::AwaitIdle() {
  std::unique_lock lock(mutex);
  idleCondition.wait(lock, [this] { return !busy; });
}

std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> PeriodicWorker::PowerOfAttorney() const {
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> shared;
  {
    std::lock_guard guard(mutex);
    shared = powerOfAttorney;
  }
  return shared ? shared->Snapshot() : nullptr;
}

void PeriodicWorker::ThreadMain() {
  for (;;) {
    {
      std::unique_lock lock(mutex);
      startCondition.wait(lock, [this] { return !paused || stopped; });
      if (stopped) return;
      // Set under the lock that Pause takes: a pause either finds this pass
      // under way, or the pass sees the pause before its first page.
      busy = true;
    }
    try {
      callback(*this);
    } catch (...) {
      // The callback records its failures; nothing may end the thread.
    }
    std::unique_lock lock(mutex);
    busy = false;
    idleCondition.notify_all();
    const auto deadline = clock.now() + period;
    while (!stopped && clock.now() < deadline) clock.wait_until(sleepCondition, lock, deadline, [this] {
      return stopped.load();
    });
  }
}

// The process.

ReceiptGenerationProcess::ReceiptGenerationProcess(std::shared_ptr<api::BoxContext> boxContext)
    : context(RequireCertificate(boxContext)),
      replies(context),
      documents(context),
      mutex(MutexName(*context)) {
  auto& clock = context->GetClock();
  inbound = std::make_unique<PeriodicWorker>(kPeriod, clock, [this](PeriodicWorker& worker) {
    RunPass(worker, kInboundCategory);
  });
  outbound = std::make_unique<PeriodicWorker>(kPeriod, clock, [this](PeriodicWorker& worker) {
    RunPass(worker, kOutboundCategory);
  });
}

ReceiptGenerationProcess::~ReceiptGenerationProcess() {
  std::lock_guard guard(control);
  inbound->Pause();
  outbound->Pause();
  // The workers end before the mutex is let go, so that no other process
  // starts on the box while a page of ours is still being sent.
  outbound.reset();
  inbound.reset();
  if (!held) return;
  try {
    mutex.Unlock();
  } catch (...) {
    // Another thread owns it; the system lets it go when that thread ends.
  }
  HeldHere::Drop(mutex.Name());
}

void ReceiptGenerationProcess::Start(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  std::lock_guard guard(control);
  if (!held) {
    if (!HeldHere::Claim(mutex.Name())) return;
    bool taken = false;
    try {
      taken = mutex.TryLock();
    } catch (...) {
      HeldHere::Drop(mutex.Name());
      throw;
    }
    if (!taken) {
      HeldHere::Drop(mutex.Name());
      return;
    }
    held = true;
  }
  inbound->Start(powerOfAttorney);
  outbound->Start(std::move(powerOfAttorney));
}

void ReceiptGenerationProcess::Stop() {
  std::lock_guard guard(control);
  inbound->Pause();
  outbound->Pause();
  if (!held) return;
  inbound->AwaitIdle();
  outbound->AwaitIdle();
  mutex.Unlock();
  held = false;
  HeldHere::Drop(mutex.Name());
}

bool ReceiptGenerationProcess::IsRunning() const { return inbound->IsRunning() || outbound->IsRunning(); }

std::map<std::string, std::string> ReceiptGenerationProcess::GetErrors() const {
  std::shared_lock guard(errorsLock);
  return errors;
}

void ReceiptGenerationProcess::AddError(const std::string& errorContext, const std::string& text) {
  std::unique_lock guard(errorsLock);
  errors[errorContext] = text;
}

void ReceiptGenerationProcess::RunPass(PeriodicWorker& worker, const std::string& category) {
  api::GetDocumentsFilter filter;
  filter.Category = category;
  api::PageCursors cursors("ReceiptGenerationProcess");
  while (worker.IsRunning()) {
    try {
      const auto page = documents.Search(filter, kPageSize, false, false);
      if (page.empty()) return;
      const std::string& key = page.back()->GetIndexKey();
      try {
        cursors.Follow(key);
      } catch (const utils::exception::Exception& error) {
        // The service gave no way on: searching again would send the same
        // page for ever.
        AddError("", zn1cutils::utf16_to_utf8(error.Message()));
        return;
      }
      filter.AfterIndexKey = key;
      const auto failures = replies.SendReceipts(page, worker.PowerOfAttorney());
      // By message id, so that the outcome does not depend on hashing.
      const std::map<std::string, std::exception_ptr> ordered(failures.begin(), failures.end());
      for (const auto& [messageId, failure] : ordered) {
        if (IsUnauthorized(failure)) std::rethrow_exception(failure);
        AddError(messageId, TextOf(failure));
      }
    } catch (...) {
      const auto failure = std::current_exception();
      AddError("", TextOf(failure));
      if (IsUnauthorized(failure)) {
        worker.Pause();
        return;
      }
      bool libraryError = false;
      try {
        std::rethrow_exception(failure);
      } catch (const liberror::Exception&) {
        libraryError = true;
      } catch (...) {
      }
      // A transport failure ends the pass: the next one comes after the
      // period, not at once against a service that is down.
      if (libraryError) return;
      worker.Pause();
      return;
    }
  }
}

}  // namespace core::zendra::patch
