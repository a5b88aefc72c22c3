#include "core/api/api_cache.h"

#include <utility>

#include "core/api/reply.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace core::zendra::api {

namespace {
constexpr std::size_t kOperatorCodeLength = 3;
constexpr int kCacheOnly = 1;
constexpr int kPlaceholderOnNotFound = 2;
constexpr std::int32_t kNotFound = 404;
}  // namespace

ApiCache::ApiCache(std::shared_ptr<Api> api, std::shared_ptr<box::Box> box)
    : api(std::move(api)), box(std::move(box)) {}

const std::shared_ptr<box::Box>& ApiCache::RequireBox() const {
  if (!box) throw utils::exception::Exception(addin::errors::E_EMPTY_MY_BOX);
  return box;
}

void ApiCache::PutBox(std::shared_ptr<box::Box>& newBox) {
  const std::string& participantId = newBox->GetFnsParticipantId().Text();
  if (newBox->IsRoaming() && !newBox->GetRoamingOperator() && participantId.size() >= kOperatorCodeLength)
    newBox->SetRoamingOperator(GetRoamingOperator(participantId));
  ProcessBoxCache().Put(newBox);
}

std::shared_ptr<box::Box> ApiCache::GetBox(const id::BoxId& boxId, int mode) {
  if (boxId.IsEmpty()) return nullptr;
  auto& boxes = ProcessBoxCache();
  if (auto found = boxes.FindByBoxId(boxId)) return found;
  if (mode == kCacheOnly) return nullptr;
  auto response = api->GetBox(boxId);
  // A box the service does not know is handed out but never cached, so that
  // a later fetch, once the service knows it, gets the real box.
  if (response.status == kNotFound && mode == kPlaceholderOnNotFound) return box::MakePlaceholderBox(boxId);
  auto fetched = box::MakeBoxFromBox(ParseReply<Zendra::Api::Proto::Box>(response));
  PutBox(fetched);
  return boxes.FindByBoxId(boxId);
}

std::shared_ptr<box::Box> ApiCache::GetOrganizationByFnsParticipantId(const std::string& participantId, int mode) {
  if (participantId.empty()) return nullptr;
  const id::FnsParticipantId key(participantId);
  auto& boxes = ProcessBoxCache();
  if (auto found = boxes.FindByFnsParticipantId(key)) return found;
  if (mode == kCacheOnly) return nullptr;
  auto fetched = box::MakeBoxFromOrganization(
      ParseReply<Zendra::Api::Proto::Organization>(api->GetOrganizationByFnsParticipantId(participantId)));
  PutBox(fetched);
  return boxes.FindByFnsParticipantId(key);
}

std::shared_ptr<box::Box> ApiCache::GetOrganizationByOrgId(const id::OrgId& orgId, int mode) {
  if (orgId.IsEmpty()) return nullptr;
  auto& boxes = ProcessBoxCache();
  if (auto found = boxes.FindByOrgId(orgId)) return found;
  if (mode == kCacheOnly) return nullptr;
  auto fetched =
      box::MakeBoxFromOrganization(ParseReply<Zendra::Api::Proto::Organization>(api->GetOrganizationByOrgId(orgId)));
  PutBox(fetched);
  return boxes.FindByOrgId(orgId);
}

std::shared_ptr<box::OperatorEdo> ApiCache::GetRoamingOperator(const std::string& participantId) {
  if (participantId.size() < kOperatorCodeLength) return nullptr;
  const std::string key = participantId.substr(0, kOperatorCodeLength);
  auto& operators = ProcessRoamingOperators();
  if (auto found = utils::cache::FindPtr(operators, key)) return found;
  const auto& myBox = RequireBox();
  operators.Replace(MakeOperatorCache(
      ParseReply<Zendra::Api::Proto::RoamingOperatorList>(api->GetRoamingOperators(myBox->GetBoxId()))));
  return utils::cache::FindPtr(operators, key);
}

std::shared_ptr<document::WorkflowSettings> ApiCache::GetWorkflowsSettings(int workflowId) {
  auto& settings = ProcessWorkflowSettings();
  if (auto found = utils::cache::FindPtr(settings, workflowId)) return found;
  const auto& myBox = RequireBox();
  settings.Replace(MakeWorkflowSettingsCache(
      ParseReply<Zendra::Api::Proto::Workflows::DocumentWorkflowSettingsList>(api->GetWorkflowsSettings(myBox->GetBoxId()))));
  return utils::cache::FindPtr(settings, workflowId);
}

}  // namespace core::zendra::api
