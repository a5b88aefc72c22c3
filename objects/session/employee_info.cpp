/*
 * Builds the host objects for an employee, its permissions and its authorization permission.
 * CEmployeeInfo::Wrap wraps the user and, when present, the permissions.
 * CEmployeePermissions::Wrap builds its departments, visible-department collections, authorization
 * permission and action flags at once, so those getters only hand out stored objects. Scalar
 * getters read the shared records on each call instead. The box context is passed down to the
 * permissions, which keep it for the usage events of Department and VisibleDepartments.
 */
#include "objects/session/employee_info.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/flag.h"
#include "addin/support/value_collection.h"
#include "core/domain/user/employee.h"
#include "core/names/settings_names.h"
#include "objects/session/department.h"
#include "objects/session/usage_event.h"
#include "objects/session/user.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

namespace {

// Wraps any object as IDispatch in a VARIANT; used for results that may be null.
ATL::CComVariant ObjectVariant(IDispatch* object) { return ToVariant(ATL::CComPtr<IDispatch>(object)); }

}  // namespace

ATL::CComPtr<IEmployeeInfo> CEmployeeInfo::Wrap(
    const std::shared_ptr<core::zendra::user::employee::EmployeeV2>& employee,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->employee = employee;
  // employee is dereferenced without a check, so it must not be null.
  object->user = CUser::Wrap(employee->user);
  // The context is moved into the permissions only; without permissions it is dropped when the
  // call ends.
  if (employee->permissions) object->permissions = CEmployeePermissions::Wrap(employee->permissions, std::move(context));
  return itf;
}

STDMETHODIMP CEmployeeInfo::get_User(IUser** value) { return ReturnObject(user.p, value); }

STDMETHODIMP CEmployeeInfo::get_Permissions(VARIANT* value) {
  // permissions is null when the record had none.
  return RunMember<CEmployeeInfo>(u"EmployeeInfo.Permissions",
                                  [&] { return ReturnVariant(ObjectVariant(permissions), value); });
}

// Booleans, BOOL ones too, go as the host level wants them (ToVariantBool).
// Position and CanBeInvitedForChat report under "EmployeeInfo.User", as the
// host has always seen them.
STDMETHODIMP CEmployeeInfo::get_Position(BSTR* value) {
  return RunMember<CEmployeeInfo>(u"EmployeeInfo.User", [&] { return ReturnText(employee->position, value); });
}

STDMETHODIMP CEmployeeInfo::get_CanBeInvitedForChat(BOOL* value) {
  return RunMember<CEmployeeInfo>(u"EmployeeInfo.User", [&] {
    return ReturnValue<BOOL>(ToVariantBool(employee->GetCanBeInvitedForChat()), value);
  });
}

// The stored UTC time, not turned into local time.
STDMETHODIMP CEmployeeInfo::get_CreationTime(DATE* value) {
  return RunMember<CEmployeeInfo>(u"EmployeeInfo.CreationTime",
                                  [&] { return ReturnValue(ToVariantTime(employee->creationTime), value); });
}

ATL::CComPtr<IEmployeePermissions> CEmployeePermissions::Wrap(
    const std::shared_ptr<core::zendra::user::employee::EmployeePermissions>& permissions,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->permissions = permissions;
  // Both department objects come from the same record: department is null for the head department,
  // while departmentWithHead keeps it for Department2.
  if (permissions->department) {
    object->department = CDepartment::Wrap(permissions->department, context, false);
    object->departmentWithHead = CDepartment::Wrap(permissions->department, context, true);
  }
  if (permissions->authorizationPermission) {
    object->authorizationPermission = CAuthorizationPermission::Wrap(permissions->authorizationPermission);
  }
  // The visible list is wrapped twice, without and with the head department, for
  // VisibleDepartments and VisibleDepartments2; both are built even for an empty list.
  object->visibleDepartments = CDepartment::WrapCollection(permissions->visibleDepartments, context, false);
  object->visibleDepartmentsWithHead = CDepartment::WrapCollection(permissions->visibleDepartments, context, true);
  auto [actions, collection] = CValueCollection::CreateInstance();
  // Each action becomes one CFlag object, in the record's order.
  for (const auto& action : permissions->actions) collection->Add(ObjectVariant(CFlag::Create(action)));
  object->actions = actions;
  // Moved only now because every wrapping call above still reads context; if it were moved
  // earlier, they would get an empty pointer.
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP CEmployeePermissions::get_IsAdministrator(BOOL* value) {
  return RunMember<CEmployeePermissions>(u"EmployeePermissions.IsAdministrator", [&] {
    return ReturnValue<BOOL>(ToVariantBool(permissions->IsAdministrator()), value);
  });
}

STDMETHODIMP CEmployeePermissions::get_Department(VARIANT* value) {
  return RunMember<CEmployeePermissions>(u"EmployeePermissions.Department", [&] {
    // Each read sends a usage event; Department2 sends none and does not go through RunMember.
    SendBoxContextEvent("EmployeePermissions", "Department", context);
    return ReturnVariant(ObjectVariant(department), value);
  });
}

STDMETHODIMP CEmployeePermissions::get_VisibleDepartments(IValueCollection** value) {
  return RunMember<CEmployeePermissions>(u"EmployeePermissions.VisibleDepartments", [&] {
    SendBoxContextEvent("EmployeePermissions", "VisibleDepartments", context);
    return ReturnObject(visibleDepartments.p, value);
  });
}

STDMETHODIMP CEmployeePermissions::get_DocumentsAccessLevel(BSTR* value) {
  return RunMember<CEmployeePermissions>(u"EmployeePermissions.DocumentsAccessLevel", [&] {
    // The enum value is turned into text by EnumToString on each read.
    return ReturnText(EnumToString<Zendra::Api::Proto::DocumentAccessLevel>(permissions->documentsAccessLevel), value);
  });
}

STDMETHODIMP CEmployeePermissions::get_AuthorizationPermission(VARIANT* value) {
  return RunMember<CEmployeePermissions>(u"EmployeePermissions.AuthorizationPermission",
                                         [&] { return ReturnVariant(ObjectVariant(authorizationPermission), value); });
}

// Hands out the same collection built in Wrap on every read.
STDMETHODIMP CEmployeePermissions::get_Actions(IValueCollection** value) { return ReturnObject(actions.p, value); }

STDMETHODIMP CEmployeePermissions::get_Department2(IDepartment** value) {
  // Null when the record has no department, as for Department.
  return ReturnObject(departmentWithHead.p, value);
}

STDMETHODIMP CEmployeePermissions::get_VisibleDepartments2(IValueCollection** value) {
  return ReturnObject(visibleDepartmentsWithHead.p, value);
}

ATL::CComPtr<IAuthorizationPermission> CAuthorizationPermission::Wrap(
    const std::shared_ptr<core::zendra::user::employee::AuthorizationPermission>& permission) {
  auto [itf, object] = CreateInstance();
  // The record is only stored; IsBlocked and BlockReason read it on each call.
  object->permission = permission;
  return itf;
}

STDMETHODIMP CAuthorizationPermission::get_IsBlocked(BOOL* value) {
  return RunMember<CAuthorizationPermission>(u"AuthorizationPermission.IsBlocked", [&] {
    return ReturnValue<BOOL>(ToVariantBool(permission->isBlocked), value);
  });
}

STDMETHODIMP CAuthorizationPermission::get_BlockReason(BSTR* value) {
  return RunMember<CAuthorizationPermission>(u"AuthorizationPermission.BlockReason",
                                             [&] { return ReturnText(permission->blockReason, value); });
}
