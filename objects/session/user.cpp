/*
 * Thin COM views over user, employee, permission, route and roaming-operator records. Each class
 * has a static Wrap that makes the object through CreateInstance and stores either shared pointers
 * or string copies. The getters read those fields inside RunMember and convert them to BSTR,
 * VARIANT_BOOL or VARIANT. COrganizationUser and CUserPermissions keep the box context only so
 * that nested views, such as the permissions view and departments, can be built with it. Views
 * over shared records read them at call time, while CRoute and COperatorEdoFeature answer from
 * their own string copies.
 */
#include "objects/session/user.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/full_name.h"
#include "core/domain/box/operator_edo.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "core/domain/user/user_permissions.h"
#include "core/names/settings_names.h"
#include "objects/session/department.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::user::employee::UserPermissions;

ATL::CComPtr<IUser> CUser::Wrap(const std::shared_ptr<core::zendra::user::User>& user) {
  auto [itf, object] = CreateInstance();
  // No null check here; every getter dereferences user, and the name getters also dereference its
  // fullName.
  object->user = user;
  return itf;
}

STDMETHODIMP CUser::get_Id(BSTR* value) {
  return RunMember<CUser>(u"User.Id", [&] { return ReturnText(user->id, value); });
}

STDMETHODIMP CUser::get_LastName(BSTR* value) {
  // Surname goes through OptionalStringToBstr rather than ReturnText, and in this call the out
  // pointer comes first, unlike the ReturnText calls.
  return RunMember<CUser>(u"User.LastName", [&] { return OptionalStringToBstr(value, user->fullName->Surname); });
}

STDMETHODIMP CUser::get_FirstName(BSTR* value) {
  return RunMember<CUser>(u"User.FirstName", [&] { return OptionalStringToBstr(value, user->fullName->FirstName); });
}

STDMETHODIMP CUser::get_MiddleName(BSTR* value) {
  return RunMember<CUser>(u"User.MiddleName",
                          [&] { return OptionalStringToBstr(value, user->fullName->Patronymic); });
}

ATL::CComPtr<IOrganizationUser> COrganizationUser::Wrap(
    std::shared_ptr<core::zendra::user::employee::Employee> employee,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->employee = std::move(employee);
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP COrganizationUser::get_Id(BSTR* value) {
  return RunMember<COrganizationUser>(u"OrganizationUser.Id", [&] { return ReturnText(employee->user->id, value); });
}

STDMETHODIMP COrganizationUser::get_Name(BSTR* value) {
  // The name is built from fullName's parts by ToString on every read; it is not stored.
  return RunMember<COrganizationUser>(u"OrganizationUser.Name",
                                      [&] { return ReturnText(employee->user->fullName->ToString(), value); });
}

STDMETHODIMP COrganizationUser::get_IsCurrentUser(VARIANT_BOOL* value) {
  return RunMember<COrganizationUser>(u"OrganizationUser.IsCurrentUser",
                                      [&] { return ReturnValue(ToVariantBool(employee->user->isCurrentUser), value); });
}

STDMETHODIMP COrganizationUser::get_Position(BSTR* value) {
  // Position reads the job title from the employee's permissions record, the same value
  // CUserPermissions::get_JobTitle returns.
  return RunMember<COrganizationUser>(u"OrganizationUser.Position",
                                      [&] { return ReturnText(employee->permissions->JobTitle(), value); });
}

STDMETHODIMP COrganizationUser::get_Permissions(IUserPermissions** value) {
  return RunMember<COrganizationUser>(u"OrganizationUser.Permissions", [&] {
    // The view shares the employee's permissions record and this object's box context, so every
    // view made here reads the one record.
    ATL::CComPtr<IUserPermissions> permissions = CUserPermissions::Wrap(employee->permissions, context);
    return ReturnObject(permissions.p, value);
  });
}

ATL::CComPtr<IUserPermissions> CUserPermissions::Wrap(const std::shared_ptr<UserPermissions>& permissions,
                                                      std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->permissions = permissions;
  object->context = std::move(context);
  return itf;
}

// Calls the given const member function on the shared permissions record and converts its bool.
// The context text lets each flag getter report under its own name while sharing one body. For
// example, get_IsBlocked passes &UserPermissions::IsBlocked, so this evaluates
// permissions->IsBlocked().
HRESULT CUserPermissions::Flag(bool (UserPermissions::*flag)() const, VARIANT_BOOL* value, const char16_t* context) {
  return RunMember<CUserPermissions>(context,
                                     [&] { return ReturnValue(ToVariantBool(((*permissions).*flag)()), value); });
}

STDMETHODIMP CUserPermissions::get_DocumentsAccessLevel(BSTR* value) {
  return RunMember<CUserPermissions>(u"UserPermissions.DocumentsAccessLevel", [&] {
    // EnumToString turns the access level into its name text, so the host gets a word rather than
    // a number.
    return ReturnText(EnumToString<Zendra::Api::Proto::DocumentAccessLevel>(permissions->DocumentsAccessLevel()),
                      value);
  });
}

STDMETHODIMP CUserPermissions::get_CanAddResolutions(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::CanAddResolutions, value, u"UserPermissions.CanAddResolutions");
}

STDMETHODIMP CUserPermissions::get_IsAdministrator(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::IsAdministrator, value, u"UserPermissions.IsAdministrator");
}

STDMETHODIMP CUserPermissions::get_CanSignDocuments(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::CanSignDocuments, value, u"UserPermissions.CanSignDocuments");
}

STDMETHODIMP CUserPermissions::get_CanRequestResolutions(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::CanRequestResolutions, value, u"UserPermissions.CanRequestResolutions");
}

STDMETHODIMP CUserPermissions::get_UserDepartment(VARIANT* value) {
  return RunMember<CUserPermissions>(u"UserPermissions.UserDepartment", [&] {
    ATL::CComPtr<IDepartment> department;
    // UserDepartment() is called twice, once to test for a department and once to wrap it. Without
    // one, department stays null, and that null pointer is what goes into the VARIANT.
    if (permissions->UserDepartment()) department = CDepartment::Wrap(permissions->UserDepartment(), context, false);
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(department.p)), value);
  });
}

STDMETHODIMP CUserPermissions::get_SelectedDepartments(IValueCollection** value) {
  return RunMember<CUserPermissions>(u"UserPermissions.SelectedDepartments", [&] {
    // Gets the same box context and false argument as get_UserDepartment, so both getters wrap
    // departments alike.
    ATL::CComPtr<IValueCollection> departments =
        CDepartment::WrapCollection(permissions->SelectedDepartments(), context, false);
    return ReturnObject(departments.p, value);
  });
}

STDMETHODIMP CUserPermissions::get_JobTitle(BSTR* value) {
  return RunMember<CUserPermissions>(u"UserPermissions.JobTitle",
                                     [&] { return ReturnText(permissions->JobTitle(), value); });
}

STDMETHODIMP CUserPermissions::get_CanCreateDocuments(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::CanCreateDocuments, value, u"UserPermissions.CanCreateDocuments");
}

STDMETHODIMP CUserPermissions::get_CanManageCounteragents(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::CanManageCounteragents, value, u"UserPermissions.CanManageCounterAgents");
}

STDMETHODIMP CUserPermissions::get_IsBlocked(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::IsBlocked, value, u"UserPermissions.IsBlocked");
}

STDMETHODIMP CUserPermissions::get_BlockReason(BSTR* value) {
  return RunMember<CUserPermissions>(u"UserPermissions.BlockReason",
                                     [&] { return ReturnText(permissions->BlockReason(), value); });
}

STDMETHODIMP CUserPermissions::get_CanDeleteRestoreDocuments(VARIANT_BOOL* value) {
  return Flag(&UserPermissions::CanDeleteRestoreDocuments, value, u"UserPermissions.CanDeleteRestoreDocuments");
}

ATL::CComPtr<IRoute> CRoute::Wrap(const std::pair<std::string, std::string>& route) {
  auto [itf, object] = CreateInstance();
  // The pair is read as {name, id}: a pair {"Main", "42"} gives Name "Main" and Id "42".
  object->name = route.first;
  object->id = route.second;
  return itf;
}

STDMETHODIMP CRoute::get_Id(BSTR* value) {
  return RunMember<CRoute>(u"Route.Id", [&] { return ReturnText(id, value); });
}

STDMETHODIMP CRoute::get_Name(BSTR* value) {
  return RunMember<CRoute>(u"Route.Name", [&] { return ReturnText(name, value); });
}

ATL::CComPtr<IOperatorEdoFeature> COperatorEdoFeature::Wrap(const std::pair<std::string, std::string>& feature) {
  auto [itf, object] = CreateInstance();
  // first becomes the name and second the description, so {"A", "B"} gives Name "A" and
  // Description "B".
  object->name = feature.first;
  object->description = feature.second;
  return itf;
}

ATL::CComVariant COperatorEdoFeature::WrapAsVariant(const std::pair<std::string, std::string>& feature) {
  // Wraps a fresh feature object and converts it to a dispatch VARIANT, which is the form a value
  // collection's Add takes below.
  return ToVariant(ATL::CComPtr<IDispatch>(Wrap(feature).p));
}

STDMETHODIMP COperatorEdoFeature::get_Name(BSTR* value) {
  return RunMember<COperatorEdoFeature>(u"OperatorEdoFeature.Name", [&] { return ReturnText(name, value); });
}

STDMETHODIMP COperatorEdoFeature::get_Description(BSTR* value) {
  return RunMember<COperatorEdoFeature>(u"OperatorEdoFeature.Description",
                                        [&] { return ReturnText(description, value); });
}

ATL::CComPtr<IOperatorEdoInfo> COperatorEdoInfo::Wrap(
    const std::shared_ptr<core::zendra::box::OperatorEdo>& edoOperator) {
  auto [itf, object] = CreateInstance();
  object->edoOperator = edoOperator;
  // The collection is filled only here, so get_Features always returns this one object and does
  // not reflect features the operator gains afterwards.
  auto [features, collection] = CValueCollection::CreateInstance();
  // Each {name, description} pair from GetFeatures becomes its own feature object.
  for (const auto& feature : edoOperator->GetFeatures()) collection->Add(COperatorEdoFeature::WrapAsVariant(feature));
  object->features = features;
  return itf;
}

// The operator's three getters report under the feature's context, as the
// host has always seen them.
STDMETHODIMP COperatorEdoInfo::get_Id(BSTR* value) {
  return RunMember<COperatorEdoInfo>(u"OperatorEdoFeature.Name",
                                     [&] { return ReturnText(edoOperator->GetId(), value); });
}

STDMETHODIMP COperatorEdoInfo::get_Name(BSTR* value) {
  return RunMember<COperatorEdoInfo>(u"OperatorEdoFeature.Name",
                                     [&] { return ReturnText(edoOperator->GetName(), value); });
}

STDMETHODIMP COperatorEdoInfo::get_IsActive(VARIANT_BOOL* value) {
  return RunMember<COperatorEdoInfo>(u"OperatorEdoFeature.Name",
                                     [&] { return ReturnValue(ToVariantBool(edoOperator->IsActive()), value); });
}

// Hands out the collection built in Wrap; every call returns the same object.
STDMETHODIMP COperatorEdoInfo::get_Features(IValueCollection** value) { return ReturnObject(features.p, value); }
