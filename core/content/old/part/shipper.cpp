/*
 * Moves a consignor between the service's message and the object. The same-as-seller flag counts
 * only with its presence bit, and the organization is an always-allocated shared object filled in
 * place.
 */
#include "core/content/old/part/shipper.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"

namespace core::zendra::content::old::part {

void Shipper::FromProto(const Zendra::Api::Proto::Invoicing::Shipper& message, Shipper& shipper) {
  shipper.SetSameAsSeller(message.sameasseller());
  if (message.has_organizationinfo())
    ExtendedOrganizationInfo::FromProto(message.organizationinfo(), *shipper.OrganizationInfo);
}

void Shipper::ToProto(Zendra::Api::Proto::Invoicing::Shipper& message) const {
  if (presence & kSameAsSeller) message.set_sameasseller(SameAsSeller);
  if (!OrganizationInfo->IsEmpty()) OrganizationInfo->ToProto(*message.mutable_organizationinfo());
}

}  // namespace core::zendra::content::old::part
