/*
 * Builds Box objects from the service's organization and box messages and looks departments up in
 * the tree built from the organization. The constructor copies ids, requisites and flags, with
 * fallbacks for absent optional fields. The Make functions pass default messages for a missing
 * part, and the placeholder factory then overwrites the id and empties the department map through
 * its friend access.
 */
#include "core/domain/box/box.h"

#include <stdexcept>

#include "core/content/common/address.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::box {

// The registration date is tagged UTC only when the message carries one, otherwise unspecified; a
// missing address becomes an empty Address object, not a null pointer; the full name is used only
// when present, else the short name.
Box::Box(const Zendra::Api::Proto::Organization& organization, const Zendra::Api::Proto::Box& box)
    : BoxId(box.boxid()),
      OrgId(organization.orgid()),
      FnsParticipantId(organization.fnsparticipantid()),
      FnsRegistrationDate(organization.fnsregistrationdate(),
                          organization.has_fnsregistrationdate() ? core::utils::DateTime::kUtc
                                                                 : core::utils::DateTime::kUnspecified),
      Address(organization.has_address() ? content::common::Address::FromProto(organization.address())
                                         : std::make_shared<content::common::Address>()),
      Inn(organization.inn()),
      Kpp(organization.kpp()),
      Name(organization.has_fullname() ? organization.fullname() : organization.shortname()),
      Pilot(organization.ispilot()),
      Active(organization.isactive()),
      Test(organization.istest()),
      Branch(organization.isbranch()),
      Roaming(organization.isroaming()),
      Liquidated(organization.has_liquidation()),
      EncryptedDocumentsAllowed(box.encrypteddocumentsallowed()),
      Departments(BuildDepartmentTree(organization)) {}

const std::shared_ptr<Department>& Box::GetDepartment(std::string_view id) const {
  // A static empty pointer lets a miss be returned by reference without pointing at a temporary.
  static const std::shared_ptr<Department> none;
  auto found = Departments.find(id);
  return found == Departments.end() ? none : found->second;
}

const std::shared_ptr<Department>& Box::GetHeadDepartment() const {
  auto found = Departments.find(kHeadDepartmentId);
  // Unlike GetDepartment, a miss throws instead of returning the empty pointer.
  if (found == Departments.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

std::shared_ptr<Box> MakeBox(const Zendra::Api::Proto::Organization& organization, const Zendra::Api::Proto::Box& box) {
  return std::make_shared<Box>(organization, box);
}

std::shared_ptr<Box> MakeBoxFromBox(const Zendra::Api::Proto::Box& box) {
  return MakeBox(box.has_organization() ? box.organization() : Zendra::Api::Proto::Organization::default_instance(),
                 box);
}

std::shared_ptr<Box> MakeBoxFromOrganization(const Zendra::Api::Proto::Organization& organization) {
  return MakeBox(organization,
                 organization.boxes_size() > 0 ? organization.boxes(0) : Zendra::Api::Proto::Box::default_instance());
}

std::shared_ptr<Box> MakePlaceholderBox(const id::BoxId& boxId) {
  auto box = MakeBox(Zendra::Api::Proto::Organization::default_instance(), Zendra::Api::Proto::Box::default_instance());
  box->BoxId = boxId;
  // Clearing drops whatever BuildDepartmentTree built from the empty organization, so this box's
  // GetHeadDepartment always throws.
  box->Departments.clear();
  return box;
}

}  // namespace core::zendra::box
