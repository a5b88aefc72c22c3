/*
 * Answers box, organization, roaming operator, workflow settings and power of attorney lookups
 * from the process-wide caches, and sends a request through this cache's Api only on a miss. Each
 * box lookup goes cache, mode check, fetch, PutBox, then reads the cache again, so every caller
 * gets whichever box was stored first. A power of attorney is fetched with its delegation chain,
 * and each chain entry is cached with the entries before it as its delegation. The asked id and
 * every chain entry get content sources that share one ContentBatch, which sends a single content
 * request the first time any of them is read through GetCachedPowerOfAttorneyContent.
 */
#include "core/api/api_cache.h"

#include <mutex>
#include <optional>
#include <unordered_map>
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
// The roaming operator is keyed by this many leading characters of the participant id, so ids
// shorter than this get no operator and send no request.
constexpr std::size_t kOperatorCodeLength = 3;
// Mode in which a miss returns null without sending any request.
constexpr int kCacheOnly = 1;
// Mode in which GetBox turns a 404 into an uncached placeholder; the organization lookups treat it
// like any other fetching mode.
constexpr int kPlaceholderOnNotFound = 2;
// Checked on the raw response before parsing, wherever a missing item is turned into a
// placeholder.
constexpr std::int32_t kNotFound = 404;

using power_of_attorney::POAId;
using power_of_attorney::PowerOfAttorney;
using power_of_attorney::PowerOfAttorneyContent;
using ContentPtr = std::shared_ptr<PowerOfAttorneyContent>;
using ContentMap = std::unordered_map<POAId, ContentPtr>;
namespace proto = Zendra::Api::Proto::PowersOfAttorney;

// Lookups that send a box id need this cache's box; a cache made without one throws E_EMPTY_MY_BOX
// here before any request.
const std::shared_ptr<box::Box>& RequireBox(const std::shared_ptr<box::Box>& box) {
  if (!box) throw utils::exception::Exception(addin::errors::E_EMPTY_MY_BOX);
  return box;
}

// Builds the id-to-content map for one content request. On a 404 the map holds one content made
// from the asked id alone, so the asked id still gets a content. Otherwise the main content goes
// under the id the reply gives it, which is not checked against askedId, and each chain content
// goes under its full id.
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
    // An id already present, including the main content's, keeps its first content.
    if (!contents.count(entryId)) contents.emplace(entryId, std::make_shared<PowerOfAttorneyContent>(entry));
  }
  return contents;
}

// The one content request that serves a power of attorney and its chain. It
// keeps no session: it is sent by the first caller that needs it, with that
// caller's client and box, so that the contents cached for the whole process
// never ask under one session's token, and a session whose token has expired
// does not spoil them for the others. Only a reply is kept; after a failure
// the next caller asks again.
class ContentBatch {
 public:
  ContentBatch(document::DocumentId document, POAId askedId)
      : document(std::move(document)), askedId(std::move(askedId)) {}

  // Fetches under the passed api and box on the first call only, then answers every id from that
  // one map; null when the reply held nothing for id. If RequireBox or FetchContents throws,
  // contents stays unset, so the next caller sends the request again.
  ContentPtr Get(const POAId& id, const Api& api, const std::shared_ptr<box::Box>& box) {
    // Held across the request, so that concurrent callers send it once.
    std::lock_guard guard(lock);
    // Example: A with chain B and C share one batch; a first Get for C sends the request, and a
    // later Get for A finds the map filled and returns without a request.
    if (!contents) contents = FetchContents(api, RequireBox(box)->GetBoxId(), document, askedId);
    const auto found = contents->find(id);
    return found == contents->end() ? nullptr : found->second;
  }

 private:
  const document::DocumentId document;
  const POAId askedId;
  std::mutex lock;
  // Set only after a request succeeds, then kept for the batch's lifetime, which the cached source
  // lambdas extend.
  std::optional<ContentMap> contents;
};

// Stores the batch as the content source of `id` unless the id has one.
void AddContentSource(const std::shared_ptr<ContentBatch>& batch, const POAId& id) {
  // GetOrAdd leaves an existing source in place, so an id already served by another batch or by a
  // stored future keeps it. The lambda holds the batch by shared pointer, keeping it alive while
  // any source refers to it.
  ProcessPowerOfAttorneyContents().GetOrAdd(
      id, [batch, id](const Api& api, const std::shared_ptr<box::Box>& box) { return batch->Get(id, api, box); });
}

// The chain's powers of attorney in reply order; an entry not cached yet is
// cached with the entries before it as its delegation. Every entry gets the
// batch as its content source unless it has one.
std::vector<PowerOfAttorneyPtr> AddDelegationChain(
    const google::protobuf::RepeatedPtrField<proto::PowerOfAttorney>& chain,
    const std::shared_ptr<ContentBatch>& batch) {
  auto& powersOfAttorney = ProcessPowersOfAttorney();
  std::vector<PowerOfAttorneyPtr> result;
  for (const auto& entry : chain) {
    const POAId key(entry.fullid());
    // An entry already cached keeps its own delegation, but still joins result, so the entries
    // after it include it in theirs.
    auto found = utils::cache::FindPtr(powersOfAttorney, key);
    if (!found) {
      auto made = std::make_shared<PowerOfAttorney>(entry);
      // Example: chain A, B, C with none cached gives A an empty delegation, B the delegation A,
      // and C the delegation A, B.
      made->SetDelegation(power_of_attorney::MakeDelegation(result));
      // GetOrAdd returns the stored entry, so if another thread stored this id after the lookup
      // above, that one is used and made is dropped.
      found = GetOrAdd(powersOfAttorney, made);
    }
    result.push_back(std::move(found));
    // Runs for entries that were already cached too; an existing source is left alone.
    AddContentSource(batch, key);
  }
  return result;
}

}  // namespace

// box may be null; then every lookup that needs a box id throws through RequireBox, while the box
// and organization lookups still work.
ApiCache::ApiCache(std::shared_ptr<Api> api, std::shared_ptr<box::Box> box)
    : api(std::move(api)), box(std::move(box)) {}

void ApiCache::PutBox(std::shared_ptr<box::Box>& newBox) {
  const std::string& participantId = newBox->GetFnsParticipantId().Text();
  // Changes the caller's box before it is stored; GetRoamingOperator may return null, which is
  // then set as the operator.
  if (newBox->IsRoaming() && !newBox->GetRoamingOperator() && participantId.size() >= kOperatorCodeLength)
    newBox->SetRoamingOperator(GetRoamingOperator(participantId));
  ProcessBoxCache().Put(newBox);
}

std::shared_ptr<box::Box> ApiCache::GetBox(const id::BoxId& boxId, int mode) {
  if (boxId.IsEmpty()) return nullptr;
  auto& boxes = ProcessBoxCache();
  // A hit sends nothing whatever the mode.
  if (auto found = boxes.FindByBoxId(boxId)) return found;
  if (mode == kCacheOnly) return nullptr;
  auto response = api->GetBox(boxId);
  // A box the service does not know is handed out but never cached, so that
  // a later fetch, once the service knows it, gets the real box.
  if (response.status == kNotFound && mode == kPlaceholderOnNotFound) return box::MakePlaceholderBox(boxId);
  auto fetched = box::MakeBoxFromBox(ParseReply<Zendra::Api::Proto::Box>(response));
  PutBox(fetched);
  // Read back rather than returning fetched: Put keeps a box already stored under this id, and the
  // result is null if the fetched box carries another id.
  return boxes.FindByBoxId(boxId);
}

std::shared_ptr<box::Box> ApiCache::GetOrganizationByFnsParticipantId(const std::string& participantId, int mode) {
  if (participantId.empty()) return nullptr;
  const id::FnsParticipantId key(participantId);
  auto& boxes = ProcessBoxCache();
  if (auto found = boxes.FindByFnsParticipantId(key)) return found;
  if (mode == kCacheOnly) return nullptr;
  // Any mode other than 1 fetches; a 404 here is parsed like any other reply.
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
  // A miss fetches the operator list for this cache's box and replaces the whole operator cache
  // with it, shared by every connection.
  const auto& myBox = RequireBox(box);
  operators.Replace(MakeOperatorCache(
      ParseReply<Zendra::Api::Proto::RoamingOperatorList>(api->GetRoamingOperators(myBox->GetBoxId()))));
  // Still null when the new list has no operator under this key.
  return utils::cache::FindPtr(operators, key);
}

std::shared_ptr<document::WorkflowSettings> ApiCache::GetWorkflowsSettings(int workflowId) {
  auto& settings = ProcessWorkflowSettings();
  if (auto found = utils::cache::FindPtr(settings, workflowId)) return found;
  const auto& myBox = RequireBox(box);
  // Like the operators, a miss replaces the whole settings cache with the list for this cache's
  // box.
  settings.Replace(MakeWorkflowSettingsCache(
      ParseReply<Zendra::Api::Proto::Workflows::DocumentWorkflowSettingsList>(api->GetWorkflowsSettings(myBox->GetBoxId()))));
  return utils::cache::FindPtr(settings, workflowId);
}

std::shared_ptr<PowerOfAttorney> ApiCache::GetPowerOfAttorneyInfo(const POAId& id,
                                                                  const document::DocumentId& document) {
  auto& powersOfAttorney = ProcessPowersOfAttorney();
  if (auto found = utils::cache::FindPtr(powersOfAttorney, id)) return found;
  const auto& myBox = RequireBox(box);
  // The request names the document, not the id, so the reply is checked against id below.
  auto response = api->GetPowerOfAttorneyInfo(myBox->GetBoxId(), document.messageId, document.entityId);
  // The placeholder is cached, so later lookups for id return it without a request and with no
  // content source.
  if (response.status == kNotFound) return GetOrAdd(powersOfAttorney, std::make_shared<PowerOfAttorney>(id));
  const auto message = ParseReply<proto::PowerOfAttorney>(response);
  const POAId described(message.fullid());
  if (described != id)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                      "the service described the power of attorney " + described.registrationNumber +
                                          " of " + described.issuerInn + " when asked for " + id.registrationNumber +
                                          " of " + id.issuerInn);
  // Returns the cached entry, not one built here, because GetOrAdd keeps any entry another thread
  // stored first.
  AddPowerOfAttorney(id, document, message);
  return utils::cache::FindPtr(powersOfAttorney, id);
}

void ApiCache::AddPowerOfAttorney(const POAId& id, const document::DocumentId& document,
                                  const proto::PowerOfAttorney& message) {
  // One batch serves the asked id and every chain entry; the chain is cached before made, so
  // made's delegation holds the cached entries.
  const auto batch = std::make_shared<ContentBatch>(document, id);
  auto made = std::make_shared<PowerOfAttorney>(message);
  if (message.nestedpowersofattorney_size() > 0)
    made->SetDelegation(power_of_attorney::MakeDelegation(AddDelegationChain(message.nestedpowersofattorney(), batch)));
  // If id was cached meanwhile, made is dropped, but the chain entries it added stay cached.
  GetOrAdd(ProcessPowersOfAttorney(), made);
  AddContentSource(batch, id);
}

std::shared_ptr<PowerOfAttorney> ApiCache::GetCachedPowerOfAttorney(const POAId& id) {
  return utils::cache::FindPtr(ProcessPowersOfAttorney(), id);
}

std::shared_ptr<PowerOfAttorneyContent> ApiCache::GetCachedPowerOfAttorneyContent(const POAId& id) {
  const auto source = ProcessPowerOfAttorneyContents().Find(id);
  // The source runs under this cache's api and box, whichever session stored it, so an unanswered
  // batch sends its request here.
  return source ? (*source)(*api, box) : nullptr;
}

void ApiCache::CachePowerOfAttorney(const POAId& id, std::future<ContentPtr> content) {
  ProcessPowerOfAttorneyContents().GetOrAdd(
      id, [saved = content.share()](const Api&, const std::shared_ptr<box::Box>&) { return saved.get(); });
}

}  // namespace core::zendra::api
