#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/content/common/full_name.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/names/signer_names.h"

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorney;
class PowerOfAttorneyIssuer;
class PowerOfAttorneyIssuerLegalEntity;
class PowerOfAttorneyIssuerForeignEntity;
class PowerOfAttorneyIssuerIndividualEntity;
class PowerOfAttorneyIssuerPhysicalEntity;
class PowerOfAttorneyConfidant;
class PowerOfAttorneyConfidantOrganization;
class PowerOfAttorneyPermissionsInfo;
class PowerOfAttorneyPermissions;
class PowerOfAttorneyMachineReadablePermission;
class PowerOfAttorneyRestrictions;
}  // namespace Zendra::Api::Proto::PowersOfAttorney

namespace core::zendra::power_of_attorney {

namespace proto = Zendra::Api::Proto::PowersOfAttorney;

// The enumerations are those of the host's name tables.
using TransferPermission = ::TransferPermission;
inline constexpr TransferPermission CannotTransfer{0};
inline constexpr TransferPermission NotLossOnTransfer{1};
inline constexpr TransferPermission LossOnTransfer{2};

using JointPermissions = ::JointPermissions;
inline constexpr JointPermissions Personal{0};
inline constexpr JointPermissions Group{1};

using PermissionType = ::PermissionType;
inline constexpr PermissionType HumanReadableText{0};
inline constexpr PermissionType MachineReadable{1};

// {found, value}; names match without regard to case.
std::pair<bool, TransferPermission> TransferPermissionFromName(std::string_view name);
std::pair<bool, JointPermissions> JointPermissionsFromName(std::string_view name);

namespace participant {

using IssuerType = ::IssuerType;

struct LegalEntity {
  explicit LegalEntity(const proto::PowerOfAttorneyIssuerLegalEntity& message);
  std::string Inn, Kpp, Name;
};

struct ForeignEntity {
  explicit ForeignEntity(const proto::PowerOfAttorneyIssuerForeignEntity& message);
  std::string Inn, Kpp, Name;
};

struct IndividualEntity {
  explicit IndividualEntity(const proto::PowerOfAttorneyIssuerIndividualEntity& message);
  std::string Inn, Name;
};

struct PhysicalEntity {
  explicit PhysicalEntity(const proto::PowerOfAttorneyIssuerPhysicalEntity& message);
  std::string Inn;
  std::optional<content::common::FullName> Name;  // only when the message has one
};

// The type alone chooses the party: 1 legal, 2 foreign, 3 individual,
// 4 physical entity, each from its own field even when absent; any other type
// leaves the empty alternative, whose index 0 is no valid type.
class Issuer {
 public:
  using Party = std::variant<std::monostate, LegalEntity, ForeignEntity, IndividualEntity, PhysicalEntity>;

  explicit Issuer(const proto::PowerOfAttorneyIssuer& message);

  IssuerType GetType() const { return type; }
  const Party& GetParty() const { return party; }

 private:
  IssuerType type;
  Party party;
};

struct ConfidantOrganization {
  explicit ConfidantOrganization(const proto::PowerOfAttorneyConfidantOrganization& message);
  std::string Inn, Kpp, Name;
};

struct Confidant {
  explicit Confidant(const proto::PowerOfAttorneyConfidant& message);
  content::common::FullName Name;
  std::string Inn;
  std::shared_ptr<ConfidantOrganization> Organization;  // only when present
};

}  // namespace participant

// The value of a restriction; note the crossed fields: code from 5, name from 4.
struct RestrictionValue {
  explicit RestrictionValue(const proto::PowerOfAttorneyRestrictions& message);
  std::string Code, Name, Text;
};

struct PowerOfAttorneyRestriction {
  explicit PowerOfAttorneyRestriction(const proto::PowerOfAttorneyRestrictions& message);
  std::string Code, Name;
  std::shared_ptr<RestrictionValue> Value;  // only when one of its fields is present
};

struct MachineReadablePermission {
  explicit MachineReadablePermission(const proto::PowerOfAttorneyMachineReadablePermission& message);
  std::string Code, Name;
  std::optional<std::string> Mnemonic;
  std::vector<std::shared_ptr<PowerOfAttorneyRestriction>> Restrictions;
};

// A text permission when the message has one, else the machine-readable list.
class PowerOfAttorneyPermission {
 public:
  using Content = std::variant<std::string, std::vector<std::shared_ptr<MachineReadablePermission>>>;

  explicit PowerOfAttorneyPermission(const proto::PowerOfAttorneyPermissions& message);

  PermissionType GetType() const { return content.index() == 1 ? MachineReadable : HumanReadableText; }
  const Content& GetContent() const { return content; }

 private:
  Content content;
};

// An unknown transfer or joint permission name raises E_UNSUPPORTED_ENUM_VALUE
// with the name; an absent transfer permission is CannotTransfer.
class PowerOfAttorneyPermissions {
 public:
  explicit PowerOfAttorneyPermissions(const proto::PowerOfAttorneyPermissionsInfo& message);

  const std::vector<std::shared_ptr<PowerOfAttorneyPermission>>& GetPermissions() const { return permissions; }
  TransferPermission GetTransferPermission() const { return transferPermission; }
  JointPermissions GetJointPermissions() const { return jointPermissions; }

 private:
  std::vector<std::shared_ptr<PowerOfAttorneyPermission>> permissions;
  TransferPermission transferPermission;
  JointPermissions jointPermissions;
};

class PowerOfAttorney;

// The powers of attorney through which one was delegated, outermost first.
struct PowerOfAttorneyDelegation {
  std::vector<std::shared_ptr<PowerOfAttorney>> chain;  // never empty
};

// An empty chain gives no delegation.
std::unique_ptr<PowerOfAttorneyDelegation> MakeDelegation(std::vector<std::shared_ptr<PowerOfAttorney>> chain);

// A power of attorney, read-only once published; the delegation is set by
// its loader before then. Dates are whole seconds of the system clock.
class PowerOfAttorney {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Everything but the delegation; the nested powers of attorney are left to
  // the loader.
  explicit PowerOfAttorney(const proto::PowerOfAttorney& message);
  // The id alone, for a power of attorney the service does not know.
  explicit PowerOfAttorney(POAId id);

  const POAId& GetId() const { return id; }
  const std::shared_ptr<participant::Issuer>& GetIssuer() const { return issuer; }
  const std::shared_ptr<participant::Confidant>& GetConfidant() const { return confidant; }
  const std::shared_ptr<PowerOfAttorneyPermissions>& GetPermissions() const { return permissions; }
  const std::shared_ptr<PowerOfAttorneyDelegation>& GetDelegation() const { return delegation; }
  TimePoint GetBeginDate() const { return beginDate; }
  TimePoint GetEndDate() const { return endDate; }
  std::string_view GetSystem() const { return system; }
  std::string_view GetIdFile() const { return idFile; }

  void SetDelegation(std::shared_ptr<PowerOfAttorneyDelegation> value) { delegation = std::move(value); }

 private:
  POAId id;
  std::shared_ptr<participant::Issuer> issuer;
  std::shared_ptr<participant::Confidant> confidant;
  TimePoint beginDate{};
  TimePoint endDate{};
  std::string system;
  std::string idFile;
  std::shared_ptr<PowerOfAttorneyPermissions> permissions;
  std::shared_ptr<PowerOfAttorneyDelegation> delegation;
};

}  // namespace core::zendra::power_of_attorney
