/*
 * Declares the COM view classes implemented in user.cpp. Each is filled by its static Wrap and
 * holds one of two things: shared pointers to core records, plus a box context where nested views
 * are built, or plain string copies. The core types are only forward-declared here, so including
 * this header does not pull in their definitions.
 */
#pragma once

// Read-only views of the people and reference records of an organization: a
// user of the service, an organization user with its permissions, an
// approval route and a roaming operator with its features.

#include <memory>
#include <string>
#include <utility>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
// Forward declaration only; the views hold it by shared_ptr, which needs no complete type in this
// header.
class BoxContext;
}
namespace core::zendra::box {
class OperatorEdo;
}
namespace core::zendra::user {
class User;
}
namespace core::zendra::user::employee {
// Both employee types stay incomplete here and are used only through shared_ptr members and
// parameters.
class Employee;
class UserPermissions;
}  // namespace core::zendra::user::employee

// View over a user's id and name parts; it keeps no context, because it builds no nested objects.
class CUser : public ComClassBase<CUser, IUser> {
 public:
  static ATL::CComPtr<IUser> Wrap(const std::shared_ptr<core::zendra::user::User>& user);

  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_LastName)(BSTR* value) override;
  STDMETHOD(get_FirstName)(BSTR* value) override;
  STDMETHOD(get_MiddleName)(BSTR* value) override;

 private:
  // Shared with whoever made the view; the getters dereference it and its fullName on each read.
  std::shared_ptr<core::zendra::user::User> user;
};

// An employee of an organization: id and name come from the employee's user record, position and
// permissions from its permissions record.
class COrganizationUser : public ComClassBase<COrganizationUser, IOrganizationUser> {
 public:
  static ATL::CComPtr<IOrganizationUser> Wrap(std::shared_ptr<core::zendra::user::employee::Employee> employee,
                                              std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_IsCurrentUser)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Position)(BSTR* value) override;
  // A new permissions object on every call.
  STDMETHOD(get_Permissions)(IUserPermissions** value) override;

 private:
  std::shared_ptr<core::zendra::user::employee::Employee> employee;
  // Kept only to pass into CUserPermissions::Wrap.
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

// Permission view whose flag getters all go through Flag; only the department getters use the box
// context.
class CUserPermissions : public ComClassBase<CUserPermissions, IUserPermissions> {
 public:
  static ATL::CComPtr<IUserPermissions> Wrap(
      const std::shared_ptr<core::zendra::user::employee::UserPermissions>& permissions,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_DocumentsAccessLevel)(BSTR* value) override;
  STDMETHOD(get_CanAddResolutions)(VARIANT_BOOL* value) override;
  STDMETHOD(get_IsAdministrator)(VARIANT_BOOL* value) override;
  STDMETHOD(get_CanSignDocuments)(VARIANT_BOOL* value) override;
  STDMETHOD(get_CanRequestResolutions)(VARIANT_BOOL* value) override;
  // The user's department; VT_EMPTY without one and for the head department.
  STDMETHOD(get_UserDepartment)(VARIANT* value) override;
  // A new collection on every call, without the head department.
  STDMETHOD(get_SelectedDepartments)(IValueCollection** value) override;
  STDMETHOD(get_JobTitle)(BSTR* value) override;
  STDMETHOD(get_CanCreateDocuments)(VARIANT_BOOL* value) override;
  STDMETHOD(get_CanManageCounteragents)(VARIANT_BOOL* value) override;
  STDMETHOD(get_IsBlocked)(VARIANT_BOOL* value) override;
  STDMETHOD(get_BlockReason)(BSTR* value) override;
  STDMETHOD(get_CanDeleteRestoreDocuments)(VARIANT_BOOL* value) override;

 private:
  // Shared body of the boolean getters: a pointer to a const bool member of UserPermissions, the
  // out value, and the context text to report under.
  HRESULT Flag(bool (core::zendra::user::employee::UserPermissions::*flag)() const, VARIANT_BOOL* value,
               const char16_t* context);

  std::shared_ptr<core::zendra::user::employee::UserPermissions> permissions;
  // Passed on to department views; the flag and text getters do not use it.
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

// Holds its own copies of the route's strings, so it does not depend on the pair it was made from.
class CRoute : public ComClassBase<CRoute, IRoute> {
 public:
  // {name, id}
  static ATL::CComPtr<IRoute> Wrap(const std::pair<std::string, std::string>& route);

  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;

 private:
  std::string name;
  std::string id;
};

class COperatorEdoFeature : public ComClassBase<COperatorEdoFeature, IOperatorEdoFeature> {
 public:
  // {name, description}
  static ATL::CComPtr<IOperatorEdoFeature> Wrap(const std::pair<std::string, std::string>& feature);
  // The same object as a VT_DISPATCH VARIANT.
  static ATL::CComVariant WrapAsVariant(const std::pair<std::string, std::string>& feature);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Description)(BSTR* value) override;

 private:
  std::string name;
  std::string description;
};

// Operator view: id, name and active state are read from the shared record on each call, features
// from the collection made in Wrap.
class COperatorEdoInfo : public ComClassBase<COperatorEdoInfo, IOperatorEdoInfo> {
 public:
  // Makes the feature collection once.
  static ATL::CComPtr<IOperatorEdoInfo> Wrap(const std::shared_ptr<core::zendra::box::OperatorEdo>& edoOperator);

  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_IsActive)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Features)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::box::OperatorEdo> edoOperator;
  // Made once in Wrap and handed out as the same object by every get_Features call.
  ATL::CComPtr<IValueCollection> features;
};
