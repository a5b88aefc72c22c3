// Employee, employee permission and authorization views, used late-bound.

#include "objects/session/employee_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/domain/user/employee.h"
#include "support/environment.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace {

namespace proto = Zendra::Api::Proto;
using core::zendra::user::employee::EmployeeV2;
using views_test::BoxFixture;
using ztest::CallResult;
using ztest::LateBoundObject;

// 2024-03-01 10:00 UTC in .NET ticks, and as a COM date.
constexpr std::int64_t kTenOClockTicks = 638448840000000000;
// COM day 45352 plus 10/24, about 0.4167 of a day, for ten o'clock. EXPECT_DOUBLE_EQ absorbs the
// rounding in that fraction.
constexpr double kTenOClockDate = 45352.0 + 10.0 / 24.0;

// The employee's user belongs to departmentId. The selected departments include the head, and the
// actions are listed out of name order, so the tests can check how the views filter and sort.
proto::Employees::Employee EmployeeMessage(const std::string& departmentId) {
  proto::Employees::Employee message;
  auto* user = message.mutable_user();
  user->set_id("user-1");
  user->set_extratext2("");
  user->set_extraflag4(false);
  auto* name = user->mutable_fullname();
  name->set_lastname("Петрова");
  name->set_firstname("Анна");
  auto* permissions = message.mutable_permissions();
  permissions->set_userdepartmentid(departmentId);
  permissions->set_isadministrator(true);
  permissions->set_documentaccesslevel(proto::SelectedDepartments);
  // Order Retail, head, Sales. The VisibleDepartments tests read this order back.
  for (const char* id : {views_test::kRetail, views_test::kHead, views_test::kSales})
    permissions->add_selecteddepartmentids(id);
  // SignDocuments comes before CreateDocuments, so the Actions test can show the view sorts by
  // name.
  for (auto [action, allowed] : {std::pair{"SignDocuments", false}, std::pair{"CreateDocuments", true}}) {
    auto* entry = permissions->add_actions();
    entry->set_name(action);
    entry->set_isallowed(allowed);
  }
  permissions->mutable_authorizationpermission()->set_isblocked(true);
  permissions->mutable_authorizationpermission()->set_blockreason("Уволена");
  message.set_position("Главный бухгалтер");
  message.set_canbeinvitedforchat(true);
  // Stored as ticks. CreationTime must turn them into kTenOClockDate.
  message.mutable_creationtimestamp()->set_ticks(kTenOClockTicks);
  return message;
}

class Employees : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(box.requests(), 0u) << "a view called the service"; }

  std::shared_ptr<EmployeeV2> Record(const std::string& departmentId = views_test::kSales) {
    // The fixture's box is passed with the message, and department reads in these tests are looked
    // up in it.
    return std::make_shared<EmployeeV2>(EmployeeMessage(departmentId), box.box());
  }
  LateBoundObject View(const std::shared_ptr<EmployeeV2>& employee) {
    return LateBoundObject(CEmployeeInfo::Wrap(employee, box.context()).p);
  }
  LateBoundObject Permissions(const std::string& departmentId = views_test::kSales) {
    // Reaches the permissions through the employee view, the same way a script does.
    return View(Record(departmentId)).Get(u"Permissions").Object();
  }
  static std::vector<std::u16string> Ids(const LateBoundObject& collection) {
    std::vector<std::u16string> ids;
    for (LONG i = 0, n = collection.Get(u"Count").Long(); i < n; ++i)
      ids.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object().Get(u"Id").Text());
    return ids;
  }

  // Sets the process time zone to Tokyo for the fixture's life. A conversion to local time would
  // then shift CreationTime by hours and fail the check.
  ztest::TimeZoneFor zone{"Asia/Tokyo"};
  BoxFixture box;
};

TEST_F(Employees, MembersKeepTheirIds) {
  const LateBoundObject employee = View(Record());
  views_test::ExpectMemberIds(employee,
                              {{u"User"}, {u"Permissions"}, {u"Position"}, {u"CanBeInvitedForChat"}, {u"CreationTime"}});
  const LateBoundObject permissions = employee.Get(u"Permissions").Object();
  views_test::ExpectMemberIds(permissions, {{u"IsAdministrator"},
                                            {u"Department"},
                                            {u"VisibleDepartments"},
                                            {u"DocumentsAccessLevel"},
                                            {u"AuthorizationPermission"},
                                            {u"Actions"},
                                            {u"Department2"},
                                            {u"VisibleDepartments2"}});
  views_test::ExpectMemberIds(permissions.Get(u"AuthorizationPermission").Object(), {{u"IsBlocked"}, {u"BlockReason"}});
}

TEST_F(Employees, EmployeeShowsItsRecordAndKeptChildren) {
  const LateBoundObject employee = View(Record());
  EXPECT_EQ(employee.Get(u"Position").Text(), u"Главный бухгалтер");
  // True reads as -1.
  EXPECT_EQ(employee.Get(u"CanBeInvitedForChat").Long(), -1);
  // The stored UTC time, whatever the machine's zone (Tokyo here).
  EXPECT_DOUBLE_EQ(employee.Get(u"CreationTime").Double(), kTenOClockDate);

  const CallResult user = employee.Get(u"User");
  EXPECT_EQ(user.Object().Get(u"LastName").Text(), u"Петрова");
  // User and Permissions are kept children: each read returns the same object.
  EXPECT_EQ(user.value.pdispVal, employee.Get(u"User").value.pdispVal);
  EXPECT_EQ(employee.Get(u"Permissions").value.pdispVal, employee.Get(u"Permissions").value.pdispVal);
}

TEST_F(Employees, WithoutPermissionsOrTimeTheEmployeeStillReads) {
  auto record = Record();
  // The permissions record is cleared, and the time is set to a default DateTime.
  record->permissions = nullptr;
  record->creationTime = core::utils::DateTime();
  const LateBoundObject employee = View(record);
  const CallResult permissions = employee.Get(u"Permissions");
  ASSERT_TRUE(permissions.ok()) << permissions;
  // A missing permissions record reads as VT_EMPTY without error.
  EXPECT_EQ(permissions.vt(), VT_EMPTY);
  // A default time reads as the same empty date the counteragent view gives for an unset time.
  EXPECT_DOUBLE_EQ(employee.Get(u"CreationTime").Double(), -693593.0);
}

TEST_F(Employees, DepartmentPairsHideOrShowTheHead) {
  struct Case {
    const char* department;
    bool hidden;                 // Department reads VT_EMPTY
    const char16_t* department2;  // Department2's id, or null for no object
  };
  // Department hides the head the way ParentDepartment does, while Department2 shows it. An id the
  // box does not know gives no object from either member.
  const Case cases[] = {
      {views_test::kSales, false, u"10000000-0000-0000-0000-000000000001"},
      {views_test::kHead, true, u"00000000-0000-0000-0000-000000000000"},
      {"99999999-0000-0000-0000-000000000000", true, nullptr},  // unknown to the box: no department
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.department);
    const LateBoundObject permissions = Permissions(c.department);
    const CallResult department = permissions.Get(u"Department");
    ASSERT_TRUE(department.ok()) << department;
    if (c.hidden) EXPECT_EQ(department.vt(), VT_EMPTY);
    else EXPECT_EQ(department.Object().Get(u"Id").Text(), c.department2);
    const CallResult department2 = permissions.Get(u"Department2");
    ASSERT_TRUE(department2.ok()) << department2;
    if (c.department2 == nullptr) EXPECT_FALSE(department2.Object());
    else EXPECT_EQ(department2.Object().Get(u"Id").Text(), c.department2);
  }
}

TEST_F(Employees, VisibleDepartmentsKeepTheRecordsOrder) {
  const LateBoundObject permissions = Permissions();
  // Record order minus the head: Retail, then Sales.
  EXPECT_EQ(Ids(permissions.Get(u"VisibleDepartments").Object()),
            (std::vector<std::u16string>{u"10000000-0000-0000-0000-000000000002",
                                         u"10000000-0000-0000-0000-000000000001"}));
  // The 2 variant keeps the head in its place, between Retail and Sales.
  EXPECT_EQ(Ids(permissions.Get(u"VisibleDepartments2").Object()),
            (std::vector<std::u16string>{u"10000000-0000-0000-0000-000000000002",
                                         u"00000000-0000-0000-0000-000000000000",
                                         u"10000000-0000-0000-0000-000000000001"}));
  // The visible collection is kept, so the same object comes back on each read.
  EXPECT_EQ(permissions.Get(u"VisibleDepartments").value.pdispVal,
            permissions.Get(u"VisibleDepartments").value.pdispVal);
}

TEST_F(Employees, ActionsAuthorizationAndAdministrator) {
  const LateBoundObject permissions = Permissions();
  EXPECT_EQ(permissions.Get(u"IsAdministrator").Long(), -1);
  const LateBoundObject actions = permissions.Get(u"Actions").Object();
  ASSERT_EQ(actions.Get(u"Count").Long(), 2);
  // Actions are sorted by name, so CreateDocuments is at index 0 even though the record lists it
  // second.
  const LateBoundObject first = actions.Call(u"GetItem", {0}).Object();
  const LateBoundObject second = actions.Call(u"GetItem", {1}).Object();
  EXPECT_EQ(first.Get(u"Name").Text(), u"CreateDocuments");  // by name, not the service's order
  EXPECT_TRUE(first.Get(u"Value").Bool());
  EXPECT_EQ(second.Get(u"Name").Text(), u"SignDocuments");
  EXPECT_FALSE(second.Get(u"Value").Bool());

  const LateBoundObject authorization = permissions.Get(u"AuthorizationPermission").Object();
  EXPECT_TRUE(authorization.Get(u"IsBlocked").Bool());
  EXPECT_EQ(authorization.Get(u"BlockReason").Text(), u"Уволена");
}

TEST_F(Employees, AccessLevelNames) {
  // Levels -1 through 3 map to names. Any level outside that range, above or below, reads as empty
  // text and still succeeds.
  const std::pair<std::int32_t, const char16_t*> cases[] = {
      {-1, u"UnknownDocumentAccessLevel"}, {0, u"DepartmentOnly"}, {1, u"DepartmentAndSubdepartments"},
      {2, u"AllDocuments"}, {3, u"SelectedDepartments"}, {4, u""}, {-2, u""}, {1000, u""}};
  for (const auto& [level, name] : cases) {
    auto record = Record();
    record->permissions->documentsAccessLevel = level;
    const CallResult result = View(record).Get(u"Permissions").Object().Get(u"DocumentsAccessLevel");
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.Text(), name) << level;
  }
}

TEST_F(Employees, DepartmentReadsCountTheirUse) {
  const LateBoundObject permissions = Permissions();
  // Created after the permissions object is fetched, so only the reads below are compared.
  views_test::RecordedEvents events;
  permissions.Get(u"Department");
  permissions.Get(u"VisibleDepartments");
  permissions.Get(u"Department2");
  permissions.Get(u"VisibleDepartments2");
  permissions.Get(u"Actions");
  permissions.Get(u"Department");
  // Department and VisibleDepartments are counted on every read, so Department appears twice. The
  // 2 variants and Actions are not counted.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"EmployeePermissions.Department",
                                                     "EmployeePermissions.VisibleDepartments",
                                                     "EmployeePermissions.Department"}));
}

TEST_F(Employees, NullResultPointers) {
  ATL::CComPtr<IEmployeeInfo> employee = CEmployeeInfo::Wrap(Record(), box.context());
  EXPECT_EQ(employee->get_User(nullptr), E_POINTER);
  EXPECT_EQ(employee->get_Permissions(nullptr), E_POINTER);
  EXPECT_EQ(employee->get_Position(nullptr), E_POINTER);
  EXPECT_EQ(employee->get_CanBeInvitedForChat(nullptr), E_POINTER);
  EXPECT_EQ(employee->get_CreationTime(nullptr), E_POINTER);
  ATL::CComVariant permissions;
  ASSERT_EQ(employee->get_Permissions(&permissions), S_OK);
  // Permissions comes back as a VARIANT holding an IDispatch. It is queried for
  // IEmployeePermissions so the getters can be called directly.
  ATL::CComQIPtr<IEmployeePermissions> view(permissions.pdispVal);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->get_Department2(nullptr), E_POINTER);
  EXPECT_EQ(view->get_Actions(nullptr), E_POINTER);
  EXPECT_EQ(view->get_IsAdministrator(nullptr), E_POINTER);
}

}  // namespace
