#pragma once

// The background receipt generation process of one box: two workers page
// through the box's inbound and outbound documents that owe receipts and
// send them, while a machine-wide named mutex per certificate and box lets
// only one such process run on the machine.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "core/api/get_documents.h"
#include "core/posting/document/document_context.h"
#include "foundation/core/utils/named_mutex.h"

namespace core::utils {
class Clock;
}
namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::patch {

// One thread that runs its callback pass after pass while started, waiting
// `period` on the clock between passes. It is made paused; the thread lives
// until the destructor stops and joins it.
class PeriodicWorker {
 public:
  using Callback = std::function<void(PeriodicWorker&)>;

  PeriodicWorker(std::chrono::milliseconds period, utils::Clock& clock, Callback callback);
  PeriodicWorker(const PeriodicWorker&) = delete;
  PeriodicWorker& operator=(const PeriodicWorker&) = delete;
  // Stops the thread and joins it: a pass under way finishes its page first.
  ~PeriodicWorker();

  // Keeps the power of attorney for the passes to come and un-pauses.
  void Start(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  // Takes effect before the next page; a worker asleep between passes
  // sleeps on, then waits for Start. Returns at once: the worker's own pass
  // calls it too.
  void Pause();
  // Waits until no pass is under way: after Pause, until the page at hand
  // has been sent.
  void AwaitIdle();
  // Neither paused nor stopped.
  bool IsRunning() const { return !paused && !stopped; }
  // A copy of the power of attorney given to Start, taken under its lock;
  // empty before the first Start.
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> PowerOfAttorney() const;

 private:
  void ThreadMain();

  const std::chrono::milliseconds period;
  utils::Clock& clock;
  const Callback callback;
  mutable std::mutex mutex;  // the power of attorney and every change a wait tests
  std::condition_variable startCondition;
  std::condition_variable sleepCondition;
  std::condition_variable idleCondition;
  bool busy = false;  // a pass is under way
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney;
  std::atomic<bool> paused{true};
  std::atomic<bool> stopped{false};
  std::thread thread;  // last: it starts once everything it reads is made
};

class ReceiptGenerationProcess {
 public:
  static constexpr std::chrono::milliseconds kPeriod{10000};
  static constexpr int kPageSize = 100;
  static constexpr char kInboundCategory[] = "Any.InboundHaveToCreateReceipt";
  static constexpr char kOutboundCategory[] = "Any.OutboundHaveToCreateReceipt";

  // Fails with E_ZENDRA_CLIENT_MAGIC_CERT when the context was not signed in
  // by a certificate; otherwise opens the named mutex without taking it and
  // starts both workers paused. Waits go through the context's clock.
  explicit ReceiptGenerationProcess(std::shared_ptr<api::BoxContext> context);
  ReceiptGenerationProcess(const ReceiptGenerationProcess&) = delete;
  ReceiptGenerationProcess& operator=(const ReceiptGenerationProcess&) = delete;
  // Never throws: pauses, stops and joins both workers, then releases the
  // named mutex when this process holds it (a failing release is dropped).
  ~ReceiptGenerationProcess();

  // Takes the named mutex unless this process already holds it (a try of
  // 100 ms) and, once held, starts both workers with the power of attorney.
  // A mutex held by another process object, here or in another host
  // process, leaves this one stopped, without error.
  void Start(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  // Pauses both workers and releases the named mutex whenever held, also
  // after both workers paused themselves. A page being sent is finished
  // first, so Stop may take as long as that page: another process that
  // takes the box at once would find its documents still due and send their
  // receipts again. The release must come from the thread that started.
  void Stop();
  // At least one worker runs.
  bool IsRunning() const;
  // Context (a message id, or empty for a whole pass) -> the latest error text.
  std::map<std::string, std::string> GetErrors() const;

 private:
  void RunPass(PeriodicWorker& worker, const std::string& category);
  void AddError(const std::string& context, const std::string& text);

  std::shared_ptr<api::BoxContext> context;
  document::DocumentContext replies;
  api::GetDocuments documents;
  mutable std::shared_mutex errorsLock;
  std::map<std::string, std::string> errors;
  utils::NamedMutex mutex;
  std::mutex control;  // Start, Stop and the destructor, and `held`
  bool held = false;
  std::unique_ptr<PeriodicWorker> inbound;
  std::unique_ptr<PeriodicWorker> outbound;
};

}  // namespace core::zendra::patch
