#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto {
class Department;
class Organization;
}  // namespace Zendra::Api::Proto
namespace core::zendra::content::common {
struct Address;
}

namespace core::zendra::box {

// The id of the head department, which stands for the organization itself.
inline constexpr std::string_view kHeadDepartmentId = "00000000-0000-0000-0000-000000000000";

// One department of an organization. Children are owned by their parent; the
// link upwards is weak, so a tree owns no cycle.
class Department {
 public:
  Department() = default;
  // Abbreviation and KPP present (possibly empty); the address only when the
  // message has one; no parent, no children.
  explicit Department(const Zendra::Api::Proto::Department& message);

  // Empty when the department has no parent or the parent is gone.
  std::shared_ptr<Department> GetParentDepartment() const { return parentDepartment.lock(); }

  std::string id;
  std::string name;
  std::optional<std::string> abbreviation;
  std::optional<std::string> kpp;
  std::shared_ptr<content::common::Address> address;
  std::vector<std::shared_ptr<Department>> subdepartments;
  std::weak_ptr<Department> parentDepartment;
  std::string parentDepartmentId;
};

// Departments by id, in byte order; each key views the id of the department
// it holds. Built once, sorted, and then only searched: a sorted vector.
class DepartmentMap {
 public:
  using value_type = std::pair<std::string_view, std::shared_ptr<Department>>;
  using const_iterator = std::vector<value_type>::const_iterator;

  DepartmentMap() = default;
  // The entries in strictly increasing order of their keys.
  explicit DepartmentMap(std::vector<value_type> sorted) : entries(std::move(sorted)) {}

  const_iterator begin() const { return entries.begin(); }
  const_iterator end() const { return entries.end(); }
  std::size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  void clear() { entries.clear(); }
  // The entry of this id, or end().
  const_iterator find(std::string_view id) const;
  // The department of this id; throws std::out_of_range when there is none.
  const std::shared_ptr<Department>& at(std::string_view id) const;

 private:
  std::vector<value_type> entries;
};

// The organization's departments under the head department
// ("Головное подразделение", "ГП", the organization's address), stored under
// kHeadDepartmentId. A later department with an id already present replaces
// the earlier one. Each department with a parent id hangs under that parent,
// or under the head department when the id is unknown or the link would close
// a cycle; children are in byte order of their ids. A department without a
// parent id has no parent, and the head department (also one that replaced
// it) never has one.
DepartmentMap BuildDepartmentTree(const Zendra::Api::Proto::Organization& organization);

}  // namespace core::zendra::box
