// Counteragents of the box: one relation found by box, participant or
// organization id, breaking off, certificates, and the lists by status and
// by INN.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/core/utils/string/split.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::api {

// The status filters are searched in order by name, and the first whose name equals the requested
// status gives the other two values handed to the context. An empty status matches the first
// entry. The three rejection names all pass "Rejected", each with its own number.
const std::array<CounteragentStatusFilter, 7> CounteragentStatusFilters{{
    {"", "", 0},
    {"IsMyCounteragent", "IsMyCounteragent", 1},
    {"InvitesMe", "InvitesMe", 2},
    {"IsInvitedByMe", "IsInvitedByMe", 3},
    {"Rejected", "Rejected", 0},
    {"RejectsMe", "Rejected", 5},
    {"IsRejectedByMe", "Rejected", 6},
}};

// Never returns, so each lookup below may use the box right after its null check.
void ThrowCounteragentNotFound(const std::string& details) {
  throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND, details);
}

namespace {

// Quoted("BOXID: ", "abc") gives BOXID: "abc". The parentheses make the right side a std::string
// first, because prefix + "\"" alone would add two pointers.
std::string Quoted(const char* prefix, const std::string& text) { return prefix + ("\"" + text + "\""); }

// Copies every INN in [first, last) into the request in set order. An empty range gives a request
// with no INNs.
Zendra::Api::Proto::GetOrganizationsByInnListRequest InnRequest(BoxOperations::InnSet::const_iterator first,
                                                               BoxOperations::InnSet::const_iterator last) {
  Zendra::Api::Proto::GetOrganizationsByInnListRequest request;
  for (; first != last; ++first) request.add_innlist(*first);
  return request;
}

}  // namespace

// The context's own counteragent for the box's organization wins. The box is moved into a new
// Counteragent only when the context has none.
BoxOperations::CounteragentPtr BoxOperations::GetCounteragent(std::shared_ptr<box::Box> box) const {
  if (auto found = context->GetCounteragent(box->GetOrgId())) return found;
  return std::make_shared<box::Counteragent>(std::move(box));
}

// A missing box throws the not-found error with the box id quoted, and no counteragent is made.
BoxOperations::CounteragentPtr BoxOperations::GetCounteragentById(const id::BoxId& boxId) const {
  auto box = context->GetBoxById(boxId, 0);
  if (!box) ThrowCounteragentNotFound(Quoted("BOXID: ", boxId.Text()));
  return GetCounteragent(std::move(box));
}

// The participant id goes to the context as text, and the same text is quoted in the error.
BoxOperations::CounteragentPtr BoxOperations::GetCounteragentByFnsParticipantId(
    const id::FnsParticipantId& participantId) const {
  auto box = context->GetBoxByFnsParticipantId(participantId.Text(), 0);
  if (!box) ThrowCounteragentNotFound(Quoted("EDOID: ", participantId.Text()));
  return GetCounteragent(std::move(box));
}

// Same path as the other lookups, keyed by organization id.
BoxOperations::CounteragentPtr BoxOperations::GetCounteragentByOrgId(const id::OrgId& orgId) const {
  auto box = context->GetBoxByOrgId(orgId, 0);
  if (!box) ThrowCounteragentNotFound(Quoted("ORGID: ", orgId.Text()));
  return GetCounteragent(std::move(box));
}

// Breaking off works by the organization id of the counteragent's box, and the comment is passed
// through unchanged.
void BoxOperations::BreakWithCounteragent(const box::Counteragent& counteragent, const std::string& comment) const {
  context->BreakWithCounteragent(counteragent.GetBox()->GetOrgId(), comment);
}

// Certificates are asked for by the organization id of the counteragent's box.
std::vector<std::shared_ptr<utils::crypto::Certificate>> BoxOperations::GetCounteragentCertificates(
    const box::Counteragent& counteragent) const {
  return context->GetCounteragentCertificates(counteragent.GetBox()->GetOrgId());
}

// The comparison is exact and case-sensitive. A status that matches no filter throws
// E_UNSUPPORTED_PARAMETER with the status quoted.
BoxOperations::CounteragentList BoxOperations::GetCounteragentListByStatus(const std::string& status) const {
  for (const auto& filter : CounteragentStatusFilters)
    if (status == filter.name) return context->GetCounteragents(filter.sent, filter.kept);
  throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER,
                                    Quoted("COUNTERAGENT STATUS: ", status));
}

// One request on the calling thread for the whole range.
BoxOperations::CounteragentList BoxOperations::GetOrganizationsByInnRange(InnSet::const_iterator first,
                                                                          InnSet::const_iterator last) const {
  return context->GetOrganizationsByInnList(InnRequest(first, last));
}

// Cuts the set into consecutive chunks of at most kInnBatchSize INNs and starts one pool task per
// chunk. Were kInnBatchSize 100, 250 INNs would run as 100, 100 and 50. Each task holds its own
// copy of the context pointer.
std::vector<std::future<BoxOperations::CounteragentList>> BoxOperations::StartInnBatches(
    const InnSet& inns, std::size_t batches, std::shared_ptr<BoxContext> context) {
  std::vector<std::future<CounteragentList>> futures;
  futures.reserve(batches);
  auto first = inns.begin();
  // Also stops when the set is used up, so no chunk starts at end().
  for (std::size_t batch = 0; batch < batches && first != inns.end(); ++batch) {
    auto last = first;
    // The min keeps the last chunk from advancing past end().
    std::advance(last, std::min<std::size_t>(kInnBatchSize, static_cast<std::size_t>(std::distance(first, inns.end()))));
    // The request is built here: the pool's futures do not wait for their
    // tasks, so a task must not read the caller's set.
    futures.push_back(utils::RunAsync([context, request = InnRequest(first, last)]() mutable {
      return context->GetOrganizationsByInnList(std::move(request));
    }));
    first = last;
  }
  return futures;
}

// Splitting into a set collapses duplicate INNs and puts them in the set's order. If the split
// yields no INNs, the method returns an empty list and sends no request.
BoxOperations::CounteragentList BoxOperations::GetCounteragentListByInnList(const std::string& innList) const {
  static constexpr char kSeparator[] = ",";
  const auto inns = utils::string::SplitToSet(innList, kSeparator, std::strlen(kSeparator));
  if (inns.empty()) return {};
  // Ceiling division. Any size from 1 to kInnBatchSize gives 1, and kInnBatchSize + 1 gives 2. The
  // subtraction cannot wrap, because the set is known to be non-empty.
  const std::size_t batches = (inns.size() - 1) / kInnBatchSize + 1;
  // A single batch runs on the calling thread without the pool.
  if (batches == 1) return GetOrganizationsByInnRange(inns.begin(), inns.end());

  auto futures = StartInnBatches(inns, batches, context);
  // Every batch ends before a failure leaves: nothing keeps running behind
  // the caller's back.
  for (auto& future : futures) future.wait();
  CounteragentList result;
  // get() rethrows the failure of the first failing batch in batch order. Otherwise the parts are
  // joined in batch order.
  for (auto& future : futures) {
    auto part = future.get();
    result.insert(result.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  return result;
}

// The inn is treated as an INN list, so it may hold several comma-separated INNs. An empty kpp
// returns the whole list unfiltered.
BoxOperations::CounteragentList BoxOperations::GetCounteragentListByInnKpp(const std::string& inn,
                                                                           const std::string& kpp) const {
  auto list = GetCounteragentListByInnList(inn);
  if (kpp.empty()) return list;
  CounteragentList narrowed;
  // Entries without a box are dropped. The kpp must match exactly.
  for (auto& counteragent : list)
    if (counteragent->GetBox() && counteragent->GetBox()->GetKpp() == kpp) narrowed.push_back(std::move(counteragent));
  return narrowed;
}

// Captures a copy of these operations and of the status, so the worker does not depend on this
// object or on the caller's string. The empty list is the value RunDetached gets beside the
// completion.
void BoxOperations::GetCounteragentListByStatusAsync(const std::string& status,
                                                     CounteragentListCompletion completion) const {
  utils::RunDetached<CounteragentList>(
      [operations = *this, status] { return operations.GetCounteragentListByStatus(status); }, std::move(completion),
      CounteragentList());
}

// The same detached pattern as the status call, with a copied INN list.
void BoxOperations::GetCounteragentListByInnListAsync(const std::string& innList,
                                                      CounteragentListCompletion completion) const {
  utils::RunDetached<CounteragentList>(
      [operations = *this, innList] { return operations.GetCounteragentListByInnList(innList); },
      std::move(completion), CounteragentList());
}

// Copies both strings and runs the INN and KPP filter on the worker.
void BoxOperations::GetCounteragentListByInnKppAsync(const std::string& inn, const std::string& kpp,
                                                     CounteragentListCompletion completion) const {
  utils::RunDetached<CounteragentList>(
      [operations = *this, inn, kpp] { return operations.GetCounteragentListByInnKpp(inn, kpp); },
      std::move(completion), CounteragentList());
}

}  // namespace core::zendra::api
