#pragma once

// The receipt process's world: the loopback box whose documents owe
// receipts, its document search paged per filter category, and a clock on
// which the workers' period passes only when the test lets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/utils/clock.h"
#include "receipt_docflow.h"

namespace receipts_test {

inline constexpr char kInbound[] = "Any.InboundHaveToCreateReceipt";
inline constexpr char kOutbound[] = "Any.OutboundHaveToCreateReceipt";

// Sleeps pass at once; a wait on a condition lasts until its predicate
// holds or the test lets it reach its deadline. Each wait has its own turn:
// Allow ends waits that had begun when it was called, in the order they
// began, never one that begins after it, so that a worker whose wait ends
// cannot come round and take the turn meant for another worker's wait.
class HeldClock final : public core::utils::Clock {
 public:
  time_point now() override { return time_point(duration(now_.load())); }
  void sleep_until(time_point deadline) override { MoveTo(deadline); }
  bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, time_point deadline,
                  const std::function<bool()>& ready) override {
    std::uint64_t ticket = 0;
    {
      std::lock_guard guard(mutex_);
      ticket = begun_++;
      waiting_.insert(ticket);
      waits_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now()));
    }
    while (!ready()) {
      if (Released(ticket)) {
        MoveTo(deadline);
        return ready();
      }
      condition.wait_for(lock, std::chrono::milliseconds(2));
    }
    End(ticket);
    return true;
  }

  // Lets the `count` earliest waits still going on reach their deadlines.
  // The test calls it once it has seen those waits begin.
  void Allow(std::size_t count) {
    std::lock_guard guard(mutex_);
    if (waiting_.size() < count) {
      ADD_FAILURE() << "allowed " << count << " waits to end while " << waiting_.size() << " were going on";
    }
    for (auto wait = waiting_.begin(); count > 0 && wait != waiting_.end(); --count) {
      released_.insert(*wait);
      wait = waiting_.erase(wait);
    }
  }
  // The length of every wait begun so far.
  std::vector<std::chrono::milliseconds> Waits() const {
    std::lock_guard guard(mutex_);
    return waits_;
  }

 private:
  bool Released(std::uint64_t ticket) {
    std::lock_guard guard(mutex_);
    return released_.erase(ticket) > 0;
  }
  // A wait that its predicate ended gives up its place, and any turn that
  // came too late for it.
  void End(std::uint64_t ticket) {
    std::lock_guard guard(mutex_);
    waiting_.erase(ticket);
    released_.erase(ticket);
  }
  void MoveTo(time_point moment) {
    auto current = now_.load();
    const auto target = moment.time_since_epoch().count();
    while (current < target && !now_.compare_exchange_weak(current, target)) {
    }
  }

  std::atomic<duration::rep> now_{0};
  mutable std::mutex mutex_;
  std::uint64_t begun_ = 0;
  std::set<std::uint64_t> waiting_;
  std::set<std::uint64_t> released_;
  std::vector<std::chrono::milliseconds> waits_;
};

// One listed document: its message, its entity and its index key.
struct Listed {
  int message;
  int entity;
  std::string key;
};
using Page = std::vector<Listed>;

class ReceiptWorkerService : public ReceiptDocflow {
 protected:
  ReceiptWorkerService() {
    service.Handle("GET", "/V3/GetDocuments", [this](const Received& request, std::size_t) {
      const auto category = QueryValue(request.target, "filterCategory");
      const auto after = QueryValue(request.target, "afterIndexKey");
      std::lock_guard guard(lock);
      if (refused.count(category)) return Reply::With(401, "token expired");
      proto::Documents::DocumentList list;
      const auto& pages = listed[category];
      // The first page, or the one after the page that ended with `after`.
      for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool next = after.empty() ? i == 0 : i > 0 && !pages[i - 1].empty() && pages[i - 1].back().key == after;
        if (!next) continue;
        for (const auto& document : pages[i]) {
          auto record = Record(document);
          record.set_indexkey(document.key);
          *list.add_documents() = record;
        }
        break;
      }
      list.set_totalcount(list.documents_size());
      return Reply::With(200, list.SerializeAsString());
    });
    context->SetClock(held);
  }

  void List(const std::string& category, std::vector<Page> pages) {
    std::lock_guard guard(lock);
    listed[category] = std::move(pages);
  }
  void Refuse(const std::string& category) {
    std::lock_guard guard(lock);
    refused.insert(category);
  }

  void Admit() {
    std::lock_guard guard(lock);
    refused.clear();
  }

  std::vector<std::string> Searches(const std::string& category) const {
    std::vector<std::string> targets;
    for (const auto& request : Sent("/V3/GetDocuments"))
      if (QueryValue(request.target, "filterCategory") == category) targets.push_back(request.target);
    return targets;
  }

  HeldClock held;

  // Both workers have searched `inbound` and `outbound` times and waited
  // `waits` times in all; a failure says what was seen instead.
  testing::AssertionResult Settled(std::size_t inbound, std::size_t outbound, std::size_t waits) {
    std::size_t seen[3] = {};
    const auto counts = [&] {
      seen[0] = Searches(kInbound).size();
      seen[1] = Searches(kOutbound).size();
      seen[2] = held.Waits().size();
      return seen[0] == inbound && seen[1] == outbound && seen[2] == waits;
    };
    if (Eventually(counts)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "searched " << seen[0] << " inbound and " << seen[1] << " outbound, waited "
                                       << seen[2] << " times";
  }

 private:
  // Called under the lock: the document as its message now stands.
  proto::Documents::Document Record(const Listed& document) {
    for (const auto& entity : messages[MessageId(document.message)].entities())
      if (entity.entityid() == EntityId(document.entity)) return entity.documentinfo();
    ADD_FAILURE() << "listed a document that is not served: " << document.message << "/" << document.entity;
    return {};
  }

  std::map<std::string, std::vector<Page>> listed;
  std::set<std::string> refused;
};

}  // namespace receipts_test
