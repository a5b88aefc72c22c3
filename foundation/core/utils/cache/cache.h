#pragma once

// Append-only caches of what the system fetched once and does not expect to
// change. Nothing is evicted or expires: a cache grows, is cleared, or is
// replaced whole. Values are shared pointers or shared futures, so copying
// one out only shares the cached object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core::utils::cache {

constexpr std::uint32_t Fnv1a(const unsigned char* bytes, std::size_t size, std::uint32_t hash = 0x811C9DC5u) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

// The index hash of a key type: 32-bit FNV-1a over the key's bytes. Key
// types of the domain bring it as their std::hash.
template <typename K>
struct KeyHash : std::hash<K> {};

template <>
struct KeyHash<std::string> {
  std::size_t operator()(const std::string& key) const noexcept {
    return Fnv1a(reinterpret_cast<const unsigned char*>(key.data()), key.size());
  }
};

// A workflow id: its four bytes, least significant first.
template <>
struct KeyHash<std::int32_t> {
  std::size_t operator()(std::int32_t key) const noexcept {
    const auto value = static_cast<std::uint32_t>(key);
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return Fnv1a(bytes, 4);
  }
};

template <typename K, typename V>
class ICache {
 public:
  // A copy of the value stored under the key, or nothing.
  virtual std::optional<V> Find(const K& key) const = 0;
  // The stored values in the order in which they were added.
  virtual std::vector<V> GetAll() const = 0;
  // The value stored under the key: an existing entry wins and `value` is
  // dropped; otherwise `value` is appended, indexed and returned.
  virtual V GetOrAdd(const K& key, const V& value) = 0;
  virtual void Clear() = 0;
  virtual ~ICache() = default;
};

// Without a lock: for one thread alone (while built from a list, or inside
// a locked composite).
template <typename K, typename V>
class Cache : public ICache<K, V> {
 public:
  using key_type = K;
  using value_type = V;

  Cache() {
    index.max_load_factor(1.0f);
    index.rehash(8);
  }

  std::optional<V> Find(const K& key) const override {
    const auto found = index.find(key);
    if (found == index.end()) return std::nullopt;
    return values[found->second];
  }

  std::vector<V> GetAll() const override { return values; }

  V GetOrAdd(const K& key, const V& value) override { return values[Insert(key, value)]; }

  void Clear() override {
    values.clear();
    index.clear();
  }

  // Non-virtual: a reference to the stored value, for locked callers that
  // copy it out themselves.
  const V& GetOrAddRef(const K& key, const V& value) { return values[Insert(key, value)]; }

  // Stores `value` when the key is absent; true when it did. For a caller
  // that must know whether the stored entry is its own.
  bool TryAdd(const K& key, const V& value) {
    const std::size_t before = values.size();
    Insert(key, value);
    return values.size() != before;
  }

  // Stores `value` under the key in place of any value there; a new key is
  // appended. Only for a caller that owns the entry it overwrites.
  void Assign(const K& key, const V& value) {
    const std::size_t before = values.size();
    const std::size_t position = Insert(key, value);
    if (values.size() == before) values[position] = value;
  }

 private:
  std::size_t Insert(const K& key, const V& value) {
    const auto found = index.find(key);
    if (found != index.end()) return found->second;
    const std::size_t position = values.size();
    values.push_back(value);
    try {
      index.emplace(key, position);
    } catch (...) {
      values.pop_back();
      throw;
    }
    return position;
  }

  std::vector<V> values;
  std::unordered_map<K, std::size_t, KeyHash<K>> index;
};

// A Cache behind a reader/writer lock: lookups run in parallel, changes
// exclude everything else. Every result is a copy made under the lock.
template <typename C, typename K = typename C::key_type, typename V = typename C::value_type>
class ThreadSafeCache : public ICache<K, V> {
 public:
  std::optional<V> Find(const K& key) const override {
    std::shared_lock lock(this->lock);
    return cache.Find(key);
  }

  std::vector<V> GetAll() const override {
    std::shared_lock lock(this->lock);
    return cache.GetAll();
  }

  V GetOrAdd(const K& key, const V& value) override {
    std::unique_lock lock(this->lock);
    return cache.GetOrAddRef(key, value);
  }

  void Clear() override {
    std::unique_lock lock(this->lock);
    cache.Clear();
  }

  bool TryAdd(const K& key, const V& value) {
    std::unique_lock lock(this->lock);
    return cache.TryAdd(key, value);
  }

  // The overwritten value is destroyed after the lock is released.
  void Assign(const K& key, const V& value) {
    std::optional<V> previous;
    std::unique_lock lock(this->lock);
    previous = cache.Find(key);
    cache.Assign(key, value);
  }

  // Puts `replacement` in place of everything stored. The old values are
  // destroyed after the lock is released, so that a destructor never runs
  // under it.
  void Replace(C replacement) {
    {
      std::unique_lock lock(this->lock);
      std::swap(cache, replacement);
    }
  }

 private:
  C cache;
  mutable std::shared_mutex lock;
};

// The stored shared pointer, or an empty one.
template <typename K, typename T>
std::shared_ptr<T> FindPtr(const ICache<K, std::shared_ptr<T>>& cache, const K& key) {
  auto found = cache.Find(key);
  return found ? std::move(*found) : nullptr;
}

template <typename T>
std::shared_ptr<T> FindPtr(const ICache<std::string, std::shared_ptr<T>>& cache, std::string_view key) {
  return FindPtr(cache, std::string(key));
}

// An empty pointer when the key is absent; otherwise waits for the stored
// future, outside the lock, and returns its value or rethrows what the
// fetch stored in it.
template <typename K, typename T>
std::shared_ptr<T> FindAndWait(const ICache<K, std::shared_future<std::shared_ptr<T>>>& cache, const K& key) {
  auto found = cache.Find(key);
  if (!found) return nullptr;
  if (!found->valid()) throw std::future_error(std::future_errc::no_state);
  return found->get();
}

}  // namespace core::utils::cache
