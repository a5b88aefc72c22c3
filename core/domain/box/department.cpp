#include "core/domain/box/department.h"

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

// Whether `department` is `candidate` or one of its ancestors, as linked so far.
bool IsSelfOrAncestor(const Department* department, const Department* candidate) {
  for (const Department* node = candidate; node != nullptr; node = node->parentDepartment.lock().get()) {
    if (node == department) return true;
  }
  return false;
}

}  // namespace

DepartmentMap BuildDepartmentTree(const Zendra::Api::Proto::Organization& organization) {
  DepartmentMap map;
  auto head = MakeHeadDepartment();
  map.emplace(head->id, head);

  for (const auto& message : organization.departments()) {
    auto department = std::make_shared<Department>(message);
    auto [it, inserted] = map.try_emplace(department->id, department);
    if (!inserted) {
      // The key views the stored department's id, so a replacement replaces
      // the key as well.
      auto node = map.extract(it);
      node.key() = department->id;
      node.mapped() = std::move(department);
      map.insert(std::move(node));
    }
  }

  const std::shared_ptr<Department>& top = map.at(kHeadDepartmentId);
  top->address = content::common::Address::FromProto(organization.address());

  // The links made so far form a forest, so a new link closes a cycle exactly
  // when the department is the parent or one of its ancestors; a department
  // that has no children yet cannot be an ancestor of anything.
  // The head department stays the root, even when an entry that replaced it
  // names a parent.
  for (const auto& [key, department] : map) {
    if (department->parentDepartmentId.empty() || department == top) continue;
    auto found = map.find(department->parentDepartmentId);
    std::shared_ptr<Department> parent = found == map.end() ? top : found->second;
    if (parent == department ||
        (!department->subdepartments.empty() && IsSelfOrAncestor(department.get(), parent.get()))) {
      parent = top;
    }
    department->parentDepartment = parent;
    parent->subdepartments.push_back(department);
  }
  return map;
}

}  // namespace core::zendra::box
