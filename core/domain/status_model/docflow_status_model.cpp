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
  // A status that is only its primary part is shared with the last one this
  // thread made when both read alike: the documents of a listing mostly
  // stand at the same status, and nothing changes a status once it is made.
  thread_local std::shared_ptr<document::DocumentGeneralStatus> last;
  const bool primaryOnly =
      !status.has_secondarystatus() && !status.has_powerofattorneystatus() && !status.has_roamingsendingstatus();
  if (primaryOnly && last) {
    const auto& model = status.primarystatus();
    const std::int32_t severity =
        model.has_severity() ? static_cast<std::int32_t>(EnumFromStringOrThrow<Severity>(model.severity())) : 0;
    const auto& primary = *last->PrimaryStatus;
    if (primary.Severity == severity && primary.Text == model.text()) return last;
  }
  auto general = std::make_shared<document::DocumentGeneralStatus>(MakeDocflowStatusModel(status.primarystatus()));
  if (status.has_secondarystatus()) general->SecondaryStatus = MakeDocflowStatusModel(status.secondarystatus());
  if (status.has_powerofattorneystatus())
    general->PowerOfAttorneyStatus = std::make_unique<PowerOfAttorneyStatus>(status.powerofattorneystatus());
  if (status.has_roamingsendingstatus())
    general->RoamingSendingStatus = std::make_unique<RoamingStatus>(status.roamingsendingstatus());
  if (primaryOnly) last = general;
  return general;
}

}  // namespace core::zendra::status_model
