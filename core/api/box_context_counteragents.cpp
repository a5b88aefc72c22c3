// The organization's counteragents: one, all of them page by page, their
// certificates, a search by INNs, and breaking a relation off.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/page_cursors.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "crypto/certificate.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::api {

namespace {

// HTTP status that GetCounteragent answers with a null pointer instead of parsing the reply.
constexpr std::int32_t kNotFound = 404;

using CounteragentPtr = std::shared_ptr<box::Counteragent>;

// The statuses that the service's filter lets others through for.
bool FilteredLocally(int status) {
  // Only these two statuses get a second check on each counteragent in GetCounteragents; for any
  // other status every counteragent on a page is kept as the service returned it.
  return status == static_cast<int>(box::CounteragentStatus::RejectsMe) ||
         status == static_cast<int>(box::CounteragentStatus::IsRejectedByMe);
}

}  // namespace

// Breaks the relation between this box's organization and the given one, with the comment moved
// into the request; CheckReply is the only check of the outcome.
void BoxContext::BreakWithCounteragent(const id::OrgId& counteragentOrgId, std::string comment) {
  CheckReply(api->BreakWithCounteragent(GetBox()->GetOrgId(), counteragentOrgId, std::move(comment)));
}

CounteragentPtr BoxContext::GetCounteragent(const id::OrgId& counteragentOrgId) {
  auto response = api->GetCounteragent(GetBox()->GetOrgId(), counteragentOrgId);
  // The status is checked on the raw response, so a missing counteragent gives null and every
  // other status goes on to ParseReply.
  if (response.status == kNotFound) return nullptr;
  auto counteragent = std::make_shared<box::Counteragent>(ParseReply<Zendra::Api::Proto::Counteragent>(response));
  auto counteragentBox = counteragent->GetBox();
  // The counteragent's box is put in the cache as soon as it is read, as GetCounteragents and
  // GetOrganizationsByInnList also do.
  cache.PutBox(counteragentBox);
  return counteragent;
}

std::vector<std::shared_ptr<utils::crypto::Certificate>> BoxContext::GetCounteragentCertificates(
    const id::OrgId& counteragentOrgId) {
  const auto reply = ParseReply<Zendra::Api::Proto::CounteragentCertificateList>(
      api->GetCounteragentCertificates(GetBox()->GetOrgId(), counteragentOrgId));
  std::vector<std::shared_ptr<utils::crypto::Certificate>> certificates;
  for (const auto& entry : reply.certificates()) {
    // Empty bytes would make a certificate without a context, which fails
    // only once something is done with it.
    const auto& data = entry.certificatedata();
    if (data.empty()) continue;
    certificates.push_back(std::make_shared<utils::crypto::Certificate>(data.data(), data.size()));
  }
  return certificates;
}

// Collects all counteragents page by page. Each request carries the index key of the last item of
// the page before. statusText is sent to the service, while status is used only by the local
// filter.
std::vector<CounteragentPtr> BoxContext::GetCounteragents(std::string_view statusText, int status) {
  std::vector<CounteragentPtr> result;
  PageCursors cursors("GetCounteragents");
  std::string afterIndexKey;
  for (;;) {
    const auto page = ParseReply<Zendra::Api::Proto::CounteragentList>(
        api->GetCounteragents(GetBox()->GetOrgId(), std::string(statusText), afterIndexKey));
    const int size = page.counteragents_size();
    // An empty page ends the loop before the last key is read, which would otherwise index
    // position -1.
    if (size == 0) break;
    afterIndexKey = page.counteragents(size - 1).indexkey();
    for (const auto& message : page.counteragents()) {
      auto counteragent = std::make_shared<box::Counteragent>(message);
      auto counteragentBox = counteragent->GetBox();
      cache.PutBox(counteragentBox);
      // The box is cached before this filter runs, so counteragents that are left out still have
      // their boxes in the cache.
      if (FilteredLocally(status) && counteragent->GetStatus() != status) continue;
      result.push_back(std::move(counteragent));
    }
    // If totalcount is 250 on each page and the pages hold 100, 100 and 50 items, no page reaches
    // 250. A fourth request that returns an empty page then ends the loop; this check ends it only
    // when one page holds everything.
    if (size >= page.totalcount()) break;
    // Follow is called only when another request will be sent, with the key that request carries.
    cursors.Follow(afterIndexKey);
  }
  return result;
}

// Sends the caller's request with this organization's id and turns each organization in the reply
// into a Counteragent, caching its box. The result keeps the reply's order and is empty when the
// reply lists no organizations.
std::vector<CounteragentPtr> BoxContext::GetOrganizationsByInnList(
    Zendra::Api::Proto::GetOrganizationsByInnListRequest request) {
  const auto reply = ParseReply<Zendra::Api::Proto::GetOrganizationsByInnListResponse>(
      api->GetOrganizationsByInnList(std::move(request), GetBox()->GetOrgId()));
  std::vector<CounteragentPtr> result;
  result.reserve(reply.organizations_size());
  for (const auto& organization : reply.organizations()) {
    auto counteragent = std::make_shared<box::Counteragent>(organization);
    auto counteragentBox = counteragent->GetBox();
    cache.PutBox(counteragentBox);
    result.push_back(std::move(counteragent));
  }
  return result;
}

}  // namespace core::zendra::api
