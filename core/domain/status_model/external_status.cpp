/*
 * Builds an ExternalStatus from either of two outer docflow messages. Each overload fills the
 * docflow and system names from its own message. It then hands one status message to ReadStatus,
 * which copies that status's name, description, type and detail pairs.
 */
#include "core/domain/status_model/external_status.h"

#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/outer_docflows/outer_docflows.pb.h"

namespace core::zendra::status_model {

namespace {

// The status's own fields; its ExtraText1 (field 1) is shown nowhere.
void ReadStatus(const Zendra::Api::Proto::OuterDocflows::Status& status, ExternalStatus& into) {
  into.Name = status.name();
  into.Description = status.description();
  into.Type = status.type();
  into.Details.reserve(status.details_size());
  for (const auto& detail : status.details()) into.Details.emplace_back(detail.code(), detail.text());
}

}  // namespace

std::unique_ptr<ExternalStatus> MakeExternalStatus(const Zendra::Api::Proto::OuterDocflows::OuterDocflowInfo& info) {
  auto status = std::make_unique<ExternalStatus>();
  // Here the docflow name comes from extratext1, while the other overload takes the docflow id;
  // both names below copy systemname.
  status->OuterDocflowName = info.extratext1();
  status->OuterDocflowFriendlyName = info.systemname();
  status->SystemName = info.systemname();
  ReadStatus(info.status(), *status);
  return status;
}

std::unique_ptr<ExternalStatus> MakeExternalStatus(const Zendra::Api::Proto::Docflow::OuterDocflowEntities& entities) {
  auto status = std::make_unique<ExternalStatus>();
  status->OuterDocflowName = entities.docflowid();
  status->OuterDocflowFriendlyName = entities.systemname();
  status->SystemName = entities.systemname();
  // With no entities the default status is read, leaving the texts empty, the type 0 and no
  // details. With three entities, index 2 is read.
  const int count = entities.statusentities_size();
  ReadStatus(count > 0 ? entities.statusentities(count - 1).status()
                       : Zendra::Api::Proto::OuterDocflows::Status::default_instance(),
             *status);
  return status;
}

}  // namespace core::zendra::status_model
