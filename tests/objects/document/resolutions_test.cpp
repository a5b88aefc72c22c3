// A document's resolutions, requests, denials and resolution status as a
// host script reads them, late-bound, with the box's users served by the
// loopback service; and the patches that cancelling and denying post,
// recorded by that service and decoded.

#include "objects/document/resolutions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/api.h"
#include "core/api/document/document.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document/resolution_status.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/message.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "support/environment.h"
#include "support/late_bound_host.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;

constexpr char kHead[] = "00000000-0000-0000-0000-000000000000";
constexpr char kSales[] = "50000000-0000-0000-0000-000000000005";
// kServiceError is the error a member reports when its patch post is refused.
constexpr HRESULT kServiceError = static_cast<HRESULT>(0x800405E8u);
// 2024-01-01 in COM dates; the fixtures' minutes are UTC, read in Tokyo (+9).
constexpr DATE kNewYear = 45292.0;
// For example, n = 3 gives kNewYear + 543 / 1440, about 0.37708 of a day past kNewYear, that is
// 09:03 in Tokyo.
DATE TokyoMinute(int n) { return kNewYear + (9 * 60 + n) / 1440.0; }

// Builds a BoxContext whose HTTP client talks to the loopback service at url, with fixed token and
// credentials, an own box that has the kSales department, and local-employee access.
std::shared_ptr<core::zendra::api::BoxContext> ContextWithSales(const std::string& url) {
  using namespace core::zendra::api;
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(url);
  return std::make_shared<BoxContext>(
      std::make_shared<Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
      document_fixtures::MakeBox(document_fixtures::kOwnBox, {kSales}), info::BoxContextInfo::kLocalEmployee);
}

proto::Events::Entity& WithText(proto::Events::Entity& entity, const std::string& text) {
  // The size is set to the byte length of text, so the Cyrillic comments count their encoded
  // bytes, not their letters.
  entity.mutable_content()->set_size(static_cast<std::int32_t>(text.size()));
  entity.mutable_content()->set_data(text);
  return entity;
}

std::u16string Text(const CallResult& result) {
  // A failed read is flagged here, but result.Text() is still returned so the caller's comparison
  // also reports it.
  EXPECT_TRUE(result.ok()) << result;
  return result.Text();
}

// The id of a child object (a department or an organization user), or
// "empty" for VT_EMPTY.
std::u16string ChildId(const LateBoundObject& object, const char16_t* member) {
  const CallResult child = object.Get(member);
  EXPECT_TRUE(child.ok()) << child;
  if (child.vt() == VT_EMPTY) return u"empty";
  return Text(child.Object().Get(u"Id"));
}

// The user id of an employee child, or "empty".
std::u16string EmployeeId(const LateBoundObject& object, const char16_t* member) {
  const CallResult child = object.Get(member);
  EXPECT_TRUE(child.ok()) << child;
  if (child.vt() == VT_EMPTY) return u"empty";
  return Text(child.Object().Get(u"User").Object().Get(u"Id"));
}

std::vector<LateBoundObject> Items(const LateBoundObject& collection) {
  std::vector<LateBoundObject> items;
  // Count is read once and GetItem is called for 0 to Count - 1; an empty collection yields an
  // empty vector.
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) items.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object());
  return items;
}

class Resolutions : public BoxService {
 protected:
  Resolutions() {
    // The context is rebuilt against this fixture's service, replacing the one from BoxService.
    context = ContextWithSales(service.url());
    // Users u1 and u2 are the only organization users the box has; any other user id, such as u9
    // below, resolves to nothing.
    service.Script("GET", "/GetOrganizationUsers", Reply::With(200, reference_data_test::UsersReply({"u1", "u2"})));
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200, ""));
    // failPosts is read on every post, so a test can flip it between calls. A refused post gets
    // status 500 with a body.
    service.Handle("POST", "/V3/PostMessagePatch", [this](const Received&, std::size_t) {
      return Reply::With(failPosts ? 500 : 200, failPosts ? "refused" : "");
    });
  }

  // The document's message, built here rather than fetched, since an action
  // code the wire enum lacks (7) would not survive parsing:
  //   doc <- q1 request (minute 3, to the head department and u2, actions 1, 7, 1)
  //            <- d1 denial of q1 (minute 6)
  //       <- q2 signature request (minute 3, to Sales)
  //       <- r1 approval by u1 (minute 5), r2 disapproval by u2 (minute 5)
  std::shared_ptr<Document> MakeDocument(std::shared_ptr<core::zendra::document::ResolutionStatus> status = nullptr) {
    // Entities are added in a fixed order: doc, q1, q2, r1, r2, d1. The lists below keep
    // equal-time events in this order.
    fixtures::MessageBuilder letter;
    letter.Proto().set_messageid(MessageId(1));
    const auto doc = EntityId(1);
    *letter.AddEntity(fixtures::Attachment(doc, "", 41, fixtures::Minute(1))).mutable_documentinfo() =
        WireRecord(MessageId(1), doc);
    auto& q1 = WithText(letter.AddEntity(fixtures::Attachment("q1", doc, 24, fixtures::Minute(3))), "согласуйте");
    q1.set_authoruserid("u1");
    auto* request = q1.mutable_resolutionrequestinfo();
    request->set_requesttype(proto::Events::ApprovementRequest);
    request->set_author("Просящий");
    request->mutable_target()->set_departmentid(kHead);
    request->mutable_target()->set_userid("u2");
    // The actions are added as raw integers, so code 7 stays in the message.
    for (int action : {1, 7, 1}) request->mutable_actions()->Add(action);
    auto& q2 = WithText(letter.AddEntity(fixtures::Attachment("q2", doc, 24, fixtures::Minute(3))), "подпишите");
    q2.mutable_resolutionrequestinfo()->set_requesttype(proto::Events::SignatureRequest);
    q2.mutable_resolutionrequestinfo()->set_author("Просящий");
    q2.mutable_resolutionrequestinfo()->mutable_target()->set_departmentid(kSales);
    auto& r1 = WithText(letter.AddEntity(fixtures::Attachment("r1", doc, 23, fixtures::Minute(5))), "да");
    r1.mutable_resolutioninfo()->set_resolutiontype(proto::Events::Approve);
    r1.set_authoruserid("u1");
    auto& r2 = WithText(letter.AddEntity(fixtures::Attachment("r2", doc, 23, fixtures::Minute(5))), "нет");
    r2.mutable_resolutioninfo()->set_resolutiontype(proto::Events::Disapprove);
    r2.set_authoruserid("u2");
    // d1 hangs under q1, not under the document, which makes it a denial of that request.
    auto& d1 = WithText(letter.AddEntity(fixtures::Attachment("d1", "q1", 25, fixtures::Minute(6))), "не буду");
    d1.mutable_resolutionrequestdenialinfo()->set_author("Отклонивший");
    d1.set_authoruserid("u2");
    const core::zendra::message::Message message(letter.Build());

    // A null status leaves the document without one, which the host reads as VT_EMPTY.
    DocumentAdapter adapter(WireRecord(MessageId(1), doc));
    adapter.ResolutionStatus = std::move(status);
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    auto other = document_fixtures::MakeBox(document_fixtures::kOtherBox);
    // The tree found for doc carries all five child entities into the Document.
    return std::make_shared<Document>(std::move(adapter), document_fixtures::TypeInfo(), own, own, other, nullptr,
                                      message.FindTree(doc));
  }

  LateBoundObject Object(const std::shared_ptr<Document>& document) {
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return LateBoundObject(object.p);
  }

  std::vector<proto::Events::MessagePatchToPost> Patches() const {
    // Each recorded post body to /V3/PostMessagePatch is decoded, in the order the service
    // received it. A body that fails to parse still adds an entry, together with a failed
    // expectation.
    std::vector<proto::Events::MessagePatchToPost> patches;
    for (const auto& request : Sent("/V3/PostMessagePatch")) {
      EXPECT_TRUE(patches.emplace_back().ParsePartialFromString(request.body));
    }
    return patches;
  }
  std::vector<std::string> OperationIds() const {
    std::vector<std::string> ids;
    // Each post's operationId query value is kept, in the same order as Patches.
    for (const auto& request : Sent("/V3/PostMessagePatch")) ids.push_back(QueryValue(request.target, "operationId"));
    return ids;
  }

  // Sets the Tokyo zone that TokyoMinute assumes, so read dates are nine hours ahead of the
  // fixtures' UTC minutes.
  ztest::TimeZoneFor zone{"Asia/Tokyo"};
  // Atomic because the service's handler reads it while the test thread may set it.
  std::atomic<bool> failPosts = false;
};

TEST_F(Resolutions, MembersKeepTheirIds) {
  // A status is given here so that ResolutionStatus yields an object whose members can be checked.
  const LateBoundObject document = Object(MakeDocument(std::make_shared<core::zendra::document::ResolutionStatus>()));
  const auto requests = Items(document.Call(u"GetResolutionRequests").Object());
  const auto denials = Items(document.Call(u"GetResolutionRequestDenials").Object());
  ASSERT_FALSE(requests.empty());
  ASSERT_FALSE(denials.empty());
  const auto resolutions = Items(document.Call(u"GetResolutions").Object());
  ASSERT_FALSE(resolutions.empty());
  // The member names are pinned exactly as listed, including lowercase "comment" and the spelling
  // "AvaliableActions", so the host's names do not drift.
  views_test::ExpectMemberIds(resolutions.front(), {{u"Author"},
                                                    {u"CreationDate"},
                                                    {u"ResolutionType"},
                                                    {u"comment"},
                                                    {u"TargetDepartment"},
                                                    {u"ToEmployee"},
                                                    {u"AuthorEmployee"},
                                                    {u"TargetUser"},
                                                    {u"TargetDepartment2"}});
  views_test::ExpectMemberIds(requests.front(), {{u"Author"},
                                                 {u"CreationDate"},
                                                 {u"ResolutionType"},
                                                 {u"comment"},
                                                 {u"TargetDepartment"},
                                                 {u"ToEmployee"},
                                                 {u"AuthorEmployee"},
                                                 {u"Id"},
                                                 {u"AvaliableActions"},
                                                 {u"Deny"},
                                                 {u"Cancel"},
                                                 {u"TargetUser"},
                                                 {u"TargetDepartment2"}});
  views_test::ExpectMemberIds(denials.front(), {{u"InitialRequestId"}, {u"AuthorEmployee"}, {u"Author"}, {u"Cancel"}});
  views_test::ExpectMemberIds(document.Get(u"ResolutionStatus").Object(), {{u"Type"},
                                                                           {u"ByEmployee"},
                                                                           {u"TargetDepartment"},
                                                                           {u"ToEmployee"},
                                                                           {u"Author"},
                                                                           {u"TargetUser"},
                                                                           {u"TargetDepartment2"}});
}

TEST_F(Resolutions, ListsKeepEventsOfTheSameTimeEarliestFirst) {
  const LateBoundObject document = Object(MakeDocument());
  struct Row {
    std::u16string type, author, comment;
    DATE created;
  };
  const auto read = [](const LateBoundObject& item) {
    return Row{Text(item.Get(u"ResolutionType")), Text(item.Get(u"Author")), Text(item.Get(u"Comment")),
               item.Get(u"CreationDate").Double()};
  };
  // d1's record names "Отклонивший", but its author user u2 wins. q2 has no author user, so its
  // record's "Просящий" is shown.
  const std::vector<Row> resolutions{
      // The author user's name where the entity names one, else the record's.
      {u"ResolutionRequest", u"Surname u1", u"согласуйте", TokyoMinute(3)},
      {u"SignatureRequest", u"Просящий", u"подпишите", TokyoMinute(3)},
      {u"ResolutionApprove", u"Surname u1", u"да", TokyoMinute(5)},
      {u"ResolutionDisapprove", u"Surname u2", u"нет", TokyoMinute(5)},
      {u"SignatureRequestDisapprove", u"Surname u2", u"не буду", TokyoMinute(6)},
  };
  const LateBoundObject list = document.Get(u"Resolutions").Object();
  const auto items = Items(list);
  ASSERT_EQ(items.size(), resolutions.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const Row row = read(items[i]);
    EXPECT_EQ(row.type, resolutions[i].type);
    EXPECT_EQ(row.author, resolutions[i].author);
    EXPECT_EQ(row.comment, resolutions[i].comment);
    // A tolerance of 1e-7 day is under 9 ms.
    EXPECT_NEAR(row.created, resolutions[i].created, 1e-7);
  }
  // The property and the method share one list until the cache is reset.
  EXPECT_EQ(document.Call(u"GetResolutions").Object().get(), list.get());

  const auto requests = Items(document.Get(u"ResolutionRequests").Object());
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(Text(requests[0].Get(u"Id")), u"q1");
  EXPECT_EQ(Text(requests[0].Get(u"ResolutionType")), u"ApprovementRequest");
  EXPECT_EQ(Text(requests[1].Get(u"Id")), u"q2");
  EXPECT_EQ(Text(requests[1].Get(u"ResolutionType")), u"SignatureRequest");
  EXPECT_NEAR(requests[1].Get(u"CreationDate").Double(), TokyoMinute(3), 1e-7);
  // The requests property and method likewise share one cached list.
  EXPECT_EQ(document.Call(u"GetResolutionRequests").Object().get(), document.Get(u"ResolutionRequests").Object().get());

  const auto denials = Items(document.Get(u"ResolutionRequestDenials").Object());
  // Two denials are expected: r2, a disapproval by u2, and d1, the denial of q1. Both are by u2,
  // and only d1 names an initial request.
  ASSERT_EQ(denials.size(), 2u);
  EXPECT_EQ(Text(denials[0].Get(u"Author")), u"Surname u2");
  EXPECT_EQ(Text(denials[1].Get(u"Author")), u"Surname u2");
  EXPECT_EQ(Text(denials[1].Get(u"InitialRequestId")), u"q1");
  EXPECT_EQ(EmployeeId(denials[1], u"AuthorEmployee"), u"u2");
}

TEST_F(Resolutions, ARequestShowsItsTargetsAuthorAndActions) {
  const LateBoundObject document = Object(MakeDocument());
  const auto requests = Items(document.Call(u"GetResolutionRequests").Object());
  ASSERT_EQ(requests.size(), 2u);
  const auto resolutions = Items(document.Call(u"GetResolutions").Object());
  ASSERT_EQ(resolutions.size(), 5u);

  // q1 as a request and as an entry of the resolutions: the head department
  // is hidden by TargetDepartment and shown by TargetDepartment2.
  for (const LateBoundObject& q1 : {requests[0], resolutions[0]}) {
    EXPECT_EQ(ChildId(q1, u"TargetDepartment"), u"empty");
    EXPECT_EQ(ChildId(q1, u"TargetDepartment2"), std::u16string(u"00000000-0000-0000-0000-000000000000"));
    // TargetUser and ToEmployee both resolve u2, which the box's users include.
    EXPECT_EQ(ChildId(q1, u"TargetUser"), u"u2");
    EXPECT_EQ(EmployeeId(q1, u"ToEmployee"), u"u2");
    EXPECT_EQ(EmployeeId(q1, u"AuthorEmployee"), u"u1");
  }
  // A department of the box in both forms; no user named.
  EXPECT_EQ(ChildId(requests[1], u"TargetDepartment"), std::u16string(u"50000000-0000-0000-0000-000000000005"));
  EXPECT_EQ(ChildId(requests[1], u"TargetDepartment2"), std::u16string(u"50000000-0000-0000-0000-000000000005"));
  EXPECT_EQ(ChildId(requests[1], u"TargetUser"), u"empty");
  EXPECT_EQ(EmployeeId(requests[1], u"ToEmployee"), u"empty");
  // q2 has no author user id, so AuthorEmployee is VT_EMPTY.
  EXPECT_EQ(EmployeeId(requests[1], u"AuthorEmployee"), u"empty");

  // Every code by its name, one the table lacks as "", repeats kept.
  const LateBoundObject actions = requests[0].Get(u"AvaliableActions").Object();
  std::vector<std::u16string> names;
  // Code 7 has no name and reads as an empty string, while the duplicated 1 stays in place.
  for (const auto& item : {0, 1, 2}) names.push_back(Text(actions.Call(u"GetItem", {item})));
  EXPECT_EQ(actions.Get(u"Count").Long(), 3);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ApproveAction", u"", u"ApproveAction"}));
  // The actions collection is cached, so a second read returns the same object.
  EXPECT_EQ(requests[0].Get(u"AvaliableActions").Object().get(), actions.get());

  ATL::CComQIPtr<IResolutionRequest> typed(requests[0].get());
  ASSERT_TRUE(typed);
  // Called through the typed interface, a null out-pointer is rejected with E_POINTER.
  EXPECT_EQ(typed->get_AvaliableActions(nullptr), E_POINTER);
}

TEST_F(Resolutions, CancelAndDenyPostOnePatchEachUnderANewOperationId) {
  const LateBoundObject document = Object(MakeDocument());
  const auto q1 = Items(document.Call(u"GetResolutionRequests").Object()).at(0);
  const auto denials = Items(document.Call(u"GetResolutionRequestDenials").Object());
  ASSERT_EQ(denials.size(), 2u);  // r2 (a disapproval), d1 (a request denial)

  // Repeating a member posts again: the two Cancel calls produce two patches, with no
  // deduplication.
  ASSERT_TRUE(q1.Call(u"Cancel").ok());
  ASSERT_TRUE(q1.Call(u"Cancel").ok());
  // An empty comment posts a denial without a comment field, as patch 2 checks.
  ASSERT_TRUE(q1.Call(u"Deny", {u""}).ok());
  ASSERT_TRUE(q1.Call(u"Deny", {u"не согласен"}).ok());
  ASSERT_TRUE(denials[0].Call(u"Cancel").ok());
  ASSERT_TRUE(denials[1].Call(u"Cancel").ok());

  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 6u);
  for (const auto& patch : patches) {
    EXPECT_EQ(patch.boxid(), document_fixtures::kOwnBox);
    EXPECT_EQ(patch.messageid(), MessageId(1));
    // Each patch carries exactly one of the three operations.
    EXPECT_EQ(patch.resolutionrequestcancellations_size() + patch.resolutionrequestdenials_size() +
                  patch.resolutionrequestdenialcancellations_size(),
              1);
  }
  // A request's cancellation (field 11), twice, without a comment.
  for (int i : {0, 1}) {
    ASSERT_EQ(patches[i].resolutionrequestcancellations_size(), 1);
    EXPECT_EQ(patches[i].resolutionrequestcancellations(0).parententityid(), "q1");
    EXPECT_FALSE(patches[i].resolutionrequestcancellations(0).has_comment());
  }
  // Its denial (field 12): the comment only when there is one.
  ASSERT_EQ(patches[2].resolutionrequestdenials_size(), 1);
  EXPECT_EQ(patches[2].resolutionrequestdenials(0).parententityid(), "q1");
  EXPECT_FALSE(patches[2].resolutionrequestdenials(0).has_comment());
  ASSERT_EQ(patches[3].resolutionrequestdenials_size(), 1);
  EXPECT_EQ(patches[3].resolutionrequestdenials(0).comment(), "не согласен");
  // A denial cancels itself: a disapproval as a request cancellation (11),
  // a request denial as a denial cancellation (13).
  ASSERT_EQ(patches[4].resolutionrequestcancellations_size(), 1);
  EXPECT_EQ(patches[4].resolutionrequestcancellations(0).parententityid(), "r2");
  ASSERT_EQ(patches[5].resolutionrequestdenialcancellations_size(), 1);
  EXPECT_EQ(patches[5].resolutionrequestdenialcancellations(0).parententityid(), "d1");

  const auto ids = OperationIds();
  // All operation ids are distinct, and each has the 36-character length of a hyphenated UUID.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  for (const auto& id : ids) EXPECT_EQ(id.size(), 36u) << id;

  // A refused patch is a service error under the member's name; the
  // request stays as it was.
  failPosts = true;
  // The handler now answers 500, so the member fails with the service error, attributed to the
  // member's own name.
  const CallResult refused = q1.Call(u"Deny", {u"x"});
  EXPECT_EQ(refused.error(), kServiceError) << refused;
  EXPECT_EQ(refused.source, u"ResolutionRequest.Deny");
  const CallResult denialRefused = denials[1].Call(u"Cancel");
  EXPECT_EQ(denialRefused.error(), kServiceError) << denialRefused;
  EXPECT_EQ(denialRefused.source, u"ResolutionRequestDenial.Cancel");
  EXPECT_EQ(Text(q1.Get(u"Id")), u"q1");
}

TEST_F(Resolutions, TheStatusIsANewObjectOverItsAuthorAndTargets) {
  struct Case {
    std::int32_t type;
    const char16_t* name;
  };
  // Code 4 has a name, -1 maps to the unknown status, and 99 is absent from the table, so it reads
  // as an empty string.
  for (const Case& c : {Case{4, u"SignatureRequested"}, Case{-1, u"UnknownResolutionStatus"}, Case{99, u""}}) {
    SCOPED_TRACE(c.type);
    auto status = std::make_shared<core::zendra::document::ResolutionStatus>();
    status->Type = c.type;
    status->AuthorUserId = "u1";
    status->TargetA = kHead;  // the department
    // Because u9 is not among the box's users, TargetUser and ToEmployee read VT_EMPTY below.
    status->TargetB = "u9";   // a user the box does not have
    const LateBoundObject document = Object(MakeDocument(status));
    const LateBoundObject first = document.Get(u"ResolutionStatus").Object();
    // Unlike the cached lists, each read of ResolutionStatus builds a new object.
    EXPECT_NE(document.Get(u"ResolutionStatus").Object().get(), first.get());
    EXPECT_EQ(Text(first.Get(u"Type")), c.name);
    // The author is an organization user, not a text.
    EXPECT_EQ(ChildId(first, u"Author"), u"u1");
    EXPECT_EQ(EmployeeId(first, u"ByEmployee"), u"u1");
    EXPECT_EQ(ChildId(first, u"TargetUser"), u"empty");
    EXPECT_EQ(EmployeeId(first, u"ToEmployee"), u"empty");
    EXPECT_EQ(ChildId(first, u"TargetDepartment"), u"empty");
    // As with q1, kHead is shown by TargetDepartment2 only.
    EXPECT_EQ(ChildId(first, u"TargetDepartment2"), std::u16string(u"00000000-0000-0000-0000-000000000000"));
  }
  // A document without a status reads VT_EMPTY.
  const CallResult none = Object(MakeDocument()).Get(u"ResolutionStatus");
  ASSERT_TRUE(none.ok()) << none;
  EXPECT_EQ(none.vt(), VT_EMPTY);
}

TEST_F(Resolutions, CountedGettersSendAStatisticOnEveryRead) {
  views_test::RecordedEvents events;
  const LateBoundObject document = Object(MakeDocument());
  const auto resolution = Items(document.Get(u"Resolutions").Object()).at(0);
  const auto request = Items(document.Get(u"ResolutionRequests").Object()).at(0);
  // Drops the events from building the document and its lists, so only the reads below are
  // compared.
  events.Take();
  resolution.Get(u"TargetDepartment");
  resolution.Get(u"TargetDepartment");
  resolution.Get(u"TargetDepartment2");
  resolution.Get(u"TargetUser");
  request.Get(u"TargetDepartment");
  request.Get(u"ToEmployee");
  document.Get(u"ResolutionRequestDenials");
  document.Call(u"GetResolutionRequestDenials");
  // Every read of a counted getter is sent, so the repeated TargetDepartment appears twice.
  // TargetDepartment2, ToEmployee and GetResolutionRequestDenials are not counted. A request's
  // TargetDepartment counts under ResolutionRequest, apart from Resolution.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Resolution.TargetDepartment", "Resolution.TargetDepartment",
                                                     "Resolution.TargetUser", "ResolutionRequest.TargetDepartment",
                                                     "DocumentBase.ResolutionRequestDenials"}));
}

}  // namespace
