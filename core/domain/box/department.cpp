#include "core/domain/box/department.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/content/common/address.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::box {

Department::Department(const Zendra::Api::Proto::Department& message)
    : id(message.id()),
      name(message.name()),
      abbreviation(message.abbreviation()),
      kpp(message.kpp()),
      parentDepartmentId(message.parentdepartmentid()) {
  if (message.has_address()) address = content::common::Address::FromProto(message.address());
}

namespace {

std::shared_ptr<Department> MakeHeadDepartment() {
  auto head = std::make_shared<Department>();
  head->id = kHeadDepartmentId;
  head->name = "Головное подразделение";
  head->abbreviation = "ГП";
  return head;
}

// An id with its first eight bytes as a big-endian number, so that most
// comparisons of ids never leave the array being sorted.
struct SortKey {
  std::uint64_t prefix;
  std::string_view id;
  std::uint32_t entry;  // position in the list, head department first

  explicit SortKey(std::string_view text, std::uint32_t position = 0) : prefix(0), id(text), entry(position) {
    for (std::size_t i = 0; i < 8; ++i)
      prefix = prefix << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  }
  // Byte order of the ids; a zero-padded prefix ties only when the ids
  // themselves decide.
  bool operator<(const SortKey& other) const {
    if (prefix != other.prefix) return prefix < other.prefix;
    return id < other.id;
  }
  bool Same(const SortKey& other) const { return prefix == other.prefix && id == other.id; }
};

constexpr std::uint32_t kNone = UINT32_MAX;

}  // namespace

DepartmentMap::const_iterator DepartmentMap::find(std::string_view id) const {
  const auto found = std::lower_bound(entries.begin(), entries.end(), id,
                                      [](const value_type& entry, std::string_view key) { return entry.first < key; });
  return found != entries.end() && found->first == id ? found : entries.end();
}

const std::shared_ptr<Department>& DepartmentMap::at(std::string_view id) const {
  const auto found = find(id);
  if (found == entries.end()) throw std::out_of_range("map::at");
  return found->second;
}

DepartmentMap BuildDepartmentTree(const Zendra::Api::Proto::Organization& organization) {
  // Each department with its parent id, read now, while the department is
  // at hand, rather than later in key order.
  struct Entry {
    std::shared_ptr<Department> department;
    SortKey parent;
    explicit Entry(std::shared_ptr<Department> made)
        : department(std::move(made)), parent(department->parentDepartmentId) {}
  };
  const auto& messages = organization.departments();
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(messages.size()) + 1);
  entries.emplace_back(MakeHeadDepartment());
  for (const auto& message : messages) entries.emplace_back(std::make_shared<Department>(message));

  // Ids in byte order; of equal ids the later entry wins.
  std::vector<SortKey> keys;
  keys.reserve(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) keys.emplace_back(entries[i].department->id, i);
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a < b) return true;
    if (b < a) return false;
    return a.entry < b.entry;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i + 1 < keys.size() && keys[i + 1].Same(keys[i])) continue;
    keys[kept++] = keys[i];
  }
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(kept), keys.end());

  std::vector<DepartmentMap::value_type> sorted;
  sorted.reserve(keys.size());
  for (const SortKey& key : keys) sorted.emplace_back(key.id, entries[key.entry].department);
  DepartmentMap map(std::move(sorted));

  const auto headKey = std::lower_bound(keys.begin(), keys.end(), SortKey(kHeadDepartmentId));
  const std::uint32_t top = static_cast<std::uint32_t>(headKey - keys.begin());
  entries[keys[top].entry].department->address = content::common::Address::FromProto(organization.address());

  // Parents by position in `keys`, decided in key order. The links made so
  // far form a forest, so a new link closes a cycle exactly when the
  // department is the parent or one of its ancestors; a department that has
  // no children yet cannot be an ancestor of anything. The head department
  // stays the root, even when an entry that replaced it names a parent.
  struct Link {
    std::uint32_t parent = kNone;
    std::uint32_t children = 0;
  };
  std::vector<Link> links(keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const SortKey& wanted = entries[keys[i].entry].parent;
    if (wanted.id.empty() || i == top) continue;
    const auto found = std::lower_bound(keys.begin(), keys.end(), wanted);
    std::uint32_t parent =
        found == keys.end() || !found->Same(wanted) ? top : static_cast<std::uint32_t>(found - keys.begin());
    if (parent == i) parent = top;
    if (parent != top && links[i].children > 0)
      for (std::uint32_t node = parent; node != kNone; node = links[node].parent)
        if (node == i) {
          parent = top;
          break;
        }
    links[i].parent = parent;
    ++links[parent].children;
  }

  // Children in key order, each vector sized once.
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    if (links[i].parent == kNone) continue;
    const std::shared_ptr<Department>& department = entries[keys[i].entry].department;
    const std::shared_ptr<Department>& parent = entries[keys[links[i].parent].entry].department;
    department->parentDepartment = parent;
    if (parent->subdepartments.empty()) parent->subdepartments.reserve(links[links[i].parent].children);
    parent->subdepartments.push_back(department);
  }
  return map;
}

}  // namespace core::zendra::box
