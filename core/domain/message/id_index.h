#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace core::zendra::message {

// The first eight bytes of an id as one number (zeros past its end), which
// orders ids as their bytes do wherever two prefixes differ.
inline std::uint64_t IdPrefix(std::string_view id) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, id.data(), id.size() < 8 ? id.size() : 8);
  std::uint64_t value = 0;
  for (unsigned char byte : bytes) value = (value << 8) | byte;
  return value;
}

// Byte order of ids, deciding most pairs by their prefixes, so that sorting
// many ids seldom calls memcmp.
inline bool IdLess(std::string_view a, std::string_view b) {
  const std::uint64_t pa = IdPrefix(a), pb = IdPrefix(b);
  if (pa != pb) return pa < pb;
  return a < b;
}

// An ordered map from entity ids to values, kept as one sorted vector: filled
// by Add, then sealed once, then only searched. Where an id was added more
// than once, the value added last is kept. The ids are views into texts that
// must outlive the index.
template <class T>
class IdIndex {
 public:
  using value_type = std::pair<std::string_view, T>;

  void Reserve(std::size_t count) { items.reserve(count); }
  void Add(std::string_view id, T value) { items.emplace_back(id, std::move(value)); }

  void Seal() {
    std::stable_sort(items.begin(), items.end(),
                     [](const value_type& a, const value_type& b) { return IdLess(a.first, b.first); });
    // Of each run of equal ids keep the last, which stable sorting left last.
    auto kept = items.begin();
    for (auto it = items.begin(); it != items.end(); ++it) {
      auto next = it + 1;
      if (next != items.end() && next->first == it->first) continue;
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
    items.erase(kept, items.end());
  }

  // Takes items already sorted by id, each id once.
  void AssignSorted(std::vector<value_type> sorted) { items = std::move(sorted); }

  // The value under `id`, or null.
  const T* Find(std::string_view id) const {
    auto it = std::lower_bound(items.begin(), items.end(), id,
                               [](const value_type& item, std::string_view key) { return IdLess(item.first, key); });
    return it != items.end() && it->first == id ? &it->second : nullptr;
  }

  std::size_t size() const { return items.size(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }

 private:
  std::vector<value_type> items;
};

}  // namespace core::zendra::message
