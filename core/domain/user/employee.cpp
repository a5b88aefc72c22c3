/*
 * Turns service messages into employee models: an employee record becomes an EmployeeV2 whose
 * EmployeePermissions resolve departments through the Box, and an organization user becomes either
 * an EmployeeV2 borrowing from the current employee or an Employee with UserPermissions. The
 * factories at the end build a record in memory and pass it through the record constructor.
 */
#include "core/domain/user/employee.h"

#include "core/domain/box/box.h"
#include "core/domain/user/user.h"
#include "core/domain/user/user_permissions.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace core::zendra::user::employee {

AuthorizationPermission::AuthorizationPermission(const Zendra::Api::Proto::AuthorizationPermission& message)
    : isBlocked(message.isblocked()) {
  // UserPermissions writes 'Not Specified' with a capital S, so the two placeholder texts differ.
  if (isBlocked) blockReason = message.blockreason().empty() ? "Not specified" : message.blockreason();
}

// Protobuf returns a default instance for an unset submessage, so authorizationPermission is
// always built and then reads as not blocked.
EmployeePermissions::EmployeePermissions(const Zendra::Api::Proto::Employees::EmployeePermissions& message,
                                         const box::Box& box)
    : isAdministrator(message.isadministrator()),
      documentsAccessLevel(message.documentaccesslevel()),
      department(box.GetDepartment(message.userdepartmentid())),
      authorizationPermission(std::make_shared<AuthorizationPermission>(message.authorizationpermission())) {
  // Ids [a, x, b] with x unknown give [a, b], so positions need not match selecteddepartmentids; a
  // repeated id is added twice.
  for (const auto& id : message.selecteddepartmentids()) {
    if (const auto& found = box.GetDepartment(id)) visibleDepartments.push_back(found);
  }
  for (const auto& action : message.actions()) actions[action.name()] = action.isallowed();
}

// User's UserV2 constructor sets isCurrentUser to true, so the user of a record-built employee
// always counts as current.
EmployeeV2::EmployeeV2(const Zendra::Api::Proto::Employees::Employee& message, const box::Box& box)
    : user(std::make_shared<User>(message.user())),
      permissions(std::make_shared<EmployeePermissions>(message.permissions(), box)),
      creationTime(static_cast<std::int64_t>(message.creationtimestamp().ticks()), core::utils::DateTime::kUtc),
      position(message.position()),
      canBeInvitedForChat(message.canbeinvitedforchat()) {}

EmployeeV2::EmployeeV2(const Zendra::Api::Proto::OrganizationUser& message, const EmployeeV2& currentEmployee)
    : user(std::make_shared<User>(message, currentEmployee.user->id)), position(message.permissions().jobtitle()) {
  if (user->isCurrentUser) {
    // Copies the pointer, so both employees share one EmployeePermissions object; for any other
    // user it stays empty.
    permissions = currentEmployee.permissions;
    creationTime = currentEmployee.creationTime;
    canBeInvitedForChat = currentEmployee.canBeInvitedForChat;
  }
}

Employee::Employee(const Zendra::Api::Proto::OrganizationUser& message, std::string_view currentUserId,
                   const box::Box& box)
    : user(std::make_shared<User>(message, currentUserId)),
      permissions(std::make_shared<UserPermissions>(message.permissions(), box)),
      position(message.permissions().jobtitle()) {}

namespace {
// The user submessage is left unset, so User is built from a default UserV2.
std::shared_ptr<EmployeeV2> MakeEmployee(const box::Box& box, bool administrator) {
  Zendra::Api::Proto::Employees::Employee message;
  auto& permissions = *message.mutable_permissions();
  permissions.set_isadministrator(administrator);
  // The schema's default level is "unknown" (-1); these employees have level 0.
  permissions.set_documentaccesslevel(Zendra::Api::Proto::DepartmentOnly);
  return std::make_shared<EmployeeV2>(message, box);
}
}  // namespace

std::shared_ptr<EmployeeV2> MakeAdministratorEmployee(const box::Box& box) { return MakeEmployee(box, true); }
std::shared_ptr<EmployeeV2> MakeOrdinaryEmployee(const box::Box& box) { return MakeEmployee(box, false); }

}  // namespace core::zendra::user::employee
