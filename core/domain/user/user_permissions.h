/*
 * Declares a read-only permissions record: every member is set in the constructor, and the
 * functions declared after it are const getters, so nothing here writes the members once the
 * object is built.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zendra::Api::Proto {
class OrganizationUserPermissions;
}
namespace core::zendra::box {
class Box;
class Department;
}  // namespace core::zendra::box

namespace core::zendra::user::employee {

// The permissions of an organization user. A blocked user without a reason
// reads "Not Specified"; selected departments that the box does not know keep
// their places as empty pointers.
class UserPermissions {
 public:
  // The box is only read while constructing; the object keeps the Department pointers it returned,
  // not the box.
  UserPermissions(const Zendra::Api::Proto::OrganizationUserPermissions& message, const box::Box& box);

  // This and the other reference-returning getters hand out members, valid only while this object
  // lives.
  const std::string& JobTitle() const { return jobTitle; }
  bool IsAdministrator() const { return isAdministrator; }
  // The message's int32 passes through unchecked, so any value may come back.
  std::int32_t DocumentsAccessLevel() const { return documentsAccessLevel; }
  bool CanCreateDocuments() const { return canCreateDocuments; }
  bool CanDeleteRestoreDocuments() const { return canDeleteRestoreDocuments; }
  bool CanSignDocuments() const { return canSignDocuments; }
  bool CanAddResolutions() const { return canAddResolutions; }
  bool CanRequestResolutions() const { return canRequestResolutions; }
  bool CanManageCounteragents() const { return canManageCounteragents; }
  // Reads false, with an empty BlockReason, when the message had no authorization permission.
  bool IsBlocked() const { return isBlocked; }
  const std::string& BlockReason() const { return blockReason; }
  const std::shared_ptr<box::Department>& UserDepartment() const { return userDepartment; }
  const std::vector<std::shared_ptr<box::Department>>& SelectedDepartments() const { return selectedDepartments; }

 private:
  std::string jobTitle;
  bool isAdministrator;
  std::int32_t documentsAccessLevel;
  bool canCreateDocuments;
  bool canDeleteRestoreDocuments;
  bool canSignDocuments;
  bool canAddResolutions;
  bool canRequestResolutions;
  bool canManageCounteragents;
  // The default matters because the constructor assigns this only when authorizationpermission is
  // present.
  bool isBlocked = false;
  std::string blockReason;
  std::shared_ptr<box::Department> userDepartment;
  std::vector<std::shared_ptr<box::Department>> selectedDepartments;
};

}  // namespace core::zendra::user::employee
