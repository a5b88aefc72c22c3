/*
 * Tests the user and employee models built from protobuf messages against a box that resolves
 * department ids. AuthorizationPermission and UserPermissions both read the block state.
 * EmployeePermissions and UserPermissions resolve departments through the box but handle unknown
 * ids differently. EmployeeV2 is built either from an employee record or from an organization user
 * plus the current employee, whose permissions, creation time and chat flag it shares only when
 * the ids match. Ready-made administrator and ordinary employees carry only empty defaults.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/content/common/full_name.h"
#include "core/domain/box/box.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "core/domain/user/user_permissions.h"
#include "support/environment.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace {

using namespace core::zendra::user;
using namespace core::zendra::user::employee;

// Two top-level departments, d1 and d2, with empty parent ids, so lookups of either succeed and
// any other id fails.
std::shared_ptr<core::zendra::box::Box> BoxWithDepartments() {
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
  for (const char* id : {"d1", "d2"}) {
    auto& department = *organization.add_departments();
    department.set_id(id);
    department.set_parentdepartmentid("");
  }
  return core::zendra::box::MakeBoxFromOrganization(organization);
}

std::vector<std::string> Ids(const std::vector<std::shared_ptr<core::zendra::box::Department>>& departments) {
  std::vector<std::string> ids;
  // Null departments show as "-", so unresolved ids stay visible in the compared list.
  for (const auto& department : departments) ids.push_back(department ? department->id : "-");
  return ids;
}

// A reason is kept only for a blocked user; a missing or empty one becomes a fixed text, spelled
// "Not specified" by AuthorizationPermission but "Not Specified" by UserPermissions.
TEST(AuthorizationPermission, ReasonOnlyWhenBlocked) {
  struct Case {
    bool blocked;
    const char* reason;  // nullptr: absent
    std::string employeeReason, userReason;
  } cases[] = {
      {true, nullptr, "Not specified", "Not Specified"},
      {true, "", "Not specified", "Not Specified"},
      {true, "долг", "долг", "долг"},
      {false, "долг", "", ""},
  };
  auto box = BoxWithDepartments();
  for (const auto& c : cases) {
    Zendra::Api::Proto::AuthorizationPermission message;
    message.set_isblocked(c.blocked);
    if (c.reason) message.set_blockreason(c.reason);
    AuthorizationPermission permission(message);
    EXPECT_EQ(permission.isBlocked, c.blocked);
    EXPECT_EQ(permission.blockReason, c.employeeReason);

    Zendra::Api::Proto::OrganizationUserPermissions user;
    *user.mutable_authorizationpermission() = message;
    UserPermissions permissions(user, *box);
    EXPECT_EQ(permissions.IsBlocked(), c.blocked);
    EXPECT_EQ(permissions.BlockReason(), c.userReason);
  }
  // With no authorization permission in the message, the user is not blocked and has no reason.
  UserPermissions unset(Zendra::Api::Proto::OrganizationUserPermissions(), *box);
  EXPECT_FALSE(unset.IsBlocked());
  EXPECT_EQ(unset.BlockReason(), "");
}

TEST(EmployeePermissions, LooksDepartmentsUpInTheBox) {
  auto box = BoxWithDepartments();
  Zendra::Api::Proto::Employees::EmployeePermissions message;
  message.set_userdepartmentid("d2");
  message.set_isadministrator(true);
  // The unknown id sits between two known ones to show how each model treats it.
  for (const char* id : {"d2", "unknown", "d1"}) message.add_selecteddepartmentids(id);
  for (auto [name, allowed] : {std::pair{"Sign", true}, {"Delete", true}, {"Sign", false}}) {
    auto& action = *message.add_actions();
    action.set_name(name);
    action.set_isallowed(allowed);
  }
  EmployeePermissions permissions(message, *box);
  EXPECT_TRUE(permissions.IsAdministrator());
  EXPECT_EQ(permissions.department, box->GetDepartment("d2"));
  // EmployeePermissions drops ids the box cannot resolve and keeps the rest in message order.
  EXPECT_EQ(Ids(permissions.visibleDepartments), (std::vector<std::string>{"d2", "d1"}));
  // Actions go into a map by name, so the later Sign entry overrides the earlier one.
  EXPECT_EQ(permissions.actions, (std::map<std::string, bool>{{"Delete", true}, {"Sign", false}}));
  // An authorization permission object exists even though the message sets none.
  EXPECT_FALSE(permissions.authorizationPermission->isBlocked);

  message.set_userdepartmentid("unknown");
  // An unknown user department resolves to null.
  EXPECT_FALSE(EmployeePermissions(message, *box).department);

  Zendra::Api::Proto::OrganizationUserPermissions user;
  user.set_userdepartmentid("d1");
  for (const char* id : {"unknown", "d2"}) user.add_selecteddepartmentids(id);
  UserPermissions userPermissions(user, *box);
  EXPECT_EQ(userPermissions.UserDepartment(), box->GetDepartment("d1"));
  // UserPermissions, unlike EmployeePermissions, keeps a null entry for an unknown selected id.
  EXPECT_EQ(Ids(userPermissions.SelectedDepartments()), (std::vector<std::string>{"-", "d2"}));
}

// The access level is a closed enumeration of the schema: a value outside it
// does not parse into the field, which then reads the schema's default.
TEST(EmployeePermissions, AccessLevelInAndOutOfRange) {
  auto box = BoxWithDepartments();
  struct Case {
    int wire;
    std::int32_t level;
  } cases[] = {{0, 0}, {3, 3}, {-1, -1}, {7, -1}};
  for (const auto& c : cases) {
    Zendra::Api::Proto::Employees::EmployeePermissions message;
    std::string bytes;
    bytes.push_back(0x18);  // field 3, varint
    // A negative value is sign-extended to 64 bits first, so -1 takes ten bytes on the wire.
    std::uint64_t value = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.wire));
    do {
      std::uint8_t octet = value & 0x7f;
      value >>= 7;
      // Seven bits go in each byte, low bits first, with the top bit set on every byte but the
      // last.
      bytes.push_back(static_cast<char>(value ? octet | 0x80 : octet));
    } while (value);
    ASSERT_TRUE(message.ParsePartialFromString(bytes));
    EXPECT_EQ(EmployeePermissions(message, *box).documentsAccessLevel, c.level) << c.wire;

    Zendra::Api::Proto::OrganizationUserPermissions user;
    // The same bytes are expected to fill the access level of OrganizationUserPermissions too.
    ASSERT_TRUE(user.ParsePartialFromString(bytes));
    EXPECT_EQ(UserPermissions(user, *box).DocumentsAccessLevel(), c.level) << c.wire;
  }
}

TEST(EmployeeV2, FromEmployeeRecord) {
  // The creation time is UTC whatever the process's time zone.
  const ztest::TimeZoneFor zone("Asia/Vladivostok");
  auto box = BoxWithDepartments();
  Zendra::Api::Proto::Employees::Employee message;
  message.mutable_user()->set_id("u1");
  message.mutable_user()->set_extratext2("extra");
  message.mutable_user()->mutable_fullname()->set_lastname("Петров");
  message.mutable_user()->mutable_fullname()->set_firstname("Пётр");
  message.mutable_permissions()->set_userdepartmentid("d1");
  message.set_position("Бухгалтер");
  message.set_canbeinvitedforchat(true);
  message.mutable_creationtimestamp()->set_ticks(637134336000000000);  // 2020-01-01 00:00 UTC

  // Built from an employee record, the employee counts as the current user, and its extra text
  // comes from extratext2.
  EmployeeV2 employee(message, *box);
  EXPECT_EQ(employee.user->id, "u1");
  EXPECT_TRUE(employee.user->isCurrentUser);
  EXPECT_EQ(employee.user->fullName->ToString(), "Петров Пётр ");
  EXPECT_EQ(employee.user->extraText, "extra");
  EXPECT_EQ(employee.permissions->department, box->GetDepartment("d1"));
  EXPECT_EQ(employee.creationTime.ToDateTimeString(), "01.01.2020 00:00:00");
  // The creation time is marked with kind 1.
  EXPECT_EQ(employee.creationTime.kind, 1);
  EXPECT_EQ(employee.position, "Бухгалтер");
  EXPECT_TRUE(employee.GetCanBeInvitedForChat());

  message.clear_creationtimestamp();
  EmployeeV2 noTime(message, *box);
  // Without a timestamp the time is year 1 but still of kind 1.
  EXPECT_EQ(noTime.creationTime.value.wYear, 1);
  EXPECT_EQ(noTime.creationTime.kind, 1);
}

TEST(EmployeeV2, OrganizationUserSharesOnlyTheCurrentEmployeesRights) {
  auto box = BoxWithDepartments();
  Zendra::Api::Proto::Employees::Employee me;
  me.mutable_user()->set_id("me");
  me.set_canbeinvitedforchat(true);
  me.mutable_creationtimestamp()->set_ticks(637134336000000000);
  EmployeeV2 current(me, *box);

  Zendra::Api::Proto::OrganizationUser message;
  message.set_id("me");
  message.set_name("Петров");
  message.mutable_permissions()->set_jobtitle("Директор");
  // The organization user takes the current employee's permissions pointer, creation time and chat
  // flag because its id equals the current employee's.
  EmployeeV2 self(message, current);
  EXPECT_TRUE(self.user->isCurrentUser);
  EXPECT_EQ(self.permissions, current.permissions);
  EXPECT_EQ(self.creationTime.ToDateTimeString(), "01.01.2020 00:00:00");
  EXPECT_TRUE(self.canBeInvitedForChat);
  EXPECT_EQ(self.position, "Директор");
  // The single name field fills only the surname, and the first name stays absent.
  EXPECT_EQ(self.user->fullName->Surname, "Петров");
  EXPECT_FALSE(self.user->fullName->FirstName);
  EXPECT_EQ(self.user->extraText, "");

  // Ids compare with case, so "ME" is another user: no permissions, a year-1 time of kind 0, and
  // no chat invitation.
  message.set_id("ME");
  EmployeeV2 other(message, current);
  EXPECT_FALSE(other.user->isCurrentUser);
  EXPECT_FALSE(other.permissions);
  EXPECT_EQ(other.creationTime.value.wYear, 1);
  EXPECT_EQ(other.creationTime.kind, 0);
  EXPECT_FALSE(other.canBeInvitedForChat);

  // Employee compares the message id with the given current id and builds its own permissions,
  // taking the position from the job title; its creation time stays empty.
  Employee plain(message, "ME", *box);
  EXPECT_TRUE(plain.user->isCurrentUser);
  EXPECT_EQ(plain.permissions->JobTitle(), "Директор");
  EXPECT_EQ(plain.position, "Директор");
  EXPECT_TRUE(plain.creationTime.IsEmpty());
}

TEST(EmployeeV2, ReadyMadeEmployees) {
  auto box = BoxWithDepartments();
  // Apart from the administrator flag, both ready-made employees hold the same empty defaults and
  // count as the current user.
  for (bool administrator : {true, false}) {
    auto employee = administrator ? MakeAdministratorEmployee(*box) : MakeOrdinaryEmployee(*box);
    EXPECT_EQ(employee->permissions->IsAdministrator(), administrator);
    EXPECT_EQ(employee->user->id, "");
    EXPECT_TRUE(employee->user->isCurrentUser);
    EXPECT_FALSE(employee->permissions->department);
    EXPECT_TRUE(employee->permissions->visibleDepartments.empty());
    EXPECT_EQ(employee->permissions->documentsAccessLevel, 0);
    EXPECT_FALSE(employee->permissions->authorizationPermission->isBlocked);
    EXPECT_TRUE(employee->permissions->actions.empty());
    EXPECT_EQ(employee->creationTime.value.wYear, 1);
    EXPECT_EQ(employee->position, "");
    EXPECT_FALSE(employee->canBeInvitedForChat);
  }
}

}  // namespace
