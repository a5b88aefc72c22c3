#include "core/api/api_cache.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/api/reply.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace core::zendra::api {

namespace {
constexpr std::size_t kOperatorCodeLength = 3;
constexpr int kCacheOnly = 1;
constexpr int kPlaceholderOnNotFound = 2;
constexpr std::int32_t kNotFound = 404;

using power_of_attorney::POAId;
using power_of_attorney::PowerOfAttorney;
using power_of_attorney::PowerOfAttorneyContent;
using ContentPtr = std::shared_ptr<PowerOfAttorneyContent>;
using ContentMap = std::unordered_map<POAId, ContentPtr>;
using ContentBatch = ApiCache::ContentBatch;
namespace proto = Zendra::Api::Proto::PowersOfAttorney;

// The ids whose cached content future one batch made. Only the owner
// overwrites those entries: when its batch fails, it hands them to a fresh
// batch for the same request (its successor), so the next wait asks again,
// while whoever waited for the failed one gets its error.
struct BatchOwner {
  std::mutex lock;
  bool failed = false;
  std::vector<POAId> ids;
  std::shared_ptr<BatchOwner> successor;
  ContentBatch successorBatch;
};

struct OwnedBatch {
  std::shared_ptr<BatchOwner> owner;
  ContentBatch batch;
};

PowerOfAttorneyContentFuture MakeContentFuture(const ContentBatch& batch, const POAId& id) {
  return std::async(std::launch::deferred,
                    [batch, id]() -> ContentPtr {
                      const ContentMap& contents = batch->get();
                      const auto found = contents.find(id);
                      return found == contents.end() ? nullptr : found->second;
                    })
      .share();
}

ContentMap FetchContents(const Api& api, const id::BoxId& boxId, const document::DocumentId& document,
                         const POAId& askedId) {
  auto response = api.GetPowerOfAttorneyContent(boxId, document.messageId, document.entityId);
  ContentMap contents;
  if (response.status == kNotFound) {
    contents.emplace(askedId, std::make_shared<PowerOfAttorneyContent>(askedId));
    return contents;
  }
  const auto reply = ParseReply<proto::PowerOfAttorneyContentResponse>(response);
  auto asked = std::make_shared<PowerOfAttorneyContent>(reply.content());
  contents.emplace(asked->id, std::move(asked));
  for (const auto& entry : reply.chaincontents()) {
    const POAId entryId(entry.fullid());
    if (!contents.count(entryId)) contents.emplace(entryId, std::make_shared<PowerOfAttorneyContent>(entry));
  }
  return contents;
}

void HandOver(BatchOwner& owner, const OwnedBatch& next);

// Nothing is sent until a content future of the batch is waited for.
OwnedBatch MakeBatch(std::shared_ptr<Api> api, std::shared_ptr<box::Box> box, document::DocumentId document,
                     POAId askedId) {
  auto owner = std::make_shared<BatchOwner>();
  auto batch = std::make_shared<std::shared_future<ContentMap>>(
      std::async(std::launch::deferred, [api, box, document, askedId, owner]() -> ContentMap {
        try {
          return FetchContents(*api, box->GetBoxId(), document, askedId);
        } catch (...) {
          HandOver(*owner, MakeBatch(api, box, document, askedId));
          throw;
        }
      }).share());
  return {std::move(owner), std::move(batch)};
}

// Stores the batch's future for `id` unless the id has one; a batch that
// has already failed passes the id on to its successor.
void AddContentFuture(const OwnedBatch& owned, const POAId& id) {
  std::unique_lock guard(owned.owner->lock);
  if (owned.owner->failed) {
    const OwnedBatch next{owned.owner->successor, owned.owner->successorBatch};
    guard.unlock();
    AddContentFuture(next, id);
    return;
  }
  if (ProcessPowerOfAttorneyContents().TryAdd(id, MakeContentFuture(owned.batch, id))) owned.owner->ids.push_back(id);
}

// Runs inside the failed batch, which no cache lock covers. The successor's
// lock is held until it owns every id, so that its own failure cannot hand
// on only some of them.
void HandOver(BatchOwner& owner, const OwnedBatch& next) {
  std::vector<POAId> ids;
  {
    std::lock_guard guard(owner.lock);
    owner.failed = true;
    owner.successor = next.owner;
    owner.successorBatch = next.batch;
    ids = std::move(owner.ids);
  }
  std::lock_guard guard(next.owner->lock);
  auto& contents = ProcessPowerOfAttorneyContents();
  for (const auto& id : ids) contents.Assign(id, MakeContentFuture(next.batch, id));
  next.owner->ids = std::move(ids);
}

// The chain's powers of attorney in reply order; an entry not cached yet is
// cached with the entries before it as its delegation. Every entry gets the
// batch's content future unless it has one.
std::vector<PowerOfAttorneyPtr> AddDelegationChain(
    const google::protobuf::RepeatedPtrField<proto::PowerOfAttorney>& chain, const OwnedBatch& batch) {
  auto& powersOfAttorney = ProcessPowersOfAttorney();
  std::vector<PowerOfAttorneyPtr> result;
  for (const auto& entry : chain) {
    const POAId key(entry.fullid());
    auto found = utils::cache::FindPtr(powersOfAttorney, key);
    if (!found) {
      auto made = std::make_shared<PowerOfAttorney>(entry);
      made->SetDelegation(power_of_attorney::MakeDelegation(result));
      found = GetOrAdd(powersOfAttorney, made);
    }
    result.push_back(std::move(found));
    AddContentFuture(batch, key);
  }
  return result;
}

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

std::shared_ptr<PowerOfAttorney> ApiCache::GetPowerOfAttorneyInfo(const POAId& id,
                                                                  const document::DocumentId& document) {
  auto& powersOfAttorney = ProcessPowersOfAttorney();
  if (auto found = utils::cache::FindPtr(powersOfAttorney, id)) return found;
  const auto& myBox = RequireBox();
  auto response = api->GetPowerOfAttorneyInfo(myBox->GetBoxId(), document.messageId, document.entityId);
  if (response.status == kNotFound) return GetOrAdd(powersOfAttorney, std::make_shared<PowerOfAttorney>(id));
  const auto message = ParseReply<proto::PowerOfAttorney>(response);
  const POAId described(message.fullid());
  if (described != id)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                      "the service described the power of attorney " + described.registrationNumber +
                                          " of " + described.issuerInn + " when asked for " + id.registrationNumber +
                                          " of " + id.issuerInn);
  AddPowerOfAttorney(id, document, message);
  return utils::cache::FindPtr(powersOfAttorney, id);
}

void ApiCache::AddPowerOfAttorney(const POAId& id, const document::DocumentId& document,
                                  const proto::PowerOfAttorney& message) {
  const OwnedBatch batch = MakeBatch(api, box, document, id);
  auto made = std::make_shared<PowerOfAttorney>(message);
  if (message.nestedpowersofattorney_size() > 0)
    made->SetDelegation(power_of_attorney::MakeDelegation(AddDelegationChain(message.nestedpowersofattorney(), batch)));
  GetOrAdd(ProcessPowersOfAttorney(), made);
  AddContentFuture(batch, id);
}

std::shared_ptr<PowerOfAttorney> ApiCache::GetCachedPowerOfAttorney(const POAId& id) {
  return utils::cache::FindPtr(ProcessPowersOfAttorney(), id);
}

std::shared_ptr<PowerOfAttorneyContent> ApiCache::GetCachedPowerOfAttorneyContent(const POAId& id) {
  return utils::cache::FindAndWait(ProcessPowerOfAttorneyContents(), id);
}

void ApiCache::CachePowerOfAttorney(const POAId& id, std::future<ContentPtr> content) {
  ProcessPowerOfAttorneyContents().GetOrAdd(id, content.share());
}

}  // namespace core::zendra::api
