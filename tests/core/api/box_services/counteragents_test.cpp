// The organization's counteragents against the loopback service: paging by
// index key, the local filter of the rejection statuses, the boxes handed to
// the process-wide cache, and the queries as they go out.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reads/reads_fixture.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::api::BoxContext;
using core::zendra::box::Counteragent;
using core::zendra::id::BoxId;
using core::zendra::id::OrgId;
using reads::Query;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;

// A fixed organization id; it appears only as counteragentOrgId in the single-organization
// queries.
constexpr char kCounteragentOrg[] = "cccccccc-0000-0000-0000-000000000001";

class CounteragentsTest : public ::testing::Test {
 protected:
  // The id of kind `first` of counteragent n. The counteragents' boxes go to
  // the process-wide cache, so every test numbers them in ids of its own.
  std::string Guid(char first, int n) const {
    char tail[16];
    std::snprintf(tail, sizeof(tail), "%012d", n);
    // Keeps the first 24 characters of salt with the first one replaced by `first`, then appends n
    // padded to 12 digits. For n = 7 the tail is 000000000007, and the 'e' and 'b' ids of one
    // counteragent differ only in their first character.
    return first + salt.substr(1, 23) + tail;
  }

  // Counteragent n: organization and box of its own, index key "key n".
  proto::Counteragent Member(int n, int status = 1) const {
    proto::Counteragent counteragent;
    // The index key contains a space, so it appears as "key%2099" when sent back as afterIndexKey.
    counteragent.set_indexkey("key " + std::to_string(n));
    *counteragent.mutable_organization() = fixtures::OrganizationWithBox(
        Guid('e', n), "2BM-" + salt.substr(0, 8) + std::to_string(n), Guid('b', n).c_str());
    // The status is cast straight to the enum; the filter test passes the raw numbers it expects
    // to read back.
    counteragent.set_status(static_cast<proto::CounteragentStatus>(status));
    // Each counteragent's last-event time is set from its own number.
    counteragent.set_lasteventtimestampticks(fixtures::Minute(n));
    return counteragent;
  }

  std::string Page(int total, int first, int count, const std::vector<int>& statuses = {}) const {
    proto::CounteragentList page;
    page.set_totalcount(total);
    page.set_extrakind3(proto::ExtraKind0);
    // Members are numbered first to first + count - 1, with status 1 unless a status list gives
    // one for each member.
    for (int i = 0; i < count; ++i)
      *page.add_counteragents() = Member(first + i, statuses.empty() ? 1 : statuses[static_cast<std::size_t>(i)]);
    return page.SerializeAsString();
  }

  // Targets of the requests whose path starts with prefix, in the order they were sent.
  std::vector<std::string> Targets(std::string_view prefix) const {
    std::vector<std::string> targets;
    for (const auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) targets.push_back(request.target);
    return targets;
  }
  // True when a kind 1 lookup through the context finds counteragent n's box.
  bool Cached(int n) const { return context->GetBoxById(BoxId(Guid('b', n)), 1) != nullptr; }

  // A fresh id for each test, from which every counteragent id in that test is derived.
  const std::string salt = api_test::NewId();
  TestService service;
  std::shared_ptr<BoxContext> context = reads::OpenBox(service);
};

TEST_F(CounteragentsTest, PagesFollowTheLastIndexKeyUntilAnEmptyPage) {
  // Three pages of 100, 100 and 50 counteragents, followed by an empty page.
  service.Script("GET", "/GetCounteragents",
                 {Reply::With(200, Page(250, 0, 100)), Reply::With(200, Page(250, 100, 100)),
                  Reply::With(200, Page(250, 200, 50)), Reply::With(200, Page(250, 0, 0))});
  // The status string is sent as counteragentStatus, with its space encoded as %20.
  const auto all = context->GetCounteragents("Is My", 1);

  ASSERT_EQ(all.size(), 250u);
  for (int n : {0, 137, 249}) EXPECT_EQ(all[static_cast<std::size_t>(n)]->GetBox()->GetBoxId().Text(), Guid('b', n));
  const std::string first = std::string("/GetCounteragents?myOrgId=") + reads::kOrg + "&counteragentStatus=Is%20My";
  // Each request after the first asks after the last index key of the page before it. The fourth
  // request goes out even though all 250 have arrived, and only the empty page ends the listing.
  EXPECT_EQ(Targets("/GetCounteragents"), (std::vector<std::string>{first, first + "&afterIndexKey=key%2099",
                                                                     first + "&afterIndexKey=key%20199",
                                                                     first + "&afterIndexKey=key%20249"}));
  EXPECT_TRUE(Cached(0));
  EXPECT_TRUE(Cached(249));
}

TEST_F(CounteragentsTest, APageOfTheTotalOrWithoutATotalIsTheLast) {
  // A page whose size equals the total, a page with no total, and a page larger than the total
  // each end the listing after a single request.
  for (const auto& [total, size] : {std::pair{30, 30}, std::pair{0, 5}, std::pair{10, 12}}) {
    TestService one;
    auto box = reads::OpenBox(one);
    one.Script("GET", "/GetCounteragents", Reply::With(200, Page(total, 0, size)));
    EXPECT_EQ(box->GetCounteragents("", 0).size(), static_cast<std::size_t>(size));
    ASSERT_EQ(one.request_count(), 1u) << total << " " << size;
    // An empty status string leaves counteragentStatus out of the query.
    EXPECT_EQ(one.requests()[0].target, std::string("/GetCounteragents?myOrgId=") + reads::kOrg);
  }
}

TEST_F(CounteragentsTest, OnlyTheRejectionStatusesAreFilteredHereAsWell) {
  const std::vector<int> statuses{5, 1, 6, 5, 2};
  // The one scripted page answers all three calls below.
  service.Script("GET", "/GetCounteragents", Reply::With(200, Page(5, 0, 5, statuses)));
  const auto ids = [](const std::vector<std::shared_ptr<Counteragent>>& list) {
    std::vector<int> result;
    for (const auto& c : list) result.push_back(c->GetStatus());
    return result;
  };
  // "RejectsMe" keeps only the members whose status matches the one asked for, and so does
  // "IsRejectedByMe" on the next line. Any other status string returns the page as it came.
  EXPECT_EQ(ids(context->GetCounteragents("RejectsMe", 5)), (std::vector<int>{5, 5}));
  EXPECT_EQ(ids(context->GetCounteragents("IsRejectedByMe", 6)), (std::vector<int>{6}));
  EXPECT_EQ(ids(context->GetCounteragents("IsMyCounteragent", 1)), statuses);
  // Dropped or kept, every box went to the cache.
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(Cached(n)) << n;
}

TEST_F(CounteragentsTest, ARepeatedOrEmptyIndexKeyEndsWithAnErrorInsteadOfLooping) {
  // Both replies are the same page, so the second request, asking after "key 1", gets "key 1"
  // again and the listing stops with an error after two requests.
  service.Script("GET", "/GetCounteragents", {Reply::With(200, Page(10, 0, 2)), Reply::With(200, Page(10, 0, 2))});
  try {
    context->GetCounteragents("", 0);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR");
    EXPECT_NE(e.message.find(u"GetCounteragents: the service repeated the page key key 1"), std::u16string::npos);
  }
  EXPECT_EQ(service.request_count(), 2u);

  proto::CounteragentList page;
  page.ParseFromString(Page(10, 0, 2));
  // A member with no index key leaves nothing to page after, so the listing fails after this one
  // request.
  page.mutable_counteragents(1)->clear_indexkey();
  service.Script("GET", "/GetCounteragents", Reply::With(200, page.SerializeAsString()));
  EXPECT_THROW(context->GetCounteragents("", 0), Exception);
  EXPECT_EQ(service.request_count(), 3u);
}

TEST_F(CounteragentsTest, AFailingPageEndsTheListing) {
  // The first page succeeds and the second fails, and the whole call throws without giving back
  // the first page.
  service.Script("GET", "/GetCounteragents", {Reply::With(200, Page(10, 0, 2)), Reply::With(502, "gateway")});
  EXPECT_THROW(context->GetCounteragents("", 0), WebException);
}

TEST_F(CounteragentsTest, OneCounteragentOrNoneFor404) {
  // Counteragent 900, with status 3 and a message in each direction.
  auto message = Member(900, 3);
  message.set_messagefromcounteragent("привет");
  message.set_messagetocounteragent("hello");
  // A 404 gives a null result, and its body, which is not a protobuf, is left unparsed.
  service.Script("GET", "/V2/GetCounteragent",
                 {Reply::With(200, message.SerializeAsString()), Reply::With(404, "not a protobuf")});

  const auto counteragent = context->GetCounteragent(OrgId(kCounteragentOrg));
  ASSERT_TRUE(counteragent);
  EXPECT_EQ(counteragent->GetStatus(), 3);
  EXPECT_EQ(counteragent->GetMessageFromCounteragent(), "привет");
  EXPECT_EQ(counteragent->GetMessageToCounteragent(), "hello");
  // The last-event time read from the ticks has kind 2 and is not empty.
  EXPECT_EQ(counteragent->GetLastEventTime().kind, 2);
  EXPECT_FALSE(counteragent->GetLastEventTime().IsEmpty());
  EXPECT_EQ(counteragent->GetBox()->GetOrgId().Text(), Guid('e', 900));
  // The cache holds the same Box object the counteragent returns.
  EXPECT_EQ(context->GetBoxById(BoxId(Guid('b', 900)), 1), counteragent->GetBox());
  EXPECT_EQ(service.requests()[0].target,
            std::string("/V2/GetCounteragent?myOrgId=") + reads::kOrg + "&counteragentOrgId=" + kCounteragentOrg);

  EXPECT_EQ(context->GetCounteragent(OrgId(kCounteragentOrg)), nullptr);
  // Statuses other than 404 reach the caller as a WebException.
  service.Script("GET", "/V2/GetCounteragent", Reply::With(403, "forbidden"));
  EXPECT_THROW(context->GetCounteragent(OrgId(kCounteragentOrg)), WebException);
}

TEST_F(CounteragentsTest, CertificatesComeInListOrderWithoutTheEmptyEntries) {
  ztest::TestCa ca;
  const auto first = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "first"}}));
  const auto second = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "second"}}));
  proto::CounteragentCertificateList list;
  list.add_certificates()->set_certificatedata(first.der.data(), first.der.size());
  // An entry with empty certificate data is dropped, and the entries around it keep their order.
  list.add_certificates()->set_certificatedata("");
  list.add_certificates()->set_certificatedata(second.der.data(), second.der.size());
  service.Script("GET", "/GetCounteragentCertificates", Reply::With(200, list.SerializeAsString()));

  const auto certificates = context->GetCounteragentCertificates(OrgId(kCounteragentOrg));
  ASSERT_EQ(certificates.size(), 2u);
  EXPECT_EQ(certificates[0]->GetThumbprint(), first.thumbprint);
  EXPECT_EQ(certificates[1]->GetThumbprint(), second.thumbprint);
  EXPECT_EQ(service.requests()[0].target, std::string("/GetCounteragentCertificates?myOrgId=") + reads::kOrg +
                                              "&counteragentOrgId=" + kCounteragentOrg);
}

TEST_F(CounteragentsTest, BreakingOffSendsTheCommentOnlyWhenThereIsOne) {
  service.Script("POST", "/BreakWithCounteragent", Reply::With(200));
  const std::string target =
      std::string("/BreakWithCounteragent?myOrgId=") + reads::kOrg + "&counteragentOrgId=" + kCounteragentOrg;
  // An empty comment leaves the comment parameter out of the query altogether.
  context->BreakWithCounteragent(OrgId(kCounteragentOrg), "");
  context->BreakWithCounteragent(OrgId(kCounteragentOrg), "bye & см.");
  // The comment is percent-encoded: the spaces become %20, the ampersand %26, the Cyrillic letters
  // their UTF-8 bytes, and the dot stays as it is.
  EXPECT_EQ(Targets("/BreakWithCounteragent"),
            (std::vector<std::string>{target, target + "&comment=bye%20%26%20%D1%81%D0%BC."}));

  service.Script("POST", "/BreakWithCounteragent", Reply::With(409, "conflict"));
  EXPECT_THROW(context->BreakWithCounteragent(OrgId(kCounteragentOrg), ""), WebException);
}

TEST_F(CounteragentsTest, OrganizationsByInnListComeWithTheirStatusesAndBoxes) {
  proto::GetOrganizationsByInnListResponse reply;
  // Counteragents 1 and 2 are reused only for their organizations, each given a counteragent
  // status.
  for (int n : {1, 2}) {
    auto& entry = *reply.add_organizations();
    *entry.mutable_organization() = Member(n).organization();
    entry.set_counteragentstatus(n == 1 ? proto::InvitesMe : proto::NotInCounteragentList);
  }
  std::vector<std::string> asked;
  // Records the INN list carried in the request body, and answers a body that does not parse with
  // a 400.
  service.Handle("POST", "/GetOrganizationsByInnList", [&](const Received& request, std::size_t) {
    proto::GetOrganizationsByInnListRequest decoded;
    if (!decoded.ParseFromString(request.body)) return Reply::With(400);
    asked.assign(decoded.innlist().begin(), decoded.innlist().end());
    return Reply::With(200, reply.SerializeAsString());
  });

  proto::GetOrganizationsByInnListRequest request;
  request.add_innlist("7700000001");
  request.add_innlist("7700000002");
  // The INNs travel in the POST body, and the query names only this organization.
  const auto found = context->GetOrganizationsByInnList(request);

  EXPECT_EQ(asked, (std::vector<std::string>{"7700000001", "7700000002"}));
  EXPECT_EQ(service.requests()[0].target, std::string("/GetOrganizationsByInnList?myOrgId=") + reads::kOrg);
  ASSERT_EQ(found.size(), 2u);
  // InvitesMe reads back as status 2 and NotInCounteragentList as 7.
  EXPECT_EQ(found[0]->GetStatus(), 2);
  EXPECT_EQ(found[1]->GetStatus(), 7);
  // These entries carry no message and no timestamp, so both come back empty.
  EXPECT_TRUE(found[1]->GetMessageFromCounteragent().empty());
  EXPECT_TRUE(found[0]->GetLastEventTime().IsEmpty());
  // The organizations found by INN list are also put into the process-wide box cache.
  EXPECT_TRUE(Cached(1));
  EXPECT_TRUE(Cached(2));
}

}  // namespace
