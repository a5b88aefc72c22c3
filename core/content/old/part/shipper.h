#pragma once

#include <cstdint>
#include <memory>

#include "core/content/common/extended_organization_info.h"

namespace Zendra::Api::Proto::Invoicing {
class Shipper;
}

namespace core::zendra::content::old::part {

// The consignor of a universal transfer document: the seller itself, or
// another organization.
class Shipper {
 public:
  static constexpr std::uint32_t kSameAsSeller = 0x1;

  bool GetSameAsSeller() const { return SameAsSeller; }
  void SetSameAsSeller(bool same) {
    SameAsSeller = same;
    presence |= kSameAsSeller;
  }
  const std::shared_ptr<ExtendedOrganizationInfo>& GetOrganizationInfo() const { return OrganizationInfo; }

  // No bit set and the organization empty.
  bool IsEmpty() const { return presence == 0 && OrganizationInfo->IsEmpty(); }
  // The flag always (false when the message lacks it) with its bit; the
  // organization when the message has it.
  static void FromProto(const Zendra::Api::Proto::Invoicing::Shipper& message, Shipper& shipper);
  // The flag when its bit is set, the organization when it is not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::Shipper& message) const;

  std::uint32_t presence = 0;
  bool SameAsSeller = false;
  std::shared_ptr<ExtendedOrganizationInfo> OrganizationInfo = std::make_shared<ExtendedOrganizationInfo>();
};

}  // namespace core::zendra::content::old::part
