// Users, organization users with their permissions, routes and roaming
// operators, used late-bound.

#include "objects/session/user.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/content/common/full_name.h"
#include "core/domain/box/operator_edo.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "core/domain/user/user_permissions.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

namespace proto = Zendra::Api::Proto;
using core::zendra::user::employee::Employee;
using views_test::BoxFixture;
using ztest::CallResult;
using ztest::LateBoundObject;

// Builds organization user "user-2" with mixed flags. Signing, adding resolutions and creating
// documents are on; the others are off. It has a job title, is not blocked yet has a block reason,
// and has three selected departments: kHead, kRetail and an id outside the fixture's departments.
proto::OrganizationUser UserMessage(const std::string& name, const std::string& departmentId) {
  proto::OrganizationUser message;
  message.set_id("user-2");
  message.set_name(name);
  message.set_extratext4("");
  auto* permissions = message.mutable_permissions();
  permissions->set_userdepartmentid(departmentId);
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(proto::AllDocuments);
  permissions->set_cansigndocuments(true);
  permissions->set_canmanagecounteragents(false);
  permissions->set_canaddresolutions(true);
  permissions->set_canrequestresolutions(false);
  permissions->set_cancreatedocuments(true);
  permissions->set_candeleterestoredocuments(false);
  permissions->set_jobtitle("Кладовщик");
  permissions->mutable_authorizationpermission()->set_isblocked(false);
  // A reason is set even though the user is not blocked. PermissionFlagsByName expects BlockReason
  // to read as empty.
  permissions->mutable_authorizationpermission()->set_blockreason("ignored");
  for (const char* id : {views_test::kHead, views_test::kRetail, "99999999-0000-0000-0000-000000000000"})
    permissions->add_selecteddepartmentids(id);
  return message;
}

// TearDown fails the test if the box fixture counted any service request, so every view here must
// answer from the data it was given.
class Users : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(box.requests(), 0u) << "a view called the service"; }

  // currentUserId defaults to "me", which differs from the message's "user-2". IsCurrentUser is
  // therefore false unless a test passes "user-2".
  LateBoundObject OrganizationUser(const proto::OrganizationUser& message, const std::string& currentUserId = "me") {
    return LateBoundObject(
        COrganizationUser::Wrap(std::make_shared<Employee>(message, currentUserId, box.box()), box.context()).p);
  }
  // Each call builds a new organization user and returns its Permissions view.
  LateBoundObject Permissions(const proto::OrganizationUser& message) {
    return OrganizationUser(message).Get(u"Permissions").Object();
  }

  BoxFixture box;
};

// Checks the late-bound names of each view type: organization user, permissions, plain user,
// route, roaming operator and operator feature.
TEST_F(Users, MembersKeepTheirIds) {
  const LateBoundObject user = OrganizationUser(UserMessage("Сидоров Пётр", views_test::kSales));
  views_test::ExpectMemberIds(user, {{u"Id"}, {u"Name"}, {u"IsCurrentUser"}, {u"Position"}, {u"Permissions"}});
  views_test::ExpectMemberIds(user.Get(u"Permissions").Object(),
                              {{u"DocumentsAccessLevel"}, {u"CanAddResolutions"}, {u"IsAdministrator"},
                               {u"CanSignDocuments"}, {u"CanRequestResolutions"}, {u"UserDepartment"},
                               {u"SelectedDepartments"}, {u"JobTitle"}, {u"CanCreateDocuments"},
                               {u"CanManageCounteragents"}, {u"IsBlocked"}, {u"BlockReason"},
                               {u"CanDeleteRestoreDocuments"}});

  proto::UserV2 message;
  message.set_id("user-1");
  message.set_extratext2("");
  message.set_extraflag4(false);
  views_test::ExpectMemberIds(LateBoundObject(CUser::Wrap(std::make_shared<core::zendra::user::User>(message)).p),
                              {{u"Id"}, {u"LastName"}, {u"FirstName"}, {u"MiddleName"}});
  // Wrap takes the name first and the id second; RouteAndOperator reads Name "Согласование" and Id
  // "route-1".
  views_test::ExpectMemberIds(LateBoundObject(CRoute::Wrap({"Согласование", "route-1"}).p), {{u"Id"}, {u"Name"}});
  proto::RoamingOperator edo;
  edo.set_id("2BE");
  edo.set_name("Оператор");
  edo.set_isactive(true);
  const LateBoundObject info(COperatorEdoInfo::Wrap(std::make_shared<core::zendra::box::OperatorEdo>(edo)).p);
  views_test::ExpectMemberIds(info, {{u"Id"}, {u"Name"}, {u"IsActive"}, {u"Features"}});
  views_test::ExpectMemberIds(LateBoundObject(COperatorEdoFeature::Wrap({"Name", "Description"}).p),
                              {{u"Name"}, {u"Description"}});
}

TEST_F(Users, NamePartsAbsentReadEmpty) {
  // A user with only a first name: the other parts are absent, not errors.
  proto::UserV2 message;
  message.set_id("user-1");
  message.set_extratext2("");
  message.set_extraflag4(false);
  auto record = std::make_shared<core::zendra::user::User>(message);
  // Replaces the name with a fresh FullName that holds only a first name.
  record->fullName = std::make_shared<core::zendra::content::common::FullName>();
  record->fullName->SetFirstName("Иван");
  const LateBoundObject user(CUser::Wrap(record).p);
  EXPECT_EQ(user.Get(u"Id").Text(), u"user-1");
  EXPECT_EQ(user.Get(u"FirstName").Text(), u"Иван");
  for (const char16_t* member : {u"LastName", u"MiddleName"}) {
    const CallResult result = user.Get(member);
    ASSERT_TRUE(result.ok()) << result;
    // The absent parts still come back as VT_BSTR strings, not as VT_EMPTY.
    EXPECT_EQ(result.vt(), VT_BSTR);
    EXPECT_EQ(result.Text(), u"");
  }
}

TEST_F(Users, OrganizationUserNames) {
  // Name is passed through as the service sent it; no trimming or joining is done.
  const std::pair<const char*, const char16_t*> cases[] = {
      {"Сидоров Пётр Ильич", u"Сидоров Пётр Ильич"},
      {"Сидоров Пётр", u"Сидоров Пётр"},  // no middle name: no blank after
      {" Пётр", u" Пётр"},                // only a first name: a leading blank
  };
  for (const auto& [text, name] : cases) {
    EXPECT_EQ(OrganizationUser(UserMessage(text, views_test::kSales)).Get(u"Name").Text(), name) << text;
  }
}

TEST_F(Users, OrganizationUserShowsItsRecord) {
  // Passing "user-2", the message's own id, as the current user makes IsCurrentUser true.
  const LateBoundObject user = OrganizationUser(UserMessage("Сидоров Пётр", views_test::kSales), "user-2");
  EXPECT_EQ(user.Get(u"Id").Text(), u"user-2");
  EXPECT_TRUE(user.Get(u"IsCurrentUser").Bool());
  // Position reads the permissions' job title.
  EXPECT_EQ(user.Get(u"Position").Text(), u"Кладовщик");
  // Each read of Permissions returns a new object, unlike Features in RouteAndOperator, which is
  // kept.
  EXPECT_NE(user.Get(u"Permissions").value.pdispVal, user.Get(u"Permissions").value.pdispVal);
  EXPECT_FALSE(OrganizationUser(UserMessage("Сидоров Пётр", views_test::kSales)).Get(u"IsCurrentUser").Bool());
}

TEST_F(Users, PermissionFlagsByName) {
  const LateBoundObject permissions = Permissions(UserMessage("Сидоров Пётр", views_test::kSales));
  // Expected values mirror the flags UserMessage sets.
  const std::pair<const char16_t*, bool> flags[] = {
      {u"CanAddResolutions", true},      {u"IsAdministrator", false},    {u"CanSignDocuments", true},
      {u"CanRequestResolutions", false}, {u"CanCreateDocuments", true},  {u"CanManageCounteragents", false},
      {u"IsBlocked", false},             {u"CanDeleteRestoreDocuments", false}};
  for (const auto& [member, value] : flags) {
    const CallResult result = permissions.Get(member);
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.vt(), VT_BOOL);
    EXPECT_EQ(result.value.boolVal, value ? VARIANT_TRUE : VARIANT_FALSE) << views_test::Utf8(member);
  }
  EXPECT_EQ(permissions.Get(u"JobTitle").Text(), u"Кладовщик");
  EXPECT_EQ(permissions.Get(u"BlockReason").Text(), u"");  // not blocked: the service's text is dropped
  // The access level is reported by its enum name.
  EXPECT_EQ(permissions.Get(u"DocumentsAccessLevel").Text(), u"AllDocuments");
}

TEST_F(Users, BlockedWithoutReasonAndAccessLevels) {
  proto::OrganizationUser message = UserMessage("Сидоров Пётр", views_test::kSales);
  auto* authorization = message.mutable_permissions()->mutable_authorizationpermission();
  authorization->set_isblocked(true);
  // With the user blocked and no reason given, BlockReason reads the fixed text "Not Specified".
  authorization->clear_blockreason();
  const LateBoundObject blocked = Permissions(message);
  EXPECT_TRUE(blocked.Get(u"IsBlocked").Bool());
  EXPECT_EQ(blocked.Get(u"BlockReason").Text(), u"Not Specified");

  const std::pair<proto::DocumentAccessLevel, const char16_t*> levels[] = {
      {proto::UnknownDocumentAccessLevel, u"UnknownDocumentAccessLevel"},
      {proto::DepartmentOnly, u"DepartmentOnly"},
      {proto::DepartmentAndSubdepartments, u"DepartmentAndSubdepartments"},
      {proto::SelectedDepartments, u"SelectedDepartments"}};
  // The same message is reused and only the level changes, so each name is checked against one
  // enum value.
  for (const auto& [level, name] : levels) {
    message.mutable_permissions()->set_documentaccesslevel(level);
    EXPECT_EQ(Permissions(message).Get(u"DocumentsAccessLevel").Text(), name);
  }
}

TEST_F(Users, DepartmentsLeaveOutTheHeadAndUnknownIds) {
  const LateBoundObject inSales = Permissions(UserMessage("Сидоров Пётр", views_test::kSales));
  // A user in kSales gets a department view whose id is "…0001".
  EXPECT_EQ(inSales.Get(u"UserDepartment").Object().Get(u"Id").Text(), u"10000000-0000-0000-0000-000000000001");
  const CallResult inHead = Permissions(UserMessage("Сидоров Пётр", views_test::kHead)).Get(u"UserDepartment");
  ASSERT_TRUE(inHead.ok()) << inHead;
  // A user in kHead gets no department: the read succeeds with VT_EMPTY.
  EXPECT_EQ(inHead.vt(), VT_EMPTY);

  const LateBoundObject selected = inSales.Get(u"SelectedDepartments").Object();
  // Of the three selected ids, only one remains: the head and the unknown id are left out.
  ASSERT_EQ(selected.Get(u"Count").Long(), 1);
  EXPECT_EQ(selected.Call(u"GetItem", {0}).Object().Get(u"Id").Text(), u"10000000-0000-0000-0000-000000000002");
  // Each read of SelectedDepartments builds a new collection.
  EXPECT_NE(selected.get(), inSales.Get(u"SelectedDepartments").Object().get());
}

TEST_F(Users, RouteAndOperator) {
  const LateBoundObject route(CRoute::Wrap({"Согласование", "route-1"}).p);
  EXPECT_EQ(route.Get(u"Id").Text(), u"route-1");
  EXPECT_EQ(route.Get(u"Name").Text(), u"Согласование");

  proto::RoamingOperator edo;
  edo.set_id("2BE");
  edo.set_name("Оператор");
  edo.set_isactive(true);
  for (const char* name : {"Приглашения", "Роуминг"}) {
    auto* feature = edo.add_features();
    feature->set_name(name);
    feature->set_description(std::string("Описание: ") + name);
  }
  const LateBoundObject info(COperatorEdoInfo::Wrap(std::make_shared<core::zendra::box::OperatorEdo>(edo)).p);
  EXPECT_EQ(info.Get(u"Id").Text(), u"2BE");
  EXPECT_EQ(info.Get(u"Name").Text(), u"Оператор");
  EXPECT_TRUE(info.Get(u"IsActive").Bool());
  const CallResult features = info.Get(u"Features");
  // Unlike Permissions, Features returns the same object on each read.
  EXPECT_EQ(features.value.pdispVal, info.Get(u"Features").value.pdispVal);
  ASSERT_EQ(features.Object().Get(u"Count").Long(), 2);
  // GetItem is zero-based: index 1 is the second feature added, "Роуминг".
  const LateBoundObject second = features.Object().Call(u"GetItem", {1}).Object();
  EXPECT_EQ(second.Get(u"Name").Text(), u"Роуминг");
  EXPECT_EQ(second.Get(u"Description").Text(), u"Описание: Роуминг");

  // With no features, the collection exists and has Count 0 rather than failing.
  edo.clear_features();
  const LateBoundObject bare(COperatorEdoInfo::Wrap(std::make_shared<core::zendra::box::OperatorEdo>(edo)).p);
  EXPECT_EQ(bare.Get(u"Features").Object().Get(u"Count").Long(), 0);
}

// Null out-pointers give E_POINTER on the organization user, its permissions and the roaming
// operator.
TEST_F(Users, NullResultPointers) {
  ATL::CComPtr<IOrganizationUser> user = COrganizationUser::Wrap(
      std::make_shared<Employee>(UserMessage("Сидоров Пётр", views_test::kSales), "me", box.box()), box.context());
  EXPECT_EQ(user->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(user->get_IsCurrentUser(nullptr), E_POINTER);
  EXPECT_EQ(user->get_Permissions(nullptr), E_POINTER);
  ATL::CComPtr<IUserPermissions> permissions;
  // A real out-pointer gives S_OK, which supplies the permissions object whose getters are checked
  // next.
  ASSERT_EQ(user->get_Permissions(&permissions), S_OK);
  EXPECT_EQ(permissions->get_UserDepartment(nullptr), E_POINTER);
  EXPECT_EQ(permissions->get_SelectedDepartments(nullptr), E_POINTER);
  EXPECT_EQ(permissions->get_IsBlocked(nullptr), E_POINTER);
  proto::RoamingOperator edo;
  edo.set_id("2BE");
  edo.set_name("Оператор");
  edo.set_isactive(false);
  ATL::CComPtr<IOperatorEdoInfo> info = COperatorEdoInfo::Wrap(std::make_shared<core::zendra::box::OperatorEdo>(edo));
  EXPECT_EQ(info->get_Features(nullptr), E_POINTER);
  EXPECT_EQ(info->get_Id(nullptr), E_POINTER);
}

}  // namespace
