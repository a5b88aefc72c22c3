#include "core/domain/box/department.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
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
};

constexpr std::uint32_t kNone = UINT32_MAX;

}  // namespace

DepartmentMap BuildDepartmentTree(const Zendra::Api::Proto::Organization& organization) {
  const auto& messages = organization.departments();
  std::vector<std::shared_ptr<Department>> entries;
  entries.reserve(static_cast<std::size_t>(messages.size()) + 1);
  entries.push_back(MakeHeadDepartment());
  for (const auto& message : messages) entries.push_back(std::make_shared<Department>(message));

  // Ids in byte order; of equal ids the later entry wins.
  std::vector<SortKey> keys;
  keys.reserve(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) keys.emplace_back(entries[i]->id, i);
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a < b) return true;
    if (b < a) return false;
    return a.entry < b.entry;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i + 1 < keys.size() && keys[i + 1].id == keys[i].id) continue;
    keys[kept++] = keys[i];
  }
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(kept), keys.end());

  DepartmentMap map;
  for (const SortKey& key : keys) map.emplace_hint(map.end(), key.id, entries[key.entry]);

  const auto headKey = std::lower_bound(keys.begin(), keys.end(), SortKey(kHeadDepartmentId));
  const std::uint32_t top = static_cast<std::uint32_t>(headKey - keys.begin());
  const std::shared_ptr<Department>& head = entries[keys[top].entry];
  head->address = content::common::Address::FromProto(organization.address());

  // Parents by position in `keys`, decided in key order. The links made so
  // far form a forest, so a new link closes a cycle exactly when the
  // department is the parent or one of its ancestors; a department that has
  // no children yet cannot be an ancestor of anything. The head department
  // stays the root, even when an entry that replaced it names a parent.
  std::vector<std::uint32_t> parents(keys.size(), kNone);
  std::vector<std::uint32_t> children(keys.size(), 0);
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const Department& department = *entries[keys[i].entry];
    if (department.parentDepartmentId.empty() || i == top) continue;
    const SortKey wanted(department.parentDepartmentId);
    const auto found = std::lower_bound(keys.begin(), keys.end(), wanted);
    std::uint32_t parent =
        found == keys.end() || found->id != wanted.id ? top : static_cast<std::uint32_t>(found - keys.begin());
    if (parent == i) parent = top;
    if (parent != top && children[i] > 0)
      for (std::uint32_t node = parent; node != kNone; node = parents[node])
        if (node == i) {
          parent = top;
          break;
        }
    parents[i] = parent;
    ++children[parent];
  }

  // Children in key order, each vector sized once.
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    if (children[i] > 0) entries[keys[i].entry]->subdepartments.reserve(children[i]);
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    if (parents[i] == kNone) continue;
    const std::shared_ptr<Department>& department = entries[keys[i].entry];
    const std::shared_ptr<Department>& parent = entries[keys[parents[i]].entry];
    department->parentDepartment = parent;
    parent->subdepartments.push_back(department);
  }
  return map;
}

}  // namespace core::zendra::box
