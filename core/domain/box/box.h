#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/domain/box/department.h"
#include "core/domain/id/fns_participant_id.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto {
class Box;
class Organization;
}  // namespace Zendra::Api::Proto

namespace core::zendra::box {

class OperatorEdo;

// One box of an organization: its ids, requisites, flags, address and
// department tree. Read-only once published, except the roaming operator,
// which the box cache sets before publishing.
class Box {
 public:
  Box(const Zendra::Api::Proto::Organization& organization, const Zendra::Api::Proto::Box& box);

  const id::BoxId& GetBoxId() const { return BoxId; }
  const id::OrgId& GetOrgId() const { return OrgId; }
  const id::FnsParticipantId& GetFnsParticipantId() const { return FnsParticipantId; }
  const core::utils::DateTime& GetFnsRegistrationDate() const { return FnsRegistrationDate; }
  const std::shared_ptr<content::common::Address>& GetAddress() const { return Address; }
  const std::string& GetInn() const { return Inn; }
  const std::string& GetKpp() const { return Kpp; }
  const std::string& GetName() const { return Name; }
  const std::shared_ptr<OperatorEdo>& GetRoamingOperator() const { return RoamingOperator; }
  void SetRoamingOperator(std::shared_ptr<OperatorEdo> value) { RoamingOperator = std::move(value); }
  bool IsPilot() const { return Pilot; }
  bool IsActive() const { return Active; }
  bool IsTest() const { return Test; }
  bool IsBranch() const { return Branch; }
  bool IsRoaming() const { return Roaming; }
  bool IsLiquidated() const { return Liquidated; }
  bool IsEncryptedDocumentsAllowed() const { return EncryptedDocumentsAllowed; }

  const DepartmentMap& GetDepartments() const { return Departments; }
  // The department stored under `id`, compared byte for byte, or an empty
  // pointer.
  const std::shared_ptr<Department>& GetDepartment(std::string_view id) const;
  // The department under kHeadDepartmentId; a placeholder box has none and
  // raises std::out_of_range "invalid map<K, T> key".
  const std::shared_ptr<Department>& GetHeadDepartment() const;

 private:
  friend std::shared_ptr<Box> MakePlaceholderBox(const id::BoxId& boxId);

  id::BoxId BoxId;
  id::OrgId OrgId;
  id::FnsParticipantId FnsParticipantId;
  core::utils::DateTime FnsRegistrationDate;
  std::shared_ptr<content::common::Address> Address;
  std::string Inn;
  std::string Kpp;
  std::string Name;
  std::shared_ptr<OperatorEdo> RoamingOperator;
  bool Pilot;
  bool Active;
  bool Test;
  bool Branch;
  bool Roaming;
  bool Liquidated;
  bool EncryptedDocumentsAllowed;
  DepartmentMap Departments;
};

std::shared_ptr<Box> MakeBox(const Zendra::Api::Proto::Organization& organization, const Zendra::Api::Proto::Box& box);
// The organization of the box message, or an empty one.
std::shared_ptr<Box> MakeBoxFromBox(const Zendra::Api::Proto::Box& box);
// The organization's first box, or an empty one (the null box id).
std::shared_ptr<Box> MakeBoxFromOrganization(const Zendra::Api::Proto::Organization& organization);
// A box the service does not know: empty data under the given id, and no
// departments at all, not even the head one.
std::shared_ptr<Box> MakePlaceholderBox(const id::BoxId& boxId);

}  // namespace core::zendra::box
