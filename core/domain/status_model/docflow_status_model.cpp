#include "core/domain/status_model/docflow_status_model.h"

#include <utility>

#include "core/domain/document/document_general_status.h"
#include "core/names/docflow_names.h"
#include "zendra/api/proto/docflow_status_v3.pb.h"

namespace core::zendra::status_model {

std::shared_ptr<DocflowStatusModel> MakeDocflowStatusModel(const Zendra::Api::Proto::DocflowStatusModelV3& model) {
  const std::int32_t severity =
      model.has_severity() ? static_cast<std::int32_t>(EnumFromStringOrThrow<Severity>(model.severity())) : 0;
  return std::make_shared<DocflowStatusModel>(severity, model.text());
}

std::shared_ptr<document::DocumentGeneralStatus> MakeDocflowStatus(const Zendra::Api::Proto::DocflowStatusV3& status) {
  auto general = std::make_shared<document::DocumentGeneralStatus>(MakeDocflowStatusModel(status.primarystatus()));
  if (status.has_secondarystatus()) general->SecondaryStatus = MakeDocflowStatusModel(status.secondarystatus());
  if (status.has_powerofattorneystatus())
    general->PowerOfAttorneyStatus = std::make_unique<PowerOfAttorneyStatus>(status.powerofattorneystatus());
  if (status.has_roamingsendingstatus())
    general->RoamingSendingStatus = std::make_unique<RoamingStatus>(status.roamingsendingstatus());
  return general;
}

}  // namespace core::zendra::status_model
