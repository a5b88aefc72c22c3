// Counteragents through the box operations against the loopback service:
// the three lookups, breaking off, the lists by status and by INN (in
// parallel batches of 100), and the asynchronous lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/reads/reads_fixture.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::api::BoxOperations;
using core::zendra::id::BoxId;
using core::zendra::id::FnsParticipantId;
using core::zendra::id::OrgId;
using test_support::Gate;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;

// Used as the org id in the not-found case.
constexpr char kEmpty[] = "00000000-0000-0000-0000-000000000000";

// Builds `first`, seven zeros, and `n` padded to twelve digits: Guid('e', 7) gives
// "e0000000-0000-0000-0000-000000000007". That is 36 characters plus the NUL, which fits `text`; a
// wider `n` would be cut off by snprintf.
std::string Guid(char first, int n) {
  char text[37];
  std::snprintf(text, sizeof(text), "%c0000000-0000-0000-0000-%012d", first, n);
  return text;
}

// An organization of INN `inn` with box n and the given KPP.
proto::OrganizationWithCounteragentStatus Found(const std::string& inn, int n, const std::string& kpp = "") {
  proto::OrganizationWithCounteragentStatus entry;
  auto* organization = entry.mutable_organization();
  *organization = fixtures::OrganizationWithBox(Guid('e', n), "2BM-" + std::to_string(n), Guid('b', n).c_str());
  organization->set_inn(inn);
  organization->set_kpp(kpp);
  entry.set_counteragentstatus(proto::IsMyCounteragent);
  return entry;
}

// Lists the INN of each counteragent's box, in list order, so tests can compare both content and
// order.
std::vector<std::string> Inns(const std::vector<std::shared_ptr<core::zendra::box::Counteragent>>& list) {
  std::vector<std::string> inns;
  for (const auto& c : list) inns.push_back(c->GetBox()->GetInn());
  return inns;
}

// Returns the UTF-16 message field, which carries the text and details the tests check.
std::u16string Message(const Exception& e) { return e.message; }

class CounteragentOperations : public ::testing::Test {
 protected:
  // Answers every INN list with one organization per INN, in request order,
  // and records the lists asked for. With `together`, no list is answered
  // before that many have been asked.
  void AnswerInnLists(std::size_t together = 0) {
    // The gate is opened by the call whose index equals `together`. Replies registered with
    // `Until` are held until then.
    const Gate all;
    service.Handle(
        "POST", "/GetOrganizationsByInnList", [this, together, all](const Received& request, std::size_t call) {
          if (call == together) all.Open();
          proto::GetOrganizationsByInnListRequest asked;
          // A body that is not the request message gets a 400, which fails the list.
          if (!asked.ParseFromString(request.body)) return Reply::With(400);
          proto::GetOrganizationsByInnListResponse reply;
          // Batches can be answered concurrently, so the lock guards `asks` while each handler
          // adds the INN list it was asked for.
          std::lock_guard guard(lock);
          asks.emplace_back(asked.innlist().begin(), asked.innlist().end());
          for (const auto& inn : asked.innlist())
            *reply.add_organizations() = Found(inn, static_cast<int>(reply.organizations_size()) + 1, "KPP" + inn);
          auto answer = Reply::With(200, reply.SerializeAsString());
          if (together) answer.Until(all);
          return answer;
        });
  }

  // The counteragent's box, under ids of this test alone: the lookups leave
  // it in the process-wide cache.
  proto::Box BoxMessage() const {
    proto::Box box;
    *box.mutable_organization() = fixtures::OrganizationWithBox(kOrg, kParticipant, nullptr);
    box.set_boxid(kBox);
    box.set_extratext2("");
    box.set_extratext6("");
    return box;
  }

  // Fresh ids for each test keep entries cached by earlier tests from answering these lookups.
  const std::string kBox = api_test::NewId();
  const std::string kOrg = api_test::NewId();
  const std::string kParticipant = api_test::NewParticipantId();
  TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context = reads::OpenBox(service);
  // Declared after `context`, so it is built from the already-opened box.
  BoxOperations operations{context};
  std::mutex lock;
  std::vector<std::vector<std::string>> asks;
};

TEST_F(CounteragentOperations, ALookupGivesTheRelationOrNotInCounteragentListForTheBox) {
  // GetBox is scripted once. GetCounteragent gets two replies in turn: the relation first, then a
  // 404.
  service.Script("GET", "/GetBox", Reply::With(200, BoxMessage().SerializeAsString()));
  proto::Counteragent relation;
  *relation.mutable_organization() = fixtures::OrganizationWithBox(kOrg, kParticipant, kBox.c_str());
  relation.set_status(proto::InvitesMe);
  relation.set_lasteventtimestampticks(fixtures::Minute(5));
  relation.set_messagefromcounteragent("join us");
  service.Script("GET", "/V2/GetCounteragent",
                 {Reply::With(200, relation.SerializeAsString()), Reply::With(404, "no relation")});

  const auto related = operations.GetCounteragentById(BoxId(kBox));
  ASSERT_NE(related, nullptr);
  // The InvitesMe relation reads back as status 2, keeping its message and its last event time.
  EXPECT_EQ(related->GetStatus(), 2);
  EXPECT_EQ(related->GetMessageFromCounteragent(), "join us");
  EXPECT_FALSE(related->GetLastEventTime().IsEmpty());
  EXPECT_EQ(related->GetLastEventTime().kind, 2);

  // The box is cached now: the second lookup asks for the relation only.
  const auto unrelated = operations.GetCounteragentById(BoxId(kBox));
  ASSERT_NE(unrelated, nullptr);
  // A 404 on the relation is not an error: it gives status 7 with the cached box, an empty event
  // time and empty messages.
  EXPECT_EQ(unrelated->GetStatus(), 7);
  EXPECT_EQ(unrelated->GetBox(), context->GetBoxById(BoxId(kBox), 1));
  EXPECT_TRUE(unrelated->GetLastEventTime().IsEmpty());
  EXPECT_TRUE(unrelated->GetMessageFromCounteragent().empty());
  EXPECT_TRUE(unrelated->GetMessageToCounteragent().empty());
  EXPECT_EQ(service.sent("/GetBox"), 1u);
  // The relation is asked for with the box's own org id and the counteragent's org id, taken from
  // the box.
  EXPECT_EQ(service.requests().back().target,
            std::string("/V2/GetCounteragent?myOrgId=") + reads::kOrg + "&counteragentOrgId=" + kOrg);
}

TEST_F(CounteragentOperations, TheOtherLookupsAskForTheOrganization) {
  const auto organization = fixtures::OrganizationWithBox(kOrg, kParticipant, kBox.c_str());
  service.Script("GET", "/GetOrganization", Reply::With(200, organization.SerializeAsString()));
  // Every relation lookup answers 404, so both counteragents here get status 7.
  service.Script("GET", "/V2/GetCounteragent", Reply::With(404));

  const auto byOrg = operations.GetCounteragentByOrgId(OrgId(kOrg));
  ASSERT_NE(byOrg, nullptr);
  EXPECT_EQ(byOrg->GetBox()->GetBoxId().Text(), kBox);
  ASSERT_GE(service.request_count(), 1u);
  // The first lookup must fetch the organization by its org id.
  EXPECT_EQ(service.requests()[0].target, std::string("/GetOrganization?orgId=") + kOrg);
  // Cached by the first lookup, whatever the letter case of the id.
  const auto byParticipant =
      operations.GetCounteragentByFnsParticipantId(FnsParticipantId(api_test::LowerCase(kParticipant)));
  ASSERT_NE(byParticipant, nullptr);
  EXPECT_EQ(byParticipant->GetStatus(), 7);
  EXPECT_EQ(service.sent("/GetOrganization"), 1u);
}

TEST_F(CounteragentOperations, NoBoxIsTheNotFoundErrorWithTheIdQuoted) {
  struct Case {
    std::function<void()> lookup;
    std::u16string details;
  };
  // Each detail names the kind of id and quotes the id text.
  const Case cases[] = {
      {[&] { operations.GetCounteragentById(BoxId("")); }, u"BOXID: \"00000000-0000-0000-0000-000000000000\""},
      {[&] { operations.GetCounteragentByOrgId(OrgId(kEmpty)); }, u"ORGID: \"00000000-0000-0000-0000-000000000000\""},
      {[&] { operations.GetCounteragentByFnsParticipantId(FnsParticipantId("")); }, u"EDOID: \"\""},
  };
  for (const auto& c : cases) {
    try {
      c.lookup();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // `what()` carries the error code. The message is the fixed text, a newline, and the row's
      // details.
      EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND");
      EXPECT_EQ(Message(e), u"Организация контрагента не найдена в Зендра\n" + c.details);
    }
  }
  // All three lookups fail before sending any request.
  EXPECT_EQ(service.request_count(), 0u);

  // A box the service does not know is its HTTP error, not a placeholder.
  service.Script("GET", "/GetBox", Reply::With(404, "unknown box"));
  // A box id the service does not know fails with the service's own HTTP error; no placeholder
  // counteragent is built.
  EXPECT_THROW(operations.GetCounteragentById(BoxId(kBox)), WebException);
}

TEST_F(CounteragentOperations, BreakingOffEncodesTheCommentAndCertificatesGoToTheCounteragentsOrganization) {
  service.Script("POST", "/BreakWithCounteragent", Reply::With(200));
  service.Script("GET", "/GetCounteragentCertificates",
                 Reply::With(200, proto::CounteragentCertificateList().SerializeAsString()));
  // The box is built locally, so neither call needs a GetBox request.
  auto box = std::make_shared<core::zendra::box::Box>(BoxMessage().organization(), BoxMessage());
  const core::zendra::box::Counteragent counteragent(box);

  // The comment goes into the query percent-encoded: & as %26, = as %3D, % as %25.
  operations.BreakWithCounteragent(counteragent, "a&b=c%");
  EXPECT_TRUE(operations.GetCounteragentCertificates(counteragent).empty());
  // Breaking off does not change the status held by the counteragent object.
  EXPECT_EQ(counteragent.GetStatus(), 7);
  const auto sent = service.requests();
  // Exactly the two calls went out, with no lookup requests before them.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, std::string("/BreakWithCounteragent?myOrgId=") + reads::kOrg +
                                "&counteragentOrgId=" + kOrg + "&comment=a%26b%3Dc%25");
  EXPECT_EQ(sent[1].target,
            std::string("/GetCounteragentCertificates?myOrgId=") + reads::kOrg + "&counteragentOrgId=" + kOrg);
}

TEST_F(CounteragentOperations, StatusNamesChooseWhatIsSentAndWhatIsKept) {
  // Five counteragents with statuses 1, 5, 6, 2 and 3, and a total count equal to the five
  // entries.
  proto::CounteragentList page;
  page.set_totalcount(5);
  page.set_extrakind3(proto::ExtraKind0);
  for (int status : {1, 5, 6, 2, 3}) {
    auto* c = page.add_counteragents();
    *c->mutable_organization() = fixtures::OrganizationWithBox(Guid('e', status), "p", Guid('b', status).c_str());
    c->set_indexkey("k" + std::to_string(status));
    c->set_status(static_cast<proto::CounteragentStatus>(status));
    c->set_lasteventtimestampticks(0);
  }
  service.Script("GET", "/GetCounteragents", Reply::With(200, page.SerializeAsString()));
  struct Case {
    const char* name;
    const char* query;
    std::vector<int> kept;
  };
  // An empty name sends no status and keeps everything. IsMyCounteragent and Rejected are sent by
  // name and keep everything returned. RejectsMe and IsRejectedByMe are both sent as Rejected and
  // then filtered locally to status 5 and status 6 respectively.
  const Case cases[] = {
      {"", "", {1, 5, 6, 2, 3}},
      {"IsMyCounteragent", "&counteragentStatus=IsMyCounteragent", {1, 5, 6, 2, 3}},
      {"Rejected", "&counteragentStatus=Rejected", {1, 5, 6, 2, 3}},
      {"RejectsMe", "&counteragentStatus=Rejected", {5}},
      {"IsRejectedByMe", "&counteragentStatus=Rejected", {6}},
  };
  for (const auto& c : cases) {
    std::vector<int> statuses;
    for (const auto& counteragent : operations.GetCounteragentListByStatus(c.name))
      statuses.push_back(counteragent->GetStatus());
    EXPECT_EQ(statuses, c.kept) << c.name;
    EXPECT_EQ(service.requests().back().target, std::string("/GetCounteragents?myOrgId=") + reads::kOrg + c.query);
  }

  const auto sent = service.request_count();
  // Refused names include a wrong letter case and a leading space. Each fails with
  // E_UNSUPPORTED_PARAMETER and a COUNTERAGENT STATUS detail before any request is sent.
  for (const char* name : {"ismycounteragent", "NotInCounteragentList", "UnknownCounteragentStatus", " InvitesMe"}) {
    try {
      operations.GetCounteragentListByStatus(name);
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "E_UNSUPPORTED_PARAMETER");
      EXPECT_NE(Message(e).find(u"\nCOUNTERAGENT STATUS: \""), std::u16string::npos) << name;
    }
  }
  EXPECT_EQ(service.request_count(), sent);
}

TEST_F(CounteragentOperations, InnTextsAreSplitIntoDistinctSortedInns) {
  AnswerInnLists();
  // Empty text gives an empty list without asking the service.
  EXPECT_TRUE(operations.GetCounteragentListByInnList("").empty());
  EXPECT_EQ(service.request_count(), 0u);

  // Duplicates are merged and the INNs sorted. A trailing comma adds the empty INN, which sorts
  // first. `asks` shows the lists were sent in this form.
  EXPECT_EQ(Inns(operations.GetCounteragentListByInnList("7702,7701,7702")),
            (std::vector<std::string>{"7701", "7702"}));
  EXPECT_EQ(Inns(operations.GetCounteragentListByInnList("7701,")), (std::vector<std::string>{"", "7701"}));
  EXPECT_EQ(asks, (std::vector<std::vector<std::string>>{{"7701", "7702"}, {"", "7701"}}));
  EXPECT_EQ(service.requests()[0].target, std::string("/GetOrganizationsByInnList?myOrgId=") + reads::kOrg);

  // The KPP narrows the list; an unknown one leaves nothing.
  EXPECT_EQ(Inns(operations.GetCounteragentListByInnKpp("7701,7702", "KPP7702")), (std::vector<std::string>{"7702"}));
  EXPECT_TRUE(operations.GetCounteragentListByInnKpp("7701", "other").empty());
  EXPECT_EQ(operations.GetCounteragentListByInnKpp("7701", "").size(), 1u);
}

TEST_F(CounteragentOperations, ALongInnListGoesOutInBatchesOfAHundredAtOnce) {
  // Each reply is held until both batches are asked: one at a time, the
  // first would wait out its receive time-out and fail the list.
  AnswerInnLists(2);
  std::string text;
  std::vector<std::string> all;
  // Builds 101 INNs in descending order, from 771101 down to 771001, comma-separated with no
  // trailing comma. Sorting is therefore required to match.
  for (int n = 101; n >= 1; --n) {
    all.push_back("77" + std::to_string(1000 + n));
    text += all.back() + (n > 1 ? "," : "");
  }
  std::sort(all.begin(), all.end());

  // `found` is declared outside the assertion so it can be used after it.
  decltype(operations.GetCounteragentListByInnList(text)) found;
  ASSERT_NO_THROW(found = operations.GetCounteragentListByInnList(text)) << "the batches were not asked together";

  // 101 distinct INNs go out as one batch of 100 and one of 1.
  ASSERT_EQ(asks.size(), 2u);
  std::vector<std::size_t> sizes{asks[0].size(), asks[1].size()};
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 100}));
  // Batch order, whichever answered first.
  EXPECT_EQ(Inns(found), all);
}

TEST_F(CounteragentOperations, AFailingBatchFailsTheListOnlyOnceEveryBatchHasEnded) {
  std::string text;
  // 250 INNs, each followed by a comma. The trailing comma adds the empty INN, making 251 distinct
  // values, which go out as batches of 100, 100 and 51.
  for (int n = 0; n < 250; ++n) text += std::to_string(100000 + n) + ",";
  service.Handle("POST", "/GetOrganizationsByInnList", [](const Received& request, std::size_t) {
    proto::GetOrganizationsByInnListRequest asked;
    asked.ParseFromString(request.body);
    // The first batch (it starts with the empty INN of the trailing comma)
    // fails at once, the others answer late.
    if (asked.innlist(0).empty()) return Reply::With(500, "batch failed");
    // The other batches answer an empty list after 300 ms.
    return Reply::With(200, proto::GetOrganizationsByInnListResponse().SerializeAsString())
        .After(std::chrono::milliseconds(300));
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(operations.GetCounteragentListByInnList(text), WebException);
  // At least 300 ms elapsed, so the error was raised only after the delayed batches had ended.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // All three batches were sent, even though the first one failed at once.
  EXPECT_EQ(service.request_count(), 3u);
}

TEST_F(CounteragentOperations, AsynchronousListsCompleteOnceWithTheListOrTheFailure) {
  AnswerInnLists();
  proto::CounteragentList page;
  page.set_totalcount(10);
  page.set_extrakind3(proto::ExtraKind0);
  // A single counteragent, while the total count claims ten. The scripted page answers every
  // request the same way.
  auto* c = page.add_counteragents();
  *c->mutable_organization() = fixtures::OrganizationWithBox(Guid('e', 1), "p", Guid('b', 1).c_str());
  c->set_indexkey("same");
  c->set_lasteventtimestampticks(0);
  // The same page again: the listing stops instead of asking for ever.
  service.Script("GET", "/GetCounteragents", Reply::With(200, page.SerializeAsString()));

  // `done` is set only on the first call. `calls` counts every call, so a second completion would
  // show up. `list` and `error` hold the latest call's values.
  struct Outcome {
    std::promise<void> done;
    std::atomic<int> calls{0};
    BoxOperations::CounteragentList list;
    std::exception_ptr error;
  };
  // The shared_ptr keeps each outcome alive for as long as its worker holds the completion.
  auto completion = [](std::shared_ptr<Outcome> outcome) {
    return [outcome](BoxOperations::CounteragentList list, std::exception_ptr error) {
      outcome->list = std::move(list);
      outcome->error = error;
      if (++outcome->calls == 1) outcome->done.set_value();
    };
  };
  auto byKpp = std::make_shared<Outcome>();
  auto byStatus = std::make_shared<Outcome>();
  auto unknown = std::make_shared<Outcome>();
  operations.GetCounteragentListByInnKppAsync("7701,7702", "KPP7701", completion(byKpp));
  operations.GetCounteragentListByStatusAsync("", completion(byStatus));
  // The status name in the wrong letter case must be reported through the completion rather than
  // thrown to the caller.
  operations.GetCounteragentListByStatusAsync("invitesMe", completion(unknown));
  for (const auto& outcome : {byKpp, byStatus, unknown})
    ASSERT_EQ(outcome->done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  EXPECT_FALSE(byKpp->error);
  EXPECT_EQ(Inns(byKpp->list), (std::vector<std::string>{"7701"}));
  // The listing fails with an empty list instead of asking for the same page forever.
  ASSERT_TRUE(byStatus->error);
  EXPECT_TRUE(byStatus->list.empty());
  try {
    std::rethrow_exception(byStatus->error);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR");
  }
  // The listing stopped after two requests: the first page, then its repeat.
  EXPECT_EQ(service.sent("/GetCounteragents"), 2u);
  ASSERT_TRUE(unknown->error);
  EXPECT_THROW(std::rethrow_exception(unknown->error), Exception);
  // No late second call: none can come once the workers have ended.
  ASSERT_TRUE(core::utils::WaitForDetached(std::chrono::seconds(30)));
  // Each completion ran exactly once.
  for (const auto& outcome : {byKpp, byStatus, unknown}) EXPECT_EQ(outcome->calls, 1);
}

}  // namespace
