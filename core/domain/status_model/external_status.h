#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto::OuterDocflows {
class OuterDocflowInfo;
}
namespace Zendra::Api::Proto::Docflow {
class OuterDocflowEntities;
}

namespace core::zendra::status_model {

// The last status that an outer docflow (an external system) set on a document.
// SystemName, the name the host sees, is the outer system's name, as is
// OuterDocflowFriendlyName; Name and Description are the status's own.
class ExternalStatus {
 public:
  using Detail = std::pair<std::string, std::string>;  // key, value

  std::int32_t GetType() const { return Type; }
  const std::string& GetSystemName() const { return SystemName; }
  const std::string& GetOuterDocflowName() const { return OuterDocflowName; }
  const std::string& GetOuterDocflowFriendlyName() const { return OuterDocflowFriendlyName; }
  const std::string& GetName() const { return Name; }
  const std::string& GetDescription() const { return Description; }
  const std::vector<Detail>& GetDetails() const { return Details; }

  std::int32_t Type = 0;
  std::string SystemName;
  std::string OuterDocflowName;
  std::string OuterDocflowFriendlyName;
  std::string Name;
  std::string Description;
  std::vector<Detail> Details;
};

std::unique_ptr<ExternalStatus> MakeExternalStatus(const Zendra::Api::Proto::OuterDocflows::OuterDocflowInfo& info);
// The status is the last of the entities' statuses (the latest one).
std::unique_ptr<ExternalStatus> MakeExternalStatus(const Zendra::Api::Proto::Docflow::OuterDocflowEntities& entities);

}  // namespace core::zendra::status_model
