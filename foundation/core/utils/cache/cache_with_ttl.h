#pragma once

// A bounded cache whose entries carry a lifetime. Expired entries are not
// hidden from lookups; they leave only when an insertion finds the cache
// full, and then all of them leave together. When none has expired, the
// least recently used entry makes room.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "foundation/core/utils/clock.h"

namespace core::utils::cache {

template <typename K, typename V>
class CacheWithTTL {
 public:
  // Ages are read from `clock`, which must outlive the cache.
  CacheWithTTL(std::uint32_t capacity, std::chrono::seconds lifetime, Clock& clock = SteadyClock())
      : capacity(capacity), lifetime(lifetime), clock(&clock) {}
  virtual ~CacheWithTTL() = default;

  CacheWithTTL(const CacheWithTTL&) = delete;
  CacheWithTTL& operator=(const CacheWithTTL&) = delete;

  // A copy of the value under the key, or nothing. A hit makes the entry
  // young again, whatever its age.
  std::optional<V> Find(const K& key) const {
    std::shared_lock lock(mutex);
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    // Readers share the lock, so the refresh is an atomic store.
    found->second.lastUse.store(Now(), std::memory_order_relaxed);
    return found->second.value;
  }

  // Replaces the value of a present key (its lifetime stays); otherwise, on
  // a full cache, first removes every expired entry or, when none has
  // expired, the least recently used one.
  void Put(const K& key, V value) {
    std::unique_lock lock(mutex);
    const auto now = Now();
    if (const auto present = entries.find(key); present != entries.end()) {
      present->second.value = std::move(value);
      present->second.lastUse.store(now, std::memory_order_relaxed);
      return;
    }
    if (entries.size() >= capacity) MakeRoom(now);
    entries.emplace(std::piecewise_construct, std::forward_as_tuple(key),
                    std::forward_as_tuple(std::move(value), lifetime, now));
  }

 private:
  // Time in 100 ns units.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

  struct Entry {
    Entry(V value, std::chrono::seconds lifetime, std::int64_t lastUse)
        : value(std::move(value)), lifetime(lifetime), lastUse(lastUse) {}

    V value;
    std::chrono::seconds lifetime;
    mutable std::atomic<std::int64_t> lastUse;
  };

  std::int64_t Now() const { return std::chrono::duration_cast<Ticks>(clock->now().time_since_epoch()).count(); }

  void MakeRoom(std::int64_t now) {
    bool removed = false;
    auto oldest = entries.end();
    std::int64_t oldestUse = 0;
    for (auto it = entries.begin(); it != entries.end();) {
      const auto lastUse = it->second.lastUse.load(std::memory_order_relaxed);
      if (now - lastUse > std::chrono::duration_cast<Ticks>(it->second.lifetime).count()) {
        it = entries.erase(it);
        removed = true;
        continue;
      }
      if (oldest == entries.end() || lastUse < oldestUse) {
        oldest = it;
        oldestUse = lastUse;
      }
      ++it;
    }
    if (!removed && oldest != entries.end()) entries.erase(oldest);
  }

  std::uint32_t capacity;
  std::chrono::seconds lifetime;
  Clock* clock;
  std::unordered_map<K, Entry> entries;
  mutable std::shared_mutex mutex;
};

}  // namespace core::utils::cache
