/*
 * Declares the three host classes for an employee, each made through its static Wrap.
 * CEmployeeInfo owns a CEmployeePermissions built from the employee's record, which in turn owns a
 * CAuthorizationPermission. Each keeps its shared record so its scalar getters can read it later.
 */
#pragma once

// An employee of a box with its permissions: every child is built once, when
// the object is made, and handed out as the same object afterwards.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::user::employee {
class AuthorizationPermission;
class EmployeePermissions;
class EmployeeV2;
}  // namespace core::zendra::user::employee

class CEmployeeInfo : public ComClassBase<CEmployeeInfo, IEmployeeInfo> {
 public:
  // employee must not be null; context is handed on to the permissions object only.
  static ATL::CComPtr<IEmployeeInfo> Wrap(const std::shared_ptr<core::zendra::user::employee::EmployeeV2>& employee,
                                          std::shared_ptr<core::zendra::api::BoxContext> context);
  // The employee of a view this component made; empty when it holds none.
  const std::shared_ptr<core::zendra::user::employee::EmployeeV2>& GetModel() const { return employee; }

  STDMETHOD(get_User)(IUser** value) override;
  STDMETHOD(get_Permissions)(VARIANT* value) override;
  STDMETHOD(get_Position)(BSTR* value) override;
  STDMETHOD(get_CanBeInvitedForChat)(BOOL* value) override;
  STDMETHOD(get_CreationTime)(DATE* value) override;

 private:
  std::shared_ptr<core::zendra::user::employee::EmployeeV2> employee;
  ATL::CComPtr<IUser> user;
  // Null when the employee record has no permissions.
  ATL::CComPtr<IEmployeePermissions> permissions;
};

class CEmployeePermissions : public ComClassBase<CEmployeePermissions, IEmployeePermissions> {
 public:
  // permissions must not be null; its department and authorization permission may be absent.
  static ATL::CComPtr<IEmployeePermissions> Wrap(
      const std::shared_ptr<core::zendra::user::employee::EmployeePermissions>& permissions,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_IsAdministrator)(BOOL* value) override;
  STDMETHOD(get_Department)(VARIANT* value) override;
  STDMETHOD(get_VisibleDepartments)(IValueCollection** value) override;
  STDMETHOD(get_DocumentsAccessLevel)(BSTR* value) override;
  STDMETHOD(get_AuthorizationPermission)(VARIANT* value) override;
  STDMETHOD(get_Actions)(IValueCollection** value) override;
  STDMETHOD(get_Department2)(IDepartment** value) override;
  STDMETHOD(get_VisibleDepartments2)(IValueCollection** value) override;

 private:
  // Released in reverse: the context first, the record last.
  std::shared_ptr<core::zendra::user::employee::EmployeePermissions> permissions;
  // Both department fields are null when the record has no department; department alone is also
  // null for the head department.
  ATL::CComPtr<IDepartment> departmentWithHead;
  ATL::CComPtr<IDepartment> department;
  ATL::CComPtr<IValueCollection> visibleDepartmentsWithHead;
  ATL::CComPtr<IValueCollection> visibleDepartments;
  // Null when the record has no authorization permission.
  ATL::CComPtr<IAuthorizationPermission> authorizationPermission;
  ATL::CComPtr<IValueCollection> actions;
  // Kept for the usage events sent by Department and VisibleDepartments.
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

class CAuthorizationPermission : public ComClassBase<CAuthorizationPermission, IAuthorizationPermission> {
 public:
  // permission is stored as given and not checked for null.
  static ATL::CComPtr<IAuthorizationPermission> Wrap(
      const std::shared_ptr<core::zendra::user::employee::AuthorizationPermission>& permission);

  STDMETHOD(get_IsBlocked)(BOOL* value) override;
  STDMETHOD(get_BlockReason)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::user::employee::AuthorizationPermission> permission;
};
