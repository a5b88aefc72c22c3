#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto {
class AuthorizationPermission;
class OrganizationUser;
}  // namespace Zendra::Api::Proto
namespace Zendra::Api::Proto::Employees {
class Employee;
class EmployeePermissions;
}  // namespace Zendra::Api::Proto::Employees
namespace core::zendra::box {
class Box;
class Department;
}  // namespace core::zendra::box

namespace core::zendra::user {
class User;
}

namespace core::zendra::user::employee {

class UserPermissions;

// Whether the user may sign in; a blocked user without a reason reads
// "Not specified", an unblocked one has no reason whatever the message says.
class AuthorizationPermission {
 public:
  explicit AuthorizationPermission(const Zendra::Api::Proto::AuthorizationPermission& message);

  bool isBlocked;
  std::string blockReason;
};

// An employee's rights in a box; departments are looked up in the user's own box.
class EmployeePermissions {
 public:
  EmployeePermissions(const Zendra::Api::Proto::Employees::EmployeePermissions& message, const box::Box& box);

  bool IsAdministrator() const { return isAdministrator; }

  bool isAdministrator;
  std::int32_t documentsAccessLevel;
  std::shared_ptr<box::Department> department;                    // empty when unknown
  std::vector<std::shared_ptr<box::Department>> visibleDepartments;  // unknown ids left out
  std::shared_ptr<AuthorizationPermission> authorizationPermission;  // never empty
  std::map<std::string, bool> actions;                              // a later name wins
};

class EmployeeV2 {
 public:
  // An employee record of the service; the creation time is UTC.
  EmployeeV2(const Zendra::Api::Proto::Employees::Employee& message, const box::Box& box);
  // An organization user; only the current user shares the current
  // employee's permissions, creation time and chat flag.
  EmployeeV2(const Zendra::Api::Proto::OrganizationUser& message, const EmployeeV2& currentEmployee);

  bool GetCanBeInvitedForChat() const { return canBeInvitedForChat; }

  std::shared_ptr<User> user;                        // never empty
  std::shared_ptr<EmployeePermissions> permissions;  // may be empty
  core::utils::DateTime creationTime;
  std::string position;
  bool canBeInvitedForChat = false;
};

// An organization user with its user permissions.
class Employee {
 public:
  Employee(const Zendra::Api::Proto::OrganizationUser& message, std::string_view currentUserId, const box::Box& box);

  std::shared_ptr<User> user;
  std::shared_ptr<UserPermissions> permissions;
  core::utils::DateTime creationTime;  // always the empty date
  std::string position;
};

// Employees for boxes whose employee record is not asked from the service: an
// empty user with (respectively without) administrator rights and nothing else.
std::shared_ptr<EmployeeV2> MakeAdministratorEmployee(const box::Box& box);
std::shared_ptr<EmployeeV2> MakeOrdinaryEmployee(const box::Box& box);

}  // namespace core::zendra::user::employee
