/*
 * Reads an organization's block state and feature list from the service's reply. BlockStatus
 * always makes both its manual and automatic parts, and OrganizationFeatures reads both of them to
 * decide whether to append DocumentSigning.
 */
#include "core/domain/box/organization_features.h"

#include "zendra/api/proto/organizations/organizations.pb.h"

namespace core::zendra::box::features {

ManualBlockStatus::ManualBlockStatus(const Zendra::Api::Proto::Organizations::ManualBlockStatus& message)
    : isBlocked(message.isblocked()),
      blockDate(static_cast<std::int64_t>(message.timestampticks()), core::utils::DateTime::kUtc) {
  // The date is first built from the reply's ticks as UTC; then AddDays(3) is applied to the
  // member itself.
  blockDate.AddDays(3);
}

AutoBlockStatus::AutoBlockStatus(const Zendra::Api::Proto::Organizations::AutoBlockStatus& message)
    : isBlocked(message.isblocked()) {}

BlockStatus::BlockStatus(const Zendra::Api::Proto::Organizations::BlockStatus& message)
    : manual(std::make_shared<ManualBlockStatus>(message.manualblockstatus())),
      automatic(std::make_shared<AutoBlockStatus>(message.autoblockstatus())) {}

OrganizationFeatures::OrganizationFeatures(const Zendra::Api::Proto::Organizations::OrganizationFeatures& message)
    : blockStatus(std::make_shared<BlockStatus>(message.blockstatus())) {
  // Reserves one spare slot for the DocumentSigning entry that may be appended below.
  features.reserve(message.features_size() + 1);
  for (const auto& feature : message.features()) features.push_back(feature);
  // Both parts always exist, because BlockStatus makes them unconditionally. The added entry goes
  // last, after the reply's own features.
  if (!blockStatus->manual->isBlocked && !blockStatus->automatic->isBlocked) features.emplace_back("DocumentSigning");
}

}  // namespace core::zendra::box::features
