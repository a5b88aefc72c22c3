/*
 * Copies an organization user's flags and job title, then resolves its own and its selected
 * departments through the Box.
 */
#include "core/domain/user/user_permissions.h"

#include "core/domain/box/box.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::user::employee {

UserPermissions::UserPermissions(const Zendra::Api::Proto::OrganizationUserPermissions& message, const box::Box& box)
    : jobTitle(message.jobtitle()),
      isAdministrator(message.isadministrator()),
      documentsAccessLevel(message.documentaccesslevel()),
      canCreateDocuments(message.cancreatedocuments()),
      canDeleteRestoreDocuments(message.candeleterestoredocuments()),
      canSignDocuments(message.cansigndocuments()),
      canAddResolutions(message.canaddresolutions()),
      canRequestResolutions(message.canrequestresolutions()),
      canManageCounteragents(message.canmanagecounteragents()),
      userDepartment(box.GetDepartment(message.userdepartmentid())) {
  // Without the submessage isBlocked keeps its false default and blockReason stays empty.
  if (message.has_authorizationpermission()) {
    const auto& permission = message.authorizationpermission();
    isBlocked = permission.isblocked();
    // AuthorizationPermission writes 'Not specified' with a small s instead.
    if (isBlocked) blockReason = permission.blockreason().empty() ? "Not Specified" : permission.blockreason();
  }
  // Reserving the id count is exact because every id adds one element, found or not: ids [a, x]
  // with x unknown give [department a, empty].
  selectedDepartments.reserve(message.selecteddepartmentids_size());
  for (const auto& id : message.selecteddepartmentids()) selectedDepartments.push_back(box.GetDepartment(id));
}

}  // namespace core::zendra::user::employee
