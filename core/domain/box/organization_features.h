#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Organizations {
class OrganizationFeatures;
class BlockStatus;
class ManualBlockStatus;
class AutoBlockStatus;
}  // namespace Zendra::Api::Proto::Organizations

namespace core::zendra::box::features {

class ManualBlockStatus {
 public:
  // The block's date in UTC moved three days later; an empty date stays empty.
  explicit ManualBlockStatus(const Zendra::Api::Proto::Organizations::ManualBlockStatus& message);

  bool isBlocked;
  core::utils::DateTime blockDate;
};

class AutoBlockStatus {
 public:
  explicit AutoBlockStatus(const Zendra::Api::Proto::Organizations::AutoBlockStatus& message);

  bool isBlocked;
};

class BlockStatus {
 public:
  explicit BlockStatus(const Zendra::Api::Proto::Organizations::BlockStatus& message);

  std::shared_ptr<ManualBlockStatus> manual;
  std::shared_ptr<AutoBlockStatus> automatic;
};

// The features enabled for an organization; "DocumentSigning" is added when
// neither block is in force.
class OrganizationFeatures {
 public:
  explicit OrganizationFeatures(const Zendra::Api::Proto::Organizations::OrganizationFeatures& message);

  std::shared_ptr<BlockStatus> blockStatus;
  std::vector<std::string> features;
};

}  // namespace core::zendra::box::features
