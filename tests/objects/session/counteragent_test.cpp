// The box's counteragent members and its certificate requests as the host's
// scripts use them, late-bound, over a login session on the loopback service.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

// The box id that the box's own requests carry, such as the boxId query of CanSendInvoice.
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
// The myOrgId that every counteragent request of this session is expected to carry in its query
// string.
constexpr char kMyOrg[] = "aaaaaaaa-0000-0000-0000-000000000000";
// The HRESULT the host receives when a thumbprint matches no installed certificate; the test
// compares it as is.
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);

// Converts UTF-8 test text to the UTF-16 strings that the host's calls take and return.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// `n` in `width` digits, zeros in front.
std::string Digits(int n, std::size_t width) {
  // Example: Digits(7, 5) pads "7" with four zeros to give "00007". The std::min keeps the pad
  // length at zero when the number is already wider, so Digits(123456, 5) stays "123456" instead
  // of the size_t subtraction wrapping around.
  std::string text = std::to_string(n);
  return std::string(width - std::min(width, text.size()), '0') + text;
}
// The twelve digits fill the last group, so OtherBoxId(3) is
// "bbbbbbbb-0000-0000-0000-000000000003"; OtherOrgId below does the same with a different first
// group.
std::string OtherBoxId(int n) { return "bbbbbbbb-0000-0000-0000-" + Digits(n, 12); }
std::string OtherOrgId(int n) { return "cccccccc-0000-0000-0000-" + Digits(n, 12); }

// Another organization with one box, "ООО Лютик N", its INN and KPP.
proto::Organization Other(int n, const std::string& kpp = "770101001") {
  // Starts from a copy of the fixture organization, so every field not set below, such as the
  // address the address test reads, comes from it unchanged.
  proto::Organization organization = views_test::Organization();
  organization.set_orgid(OtherOrgId(n));
  organization.set_counteragentscope(proto::AllOrganizations);
  // For n = 1 this gives INN "7701000001", which is the string the INN tests pass to the host.
  organization.set_inn("77010" + Digits(n, 5));
  organization.set_kpp(kpp);
  organization.set_shortname("ООО Лютик " + std::to_string(n));
  // Upper case here; the participant lookup asks with "2be-", so that lookup must match regardless
  // of letter case.
  organization.set_fnsparticipantid("2BE-" + std::to_string(n));
  // mutable_boxes(0) needs the fixture organization to have at least one box; only that first box
  // is renamed.
  organization.mutable_boxes(0)->set_boxid(OtherBoxId(n));
  return organization;
}

// A relation with organization n; the index key defaults to "key-n" when none is given.
proto::Counteragent Relation(int n, proto::CounteragentStatus status, const std::string& index = "") {
  proto::Counteragent relation;
  relation.set_indexkey(index.empty() ? "key-" + std::to_string(n) : index);
  *relation.mutable_organization() = Other(n);
  relation.set_status(status);
  // A zero tick count, which the host shows as the date that LookupsFindTheBoxThenTheRelation
  // checks.
  relation.set_lasteventtimestampticks(0);
  relation.set_messagefromcounteragent("от " + std::to_string(n));
  return relation;
}

// The host's view of a pending result once it completes.
CallResult Await(const LateBoundObject& pending) {
  // Polls IsCompleted every 5 ms for at most 20 seconds, then reads Result regardless, so a task
  // that never completes fails the caller's checks instead of blocking the run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // An lVal of 0 means the host has not finished yet.
  while (pending.Get(u"IsCompleted").value.lVal == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return pending.Get(u"Result");
}

// Reads Count on every pass and asks GetItem with 0-based indices, so the names come back in the
// collection's own order.
std::vector<std::u16string> Names(const LateBoundObject& collection) {
  std::vector<std::u16string> names;
  for (int i = 0; i < collection.Get(u"Count").Long(); ++i)
    names.push_back(collection.Call(u"GetItem", {i}).Object().Get(u"Name").Text());
  return names;
}

// One box of a login session.
class Counteragents : public ::testing::Test {
 protected:
  // The login replies must be scripted before the box is opened, because opening it goes through
  // that login.
  Counteragents() {
    views_test::ScriptLoginSession(service);

    box = views_test::OpenBoxByLogin(service);
    // Drains the events recorded during login, so each test sees only the events of its own calls.
    events.Take();
  }

  // Matches on a prefix of the target, which includes the query string, so every request to the
  // path is returned whatever parameters it carried, in the order the service received them.
  std::vector<Received> Sent(const std::string& path) const {
    std::vector<Received> sent;
    for (const auto& request : service.requests())
      if (request.target.rfind(path, 0) == 0) sent.push_back(request);
    return sent;
  }

  // Members are constructed in declaration order, so the platform home and the service exist
  // before the box is opened in the constructor; box is destroyed first.
  ztest::TemporaryPlatformHome home;
  TestService service;
  views_test::RecordedEvents events;
  LateBoundObject box;
};

// Any personal certificate serves, whatever the session signed in with.
TEST_F(Counteragents, CertificateRequestsTakeAPersonalCertificateByThumbprint) {
  // A fresh CA issues a certificate and installs it in the machine store; its DER bytes are the
  // body the service should receive.
  ztest::TestCa ca;
  const ztest::IssuedCertificate mine = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Пользователь"}}));
  ztest::Install(mine, ztest::StoreLocation::Machine);
  const std::string der(mine.der.begin(), mine.der.end());

  // The two replies answer the two calls in order: 200 with an empty body, then 403 with a
  // message.
  service.Script("POST", "/CanSendInvoice", std::vector<Reply>{Reply::With(200, ""), Reply::With(403, "Нельзя")});
  EXPECT_EQ(box.Call(u"CanSendInvoice", {U16(mine.thumbprint)}).Text(), u"");
  // A 403 does not fail the host call; the service's message comes back as the result text.
  const CallResult refused = box.Call(u"CanSendInvoice", {U16(mine.thumbprint)});
  ASSERT_TRUE(refused.ok()) << refused;
  EXPECT_EQ(refused.Text(), u"Нельзя");
  const auto asked = Sent("/CanSendInvoice");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].target, std::string("/CanSendInvoice?boxId=") + kBox);
  // The request body is the raw DER of the certificate chosen by thumbprint.
  EXPECT_EQ(asked[0].body, der);

  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(200));
  const CallResult sent = box.Call(u"SendFnsRegistrationMessage", {U16(mine.thumbprint)});
  ASSERT_TRUE(sent.ok()) << sent;
  const auto registered = Sent("/SendFnsRegistrationMessage");
  ASSERT_EQ(registered.size(), 1u);
  proto::Invoicing::FnsRegistrationMessageInfo message;
  // Here the body is a protobuf message rather than raw DER, and it carries the same certificate
  // as its only entry.
  ASSERT_TRUE(message.ParseFromString(registered[0].body));
  ASSERT_EQ(message.certificates_size(), 1);
  EXPECT_EQ(message.certificates(0), der);
  // One event per host call, in call order.
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"Box.CanSendInvoice", "Box.CanSendInvoice", "Box.SendFnsRegistrationMessage"}));
}

// Both members must fail on the certificate lookup, before anything is sent to the service.
TEST_F(Counteragents, AnUnknownThumbprintFailsBeforeAnyRequest) {
  const std::size_t before = service.requests().size();
  for (const char16_t* member : {u"CanSendInvoice", u"SendFnsRegistrationMessage"}) {
    const CallResult missing = box.Call(member, {u"00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"});
    EXPECT_EQ(missing.error(), kComError) << missing;
    EXPECT_EQ(missing.description, u"##302[Ошибка CryptoPro]Не найден сертификат") << missing;
    // The error source names the member, prefixed with "Box.".
    EXPECT_EQ(missing.source, u"Box." + std::u16string(member));
  }
  EXPECT_EQ(service.requests().size(), before);
}

// The service knows two organizations: the first is a counteragent, the
// second is not.
TEST_F(Counteragents, LookupsFindTheBoxThenTheRelation) {
  // The process's box cache keeps what any earlier test, or an earlier run of
  // this one, looked up: two organizations that nothing asked for yet.
  const int one = 100 + 2 * api_test::NextSerial();
  // Doubling the serial keeps the pairs of distinct serials apart: serial 3 gives 106 and 107,
  // serial 4 gives 108 and 109.
  const int two = one + 1;
  const std::u16string number = U16(std::to_string(one));
  // Answers every box request with the box of organization `one`, whatever id was asked.
  service.Handle("GET", "/GetBox", [one](const Received&, std::size_t) {
    proto::Box box;
    box.set_boxid(OtherBoxId(one));
    box.set_extratext2("");
    box.set_extratext6("");
    *box.mutable_organization() = Other(one);
    return Reply::With(200, box.SerializeAsString());
  });
  // A target that carries orgId= is answered with organization `two`; any other target gets `one`.
  service.Handle("GET", "/GetOrganization", [one, two](const Received& request, std::size_t) {
    return Reply::With(200, Other(request.target.find("orgId=") != std::string::npos ? two : one).SerializeAsString());
  });
  service.Handle("GET", "/V2/GetCounteragent", [one](const Received& request, std::size_t) {
    // Only organization `one` has a relation; any other organization gets 404.
    if (request.target.find(OtherOrgId(one)) == std::string::npos) return Reply::With(404, "");
    return Reply::With(200, Relation(one, proto::IsMyCounteragent).SerializeAsString());
  });

  // A lookup by box id asks for the box first, then for the relation with the box's organization.
  const LateBoundObject byId = box.Call(u"GetCounteragentById", {U16(OtherBoxId(one))}).Object();
  EXPECT_EQ(byId.Get(u"Name").Text(), u"ООО Лютик " + number);
  EXPECT_EQ(byId.Get(u"Status").Text(), u"IsMyCounteragent");
  EXPECT_EQ(byId.Get(u"MessageFromCounteragent").Text(), u"от " + number);
  const LateBoundObject byOrg = box.Call(u"GetCounteragentByOrgId", {U16(OtherOrgId(two))}).Object();
  EXPECT_EQ(byOrg.Get(u"Name").Text(), u"ООО Лютик " + U16(std::to_string(two)));
  // The 404 from the relation handler becomes the status NotInCounteragentList instead of an
  // error.
  EXPECT_EQ(byOrg.Get(u"Status").Text(), u"NotInCounteragentList");
  EXPECT_EQ(byOrg.Get(u"LastEventTimestampTicks").value.date, -693593.0);
  // The first organization's box is cached by now: only the relation is asked.
  const LateBoundObject byParticipant = box.Call(u"GetCounteragentByFNSParticipantId", {u"2be-" + number}).Object();
  EXPECT_EQ(byParticipant.Get(u"Guid").Text(), U16(OtherBoxId(one)));

  std::vector<std::string> targets;
  for (const auto& request : service.requests()) targets.push_back(request.target);
  const std::string relation = std::string("/V2/GetCounteragent?myOrgId=") + kMyOrg + "&counteragentOrgId=";
  const std::vector<std::string> expected{"/GetBox?boxId=" + OtherBoxId(one), relation + OtherOrgId(one),
                                          "/GetOrganization?orgId=" + OtherOrgId(two), relation + OtherOrgId(two),
                                          relation + OtherOrgId(one)};
  // The service's log also holds the login requests, so only its last five entries are compared;
  // the missing second /GetBox for `one` shows the cache at work.
  ASSERT_GE(targets.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(targets.end() - expected.size(), targets.end()), expected);
}

TEST_F(Counteragents, TheEmptyBoxIdIsNotFoundWithoutARequest) {
  const std::size_t before = service.requests().size();
  const CallResult missing = box.Call(u"GetCounteragentById", {u"00000000-0000-0000-0000-000000000000"});
  // A synchronous error; its description quotes the id that was passed in.
  EXPECT_EQ(missing.error(), static_cast<HRESULT>(0x80040467u)) << missing;
  EXPECT_EQ(missing.source, u"Box.GetCounteragentById");
  EXPECT_NE(missing.description.find(u"BOXID: \"00000000-0000-0000-0000-000000000000\""), std::u16string::npos)
      << missing;
  EXPECT_EQ(service.requests().size(), before);
}

// Two relations the service lists for "Rejected": the host's names pick
// them apart; a name in other letter case is refused before any request.
TEST_F(Counteragents, ListsByStatusSynchronouslyAndInTheBackground) {
  // Returns the same two relations for every status asked, so any narrowing to one of them has to
  // happen in the host.
  service.Handle("GET", "/GetCounteragents", [](const Received&, std::size_t) {
    proto::CounteragentList list;
    list.set_totalcount(2);
    list.set_extrakind3(proto::ExtraKind0);
    *list.add_counteragents() = Relation(1, proto::RejectsMe);
    *list.add_counteragents() = Relation(2, proto::IsRejectedByMe);
    return Reply::With(200, list.SerializeAsString());
  });
  // The list keeps the service's order.
  EXPECT_EQ(Names(box.Call(u"GetCounteragentListByStatus", {u"Rejected"}).Object()),
            (std::vector<std::u16string>{u"ООО Лютик 1", u"ООО Лютик 2"}));
  // The request for this name still asks the service for "Rejected" (see the targets below); only
  // relation 2 survives the host's narrowing.
  EXPECT_EQ(Names(box.Call(u"GetCounteragentListByStatus", {u"IsRejectedByMe"}).Object()),
            std::vector<std::u16string>{u"ООО Лютик 2"});
  // The asynchronous call returns a pending object at once; Await waits for it to complete before
  // reading its result.
  const CallResult pending = box.Call(u"GetCounteragentListByStatusAsync", {u"RejectsMe"});
  ASSERT_TRUE(pending.ok()) << pending;
  const CallResult done = Await(pending.Object());
  ASSERT_TRUE(done.ok()) << done;
  const LateBoundObject list = done.Object();
  ASSERT_EQ(Names(list), std::vector<std::u16string>{u"ООО Лютик 1"});
  EXPECT_EQ(list.Call(u"GetItem", {0}).Object().Get(u"Status").Text(), u"RejectsMe");
  // The default asks for every relation.
  EXPECT_EQ(box.Call(u"GetCounteragentListByStatus").Object().Get(u"Count").Long(), 2);
  std::vector<std::string> targets;
  for (const auto& request : Sent("/GetCounteragents")) targets.push_back(request.target);
  const std::string list0 = std::string("/GetCounteragents?myOrgId=") + kMyOrg;
  // Four requests in call order: the three rejected names all go out as "Rejected", and the call
  // without an argument sends no counteragentStatus parameter.
  EXPECT_EQ(targets,
            (std::vector<std::string>{list0 + "&counteragentStatus=Rejected", list0 + "&counteragentStatus=Rejected",
                                      list0 + "&counteragentStatus=Rejected", list0}));

  const std::size_t before = service.requests().size();
  // The lower-case name is refused synchronously with an error whose description quotes it.
  const CallResult refused = box.Call(u"GetCounteragentListByStatus", {u"ismycounteragent"});
  EXPECT_EQ(refused.error(), static_cast<HRESULT>(0x80040496u)) << refused;
  EXPECT_NE(refused.description.find(u"COUNTERAGENT STATUS: \"ismycounteragent\""), std::u16string::npos);
  // In the background the error is kept in the result.
  const CallResult later = box.Call(u"GetCounteragentListByStatusAsync", {u"ismycounteragent"});
  ASSERT_TRUE(later.ok()) << later;
  const CallResult failed = Await(later.Object());
  EXPECT_EQ(failed.error(), static_cast<HRESULT>(0x80040496u)) << failed;
  EXPECT_EQ(service.requests().size(), before);
}

// The service answers organization 1 with KPP A and 2 with KPP B.
TEST_F(Counteragents, ListsByInnAndKppAndByInnList) {
  // Every request gets both organizations, 1 with KPP "A" and status IsMyCounteragent, 2 with KPP
  // "B" and no status set.
  service.Handle("POST", "/GetOrganizationsByInnList", [](const Received&, std::size_t) {
    proto::GetOrganizationsByInnListResponse reply;
    auto* first = reply.add_organizations();
    *first->mutable_organization() = Other(1, "A");
    first->set_counteragentstatus(proto::IsMyCounteragent);
    auto* second = reply.add_organizations();
    *second->mutable_organization() = Other(2, "B");
    return Reply::With(200, reply.SerializeAsString());
  });
  // INNs are given as one comma-separated string.
  EXPECT_EQ(Names(box.Call(u"GetCounteragentListByInnKpp", {u"7701000001,7701000002"}).Object()),
            (std::vector<std::u16string>{u"ООО Лютик 1", u"ООО Лютик 2"}));
  // The reply holds both organizations and only the one with KPP "B" remains, even though its INN
  // is not the one asked for, so the host narrows this reply by KPP only.
  const CallResult narrowed = Await(box.Call(u"GetCounteragentListByInnKppAsync", {u"7701000001", u"B"}).Object());
  ASSERT_TRUE(narrowed.ok()) << narrowed;
  EXPECT_EQ(Names(narrowed.Object()), std::vector<std::u16string>{u"ООО Лютик 2"});

  // Here the InnList call returns a pending object that has to be awaited, unlike the synchronous
  // InnKpp call above.
  const CallResult pending = box.Call(u"GetCounteragentListByInnList", {u"7701000002,7701000001"});
  ASSERT_TRUE(pending.ok()) << pending;
  const CallResult done = Await(pending.Object());
  ASSERT_TRUE(done.ok()) << done;
  const LateBoundObject items = done.Object();
  ASSERT_EQ(items.Get(u"Count").Long(), 2);
  const LateBoundObject item = items.Call(u"GetItem", {0}).Object();
  // Item 0 is organization 1 although the argument named its INN second.
  EXPECT_EQ(item.Get(u"Inn").Text(), u"7701000001");
  // Each item wraps a counteragent view that carries the status from the service's reply.
  EXPECT_EQ(item.Get(u"Counteragent").Object().Get(u"Status").Text(), u"IsMyCounteragent");
  EXPECT_EQ(items.Call(u"GetItem", {1}).Object().Get(u"Inn").Text(), u"7701000002");

  proto::GetOrganizationsByInnListRequest asked;
  // The last request is the InnList POST, since nothing has been sent since it.
  ASSERT_TRUE(asked.ParseFromString(service.requests().back().body));
  // The INNs arrive in the request in ascending order, the reverse of the argument string.
  EXPECT_EQ(std::vector<std::string>(asked.innlist().begin(), asked.innlist().end()),
            (std::vector<std::string>{"7701000001", "7701000002"}));
  EXPECT_EQ(service.requests().back().target, std::string("/GetOrganizationsByInnList?myOrgId=") + kMyOrg);
}

// Views of one counteragent share its box record, which the box cache keeps
// for every session: an address written through one read stays in it.
TEST_F(Counteragents, AnAddressChangedInOneReadLeavesTheOthersAndTheBox) {
  service.Handle("GET", "/V2/GetCounteragent", [](const Received&, std::size_t) {
    return Reply::With(200, Relation(1, proto::IsMyCounteragent).SerializeAsString());
  });
  service.Handle("GET", "/GetOrganization",
                 [](const Received&, std::size_t) { return Reply::With(200, Other(1).SerializeAsString()); });
  // Two separate lookups of the same organization, giving two views.
  const LateBoundObject first = box.Call(u"GetCounteragentByOrgId", {U16(OtherOrgId(1))}).Object();
  const LateBoundObject second = box.Call(u"GetCounteragentByOrgId", {U16(OtherOrgId(1))}).Object();
  const LateBoundObject address = first.Get(u"Address").Object();
  ASSERT_TRUE(address.Put(u"city", u"Пермь").ok());
  EXPECT_EQ(address.Get(u"city").Text(), u"Пермь");
  // A fresh read of Address through the same view shows none of the change, so each read hands out
  // its own copy.
  EXPECT_EQ(first.Get(u"Address").Object().Get(u"city").Text(), u"");
  EXPECT_EQ(second.Get(u"Address").Object().Get(u"city").Text(), u"");
  const LateBoundObject third = box.Call(u"GetCounteragentByOrgId", {U16(OtherOrgId(1))}).Object();
  EXPECT_EQ(third.Get(u"Address").Object().Get(u"city").Text(), u"");
  // The zip code from the fixture organization is still there, so the third lookup sees the shared
  // record intact.
  EXPECT_EQ(third.Get(u"Address").Object().Get(u"zipCode").Text(), u"620000");
}

// The service keeps the relation with organization 1 in `status`; the
// actions change it there, and the view that acted shows the new state.
class CounteragentActions : public Counteragents {
 protected:
  CounteragentActions() {
    // Every organization request is answered with organization 1.
    service.Handle("GET", "/GetOrganization",
                   [](const Received&, std::size_t) { return Reply::With(200, Other(1).SerializeAsString()); });
    // Reads `status` each time a relation request comes in, so the next relation request after an
    // action handler changes it sees the new value.
    service.Handle("GET", "/V2/GetCounteragent", [this](const Received&, std::size_t) {
      return Reply::With(200, Relation(1, status.load()).SerializeAsString());
    });
  }
  // Each call makes a fresh lookup and so returns a new view.
  LateBoundObject Lookup() { return box.Call(u"GetCounteragentByOrgId", {U16(OtherOrgId(1))}).Object(); }

  // Written by test bodies and action handlers and read by the relation handler; atomic so these
  // reads and writes need no lock.
  std::atomic<proto::CounteragentStatus> status{proto::NotInCounteragentList};
};

TEST_F(CounteragentActions, AnInvitationRefreshesTheViewThatSentIt) {
  // Both views are taken before the action; only the one that acts is expected to change.
  const LateBoundObject earlier = Lookup();
  const LateBoundObject view = Lookup();
  proto::AsyncMethodResult task;
  task.set_taskid("task-1");
  service.Script("POST", "/V2/AcquireCounteragent", Reply::With(200, task.SerializeAsString()));
  // Changes `status` before answering, so the refresh that follows the invitation reads
  // IsInvitedByMe.
  service.Handle("GET", "/AcquireCounteragentResult", [this](const Received&, std::size_t) {
    status = proto::IsInvitedByMe;
    proto::AcquireCounteragentResult result;
    result.set_extratext1(OtherOrgId(1));
    return Reply::With(200, result.SerializeAsString());
  });
  // Drains the events from the lookups so that only the action's event remains to be checked.
  events.Take();

  const CallResult invited = view.Call(u"AcquireCounteragent", {u"Здравствуйте"});
  ASSERT_TRUE(invited.ok()) << invited;
  EXPECT_EQ(view.Get(u"Status").Text(), u"IsInvitedByMe");
  // The other view keeps the status it read at lookup time.
  EXPECT_EQ(earlier.Get(u"Status").Text(), u"NotInCounteragentList");
  const auto sent = Sent("/V2/AcquireCounteragent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::string("/V2/AcquireCounteragent?myOrgId=") + kMyOrg);
  proto::AcquireCounteragentRequest request;
  ASSERT_TRUE(request.ParseFromString(sent[0].body));
  EXPECT_EQ(request.orgid(), OtherOrgId(1));
  EXPECT_EQ(request.messagetocounteragent(), "Здравствуйте");
  // A call with only a message sends no invitation document.
  EXPECT_FALSE(request.has_invitationdocument());
  EXPECT_EQ(events.Take(), std::vector<std::string>{"CounteragentBox.AcquireCounteragent"});
}

TEST_F(CounteragentActions, BreakingOffSendsTheCommentEncodedAndRefreshes) {
  // Set before the lookups so that both views start as IsMyCounteragent.
  status = proto::IsMyCounteragent;
  const LateBoundObject earlier = Lookup();
  const LateBoundObject view = Lookup();
  service.Handle("POST", "/BreakWithCounteragent", [this](const Received&, std::size_t) {
    status = proto::IsRejectedByMe;
    return Reply::With(200, "");
  });
  // The comment contains &, = and %, which must be percent-encoded to stay within the comment
  // parameter.
  const CallResult broken = view.Call(u"BreakWithCounteragent", {u"a&b=c%"});
  ASSERT_TRUE(broken.ok()) << broken;
  // GetStatus agrees with the Status property after the refresh.
  EXPECT_EQ(view.Call(u"GetStatus").Text(), u"IsRejectedByMe");
  EXPECT_EQ(earlier.Get(u"Status").Text(), u"IsMyCounteragent");
  const auto sent = Sent("/BreakWithCounteragent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::string("/BreakWithCounteragent?myOrgId=") + kMyOrg +
                                "&counteragentOrgId=" + OtherOrgId(1) + "&comment=a%26b%3Dc%25");

  // A refused break leaves the relation as it was.
  service.Script("POST", "/BreakWithCounteragent", Reply::With(500, "down"));
  // The scripted 500 answers this request instead of the handler, so `status` is not changed; the
  // call is made without a comment.
  const CallResult refused = view.Call(u"BreakWithCounteragent");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.source, u"CounteragentBox.BreakWithCounteragent");
  // A failed break leaves the view's status as it was.
  EXPECT_EQ(view.Get(u"Status").Text(), u"IsRejectedByMe");
}

TEST_F(CounteragentActions, CertificatesAreNewViewsInTheServicesOrder) {
  ztest::TestCa ca;
  const ztest::IssuedCertificate first = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Первый"}}));
  const ztest::IssuedCertificate second = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Второй"}}));
  proto::CounteragentCertificateList list;
  // The list holds the certificates in issue order, first then second.
  for (const auto* issued : {&first, &second})
    list.add_certificates()->set_certificatedata(std::string(issued->der.begin(), issued->der.end()));
  service.Script("GET", "/GetCounteragentCertificates", Reply::With(200, list.SerializeAsString()));

  const LateBoundObject view = Lookup();
  const LateBoundObject certificates = view.Call(u"GetCertificates").Object();
  ASSERT_EQ(certificates.Get(u"Count").Long(), 2);
  // The name comes from the certificate's common name.
  EXPECT_EQ(certificates.Call(u"GetItem", {0}).Object().Get(u"Name").Text(), u"Первый");
  EXPECT_EQ(certificates.Call(u"GetItem", {1}).Object().Get(u"Thumbprint").Text(), U16(second.thumbprint));
  // Each GetCertificates call builds a new collection, so the two objects differ.
  EXPECT_NE(view.Call(u"GetCertificates").Object().get(), certificates.get());
  const auto asked = Sent("/GetCounteragentCertificates");
  ASSERT_FALSE(asked.empty());
  // Only the first request's target is checked; it names both organizations.
  EXPECT_EQ(asked[0].target,
            std::string("/GetCounteragentCertificates?myOrgId=") + kMyOrg + "&counteragentOrgId=" + OtherOrgId(1));
}

}  // namespace
