/*
 * Turns the service's power of attorney message into domain objects. PowerOfAttorney builds its
 * issuer, its confidant and its permission tree, and each constructor reads its own sub-message,
 * with lists becoming vectors of shared pointers. Transfer and joint permission names go through
 * the name lookups, and an unknown name throws. Nested powers of attorney are not read here:
 * MakeDelegation wraps a chain the caller has already loaded, and SetDelegation attaches it.
 */
#include "core/domain/power_of_attorney/power_of_attorney.h"

#include "foundation/zn1cutils/ticks.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::power_of_attorney {

// An unknown name falls back to CannotTransfer, so only the flag tells an unknown name from a real
// CannotTransfer.
std::pair<bool, TransferPermission> TransferPermissionFromName(std::string_view name) {
  auto value = EnumFromString<TransferPermission>(name);
  return {value.has_value(), value.value_or(CannotTransfer)};
}

// The same pattern applies here, falling back to Personal.
std::pair<bool, JointPermissions> JointPermissionsFromName(std::string_view name) {
  auto value = EnumFromString<JointPermissions>(name);
  return {value.has_value(), value.value_or(Personal)};
}

namespace participant {

LegalEntity::LegalEntity(const proto::PowerOfAttorneyIssuerLegalEntity& message)
    : Inn(message.inn()), Kpp(message.kpp()), Name(message.name()) {}

ForeignEntity::ForeignEntity(const proto::PowerOfAttorneyIssuerForeignEntity& message)
    : Inn(message.inn()), Kpp(message.kpp()), Name(message.name()) {}

IndividualEntity::IndividualEntity(const proto::PowerOfAttorneyIssuerIndividualEntity& message)
    : Inn(message.inn()), Name(message.name()) {}

PhysicalEntity::PhysicalEntity(const proto::PowerOfAttorneyIssuerPhysicalEntity& message) : Inn(message.inn()) {
  if (message.has_fullname()) Name = *content::common::FullName::FromProto(message.fullname());
}

// The number is cast as it comes, so an unknown type is kept in type while party stays
// std::monostate.
Issuer::Issuer(const proto::PowerOfAttorneyIssuer& message) : type(static_cast<IssuerType>(message.issuertype())) {
  switch (static_cast<std::int32_t>(type)) {
    case 1: party.emplace<LegalEntity>(message.legalentity()); break;
    case 2: party.emplace<ForeignEntity>(message.foreignentity()); break;
    case 3: party.emplace<IndividualEntity>(message.individualentity()); break;
    case 4: party.emplace<PhysicalEntity>(message.physicalentity()); break;
    default: break;
  }
}

ConfidantOrganization::ConfidantOrganization(const proto::PowerOfAttorneyConfidantOrganization& message)
    : Inn(message.inn()), Kpp(message.kpp()), Name(message.name()) {}

Confidant::Confidant(const proto::PowerOfAttorneyConfidant& message)
    : Name(*content::common::FullName::FromProto(message.fullname())), Inn(message.inn()) {
  if (message.has_organization()) Organization = std::make_shared<ConfidantOrganization>(message.organization());
}

}  // namespace participant

RestrictionValue::RestrictionValue(const proto::PowerOfAttorneyRestrictions& message)
    : Code(message.valuecode()), Name(message.valuename()), Text(message.valuetext()) {}

PowerOfAttorneyRestriction::PowerOfAttorneyRestriction(const proto::PowerOfAttorneyRestrictions& message)
    : Code(message.code()), Name(message.name()) {
  // The value reads the same message as the restriction, taking the value fields, and it exists
  // only when at least one of them is present.
  if (message.has_valuename() || message.has_valuecode() || message.has_valuetext()) {
    Value = std::make_shared<RestrictionValue>(message);
  }
}

MachineReadablePermission::MachineReadablePermission(const proto::PowerOfAttorneyMachineReadablePermission& message)
    : Code(message.code()), Name(message.name()) {
  if (message.has_mnemonic()) Mnemonic = message.mnemonic();
  Restrictions.reserve(message.restrictions_size());
  for (const auto& restriction : message.restrictions()) {
    Restrictions.push_back(std::make_shared<PowerOfAttorneyRestriction>(restriction));
  }
}

PowerOfAttorneyPermission::PowerOfAttorneyPermission(const proto::PowerOfAttorneyPermissions& message) {
  // A text permission wins: if the message also lists machine-readable entries, they are ignored.
  if (message.has_textpermission()) {
    content = message.textpermission();
    return;
  }
  // With no text and no entries this still selects an empty list, so GetType reports
  // MachineReadable.
  auto& list = content.emplace<1>();
  list.reserve(message.machinereadablepermissions_size());
  for (const auto& permission : message.machinereadablepermissions()) {
    list.push_back(std::make_shared<MachineReadablePermission>(permission));
  }
}

PowerOfAttorneyPermissions::PowerOfAttorneyPermissions(const proto::PowerOfAttorneyPermissionsInfo& message)
    : transferPermission(CannotTransfer) {
  permissions.reserve(message.permissions_size());
  for (const auto& permission : message.permissions()) {
    permissions.push_back(std::make_shared<PowerOfAttorneyPermission>(permission));
  }
  // Only a present name is checked, and an unknown one throws before the default is replaced.
  if (message.has_transferpermission()) {
    auto [found, value] = TransferPermissionFromName(message.transferpermission());
    if (!found) ThrowUnsupportedEnumValue(message.transferpermission());
    transferPermission = value;
  }
  // There is no presence check here, so whatever the field holds, even its unset default, must
  // name a value or the constructor throws.
  auto [found, value] = JointPermissionsFromName(message.jointpermissions());
  if (!found) ThrowUnsupportedEnumValue(message.jointpermissions());
  jointPermissions = value;
}

std::unique_ptr<PowerOfAttorneyDelegation> MakeDelegation(std::vector<std::shared_ptr<PowerOfAttorney>> chain) {
  // Returning null here keeps every delegation's chain non-empty.
  if (chain.empty()) return nullptr;
  auto delegation = std::make_unique<PowerOfAttorneyDelegation>();
  delegation->chain = std::move(chain);
  return delegation;
}

// Every part is built eagerly, issuer and confidant included, even from absent sub-messages; the
// delegation stays null.
PowerOfAttorney::PowerOfAttorney(const proto::PowerOfAttorney& message)
    : id(message.fullid()),
      issuer(std::make_shared<participant::Issuer>(message.issuer())),
      confidant(std::make_shared<participant::Confidant>(message.confidant())),
      beginDate(zn1cutils::ticks_to_time_point(message.begindate().ticks())),
      endDate(zn1cutils::ticks_to_time_point(message.enddate().ticks())),
      system(message.system()),
      idFile(message.idfile()),
      permissions(std::make_shared<PowerOfAttorneyPermissions>(message.permissions())) {}

// Issuer, confidant, permissions and delegation stay null, and both dates stay at the clock's
// epoch, so callers must check the pointers.
PowerOfAttorney::PowerOfAttorney(POAId id) : id(std::move(id)) {}

}  // namespace core::zendra::power_of_attorney
