// Invitations to another organization: the request as it goes out, the
// acquisition's polling through the context's clock, and the asynchronous
// form's single completion.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "core/api/box_context.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/friendship_request_attachment.h"
#include "core/posting/counteragent_acquisition.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "posting_fixtures.h"
#include "support/jump_clock.h"
#include "support/platform_home.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"

namespace {

using core::utils::exception::Exception;
using core::zendra::id::BoxId;
using core::zendra::posting::AcquireCounteragent;
using core::zendra::posting::AcquireCounteragentAsync;
using core::zendra::posting::attachment::FriendshipRequestAttachment;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;

constexpr char kOrg[] = "e0000000-0000-0000-0000-000000000001";
constexpr char kEmpty[] = "00000000-0000-0000-0000-000000000000";

class InvitationTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order before this body runs, so the context already
  // exists here. It is built from service.url(), which is why service is declared ahead of
  // context. Setting the JumpClock lets the polling waits move this clock instead of real time.
  InvitationTest() { context->SetClock(time); }

  // Scripts one GetBox reply: a box with id boxId in organization kOrg with INN 7712345678. The
  // organization is marked as a test organization when `test` is true, and the IsTest checks below
  // read that flag back.
  void ServeBox(bool test) {
    proto::Box box;
    *box.mutable_organization() = fixtures::OrganizationWithBox(kOrg, "2BM-1", nullptr);
    box.mutable_organization()->set_inn("7712345678");
    box.mutable_organization()->set_istest(test);
    box.set_boxid(boxId);
    box.set_extratext2("");
    box.set_extratext6("");
    service.Script("GET", "/GetBox", Reply::With(200, box.SerializeAsString()));
  }

  // The service takes the invitation as task-1 and answers the polls with
  // `polls`.
  void Accept(std::vector<Reply> polls) {
    proto::AsyncMethodResult task;
    task.set_taskid("task-1");
    service.Script("POST", "/V2/AcquireCounteragent", Reply::With(200, task.SerializeAsString()));
    service.Script("GET", "/AcquireCounteragentResult", std::move(polls));
  }

  // Done answers a poll with the finished result naming kOrg, so a returned id equal to kOrg shows
  // that the service's answer reached the caller.
  static Reply Done() {
    proto::AcquireCounteragentResult result;
    result.set_extratext1(kOrg);
    return Reply::With(200, result.SerializeAsString());
  }
  // A 202 with Retry-After tells the polling how many seconds to wait on the context's clock
  // before asking again.
  static Reply Later(const char* seconds) { return Reply::With(202).Header("Retry-After", seconds); }

  proto::AcquireCounteragentRequest Posted() const {
    proto::AcquireCounteragentRequest posted;
    EXPECT_TRUE(posted.ParseFromString(service.requests().at(service.sent("/GetBox")).body));
    return posted;
  }

  // The process keeps every box it fetched, test or not, under its id.
  const std::string boxId = api_test::NewId();
  TestService service;
  test_support::JumpClock time;
  std::shared_ptr<core::zendra::api::BoxContext> context = posting_fixtures::MakeContext(service.url());
};

TEST_F(InvitationTest, TheRequestNamesTheOrganizationOrElseTheInn) {
  ServeBox(false);
  FriendshipRequestAttachment byInn(context);
  byInn.SetInn("7700000009");
  byInn.SetMessage("Давайте работать");
  // A file name and a signature request without any content still produce no invitation document
  // in the request.
  byInn.SetFileName("ignored.pdf");
  byInn.SetSignatureRequested(true);
  auto request = byInn.ToProto();
  EXPECT_FALSE(request.has_orgid());
  EXPECT_EQ(request.inn(), "7700000009");
  EXPECT_EQ(request.messagetocounteragent(), "Давайте работать");
  EXPECT_FALSE(request.has_invitationdocument());

  FriendshipRequestAttachment byBox(context);
  // Naming the box fetches it through the scripted GetBox and takes the INN and the test flag from
  // its organization.
  byBox.SetCounteragentBoxId(BoxId(boxId));
  EXPECT_EQ(byBox.GetInn(), "7712345678");
  EXPECT_FALSE(byBox.IsTest());
  // Setting the INN the box already has keeps the box. The request then names the organization by
  // id and leaves the INN out, and the message field is present though nothing was set.
  byBox.SetInn("7712345678");
  request = byBox.ToProto();
  EXPECT_EQ(request.orgid(), kOrg);
  EXPECT_FALSE(request.has_inn());
  EXPECT_TRUE(request.has_messagetocounteragent());

  // A different INN drops the chosen box, so the request falls back to naming the INN.
  byBox.SetInn("7700000009");
  EXPECT_EQ(byBox.counteragentBoxId.Text(), kEmpty);
  request = byBox.ToProto();
  EXPECT_FALSE(request.has_orgid());
  EXPECT_EQ(request.inn(), "7700000009");
}

TEST_F(InvitationTest, ATestBoxAllowsTheTestSignatureAndNoBoxIsNotFound) {
  ServeBox(true);
  FriendshipRequestAttachment invitation(context);
  invitation.SetCounteragentBoxId(BoxId(boxId));
  EXPECT_TRUE(invitation.IsTest());

  try {
    // The empty box id is looked up and not found. The error code names the missing organization,
    // and the message quotes the box id it tried.
    invitation.SetCounteragentBoxId(BoxId(""));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND");
    EXPECT_NE(e.message.find(u"\nBOXID: \"00000000-0000-0000-0000-000000000000\""), std::u16string::npos);
  }
  // The failed lookup leaves the organization taken from the earlier box in place.
  EXPECT_EQ(invitation.counteragentOrgId.Text(), kOrg);
}

// The test signature that a test box allowed goes with that box: after
// another INN, a login session's document is refused instead of test-marked.
TEST_F(InvitationTest, AnotherInnTakesBackTheTestSignatureOfTheBox) {
  ServeBox(true);
  Accept({Done()});
  FriendshipRequestAttachment invitation(context);
  invitation.SetContent(posting_fixtures::Bytes(10));
  invitation.SetCounteragentBoxId(BoxId(boxId));
  invitation.SetInn("7712345678");
  // With the test box chosen and content set, acquisition posts a document marked for the test
  // signature, polls once and returns kOrg.
  EXPECT_EQ(AcquireCounteragent(context, invitation, nullptr).Text(), kOrg);
  EXPECT_TRUE(Posted().invitationdocument().signedcontent().signwithtestsignature());

  invitation.SetInn("7700000009");
  // Counts the posts so far, because the refused call below must add none.
  const std::size_t posts = service.sent("/V2/AcquireCounteragent");
  try {
    AcquireCounteragent(context, invitation, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_CERT_EMPTY");
  }
  EXPECT_EQ(service.sent("/V2/AcquireCounteragent"), posts);
}

TEST_F(InvitationTest, AnInvitationIsPolledUntilTheServiceNamesTheOrganization) {
  // Worked timing: the two 202 replies ask for 3 and 5 seconds, so the JumpClock reads 3 + 5 = 8
  // seconds when the third poll gets the result. The service sees the post plus three polls, four
  // requests in all.
  Accept({Later("3"), Later("5"), Done()});
  FriendshipRequestAttachment invitation(context);
  invitation.SetInn("7712345678");
  invitation.SetMessage("hi");

  EXPECT_EQ(AcquireCounteragent(context, invitation, nullptr).Text(), kOrg);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(time.now().time_since_epoch()).count(), 8);
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 4u);
  // The post carries the context's own organization as myOrgId. Each poll names the task id taken
  // from the post's reply.
  EXPECT_EQ(sent[0].target, std::string("/V2/AcquireCounteragent?myOrgId=") + "aaaaaaaa-0000-0000-0000-555555555555");
  EXPECT_EQ(Posted().inn(), "7712345678");
  EXPECT_EQ(Posted().messagetocounteragent(), "hi");
  EXPECT_EQ(sent[3].target, "/AcquireCounteragentResult?taskId=task-1");
}

TEST_F(InvitationTest, PollingThatNeverEndsGivesUp) {
  // Every poll is told to retry in 30 seconds. The call gives up with the common error code, and
  // the clock shows that the simulated waits stay within 11 minutes.
  Accept({Later("30")});
  FriendshipRequestAttachment invitation(context);
  invitation.SetInn("7712345678");
  try {
    AcquireCounteragent(context, invitation, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR");
  }
  EXPECT_LE(time.now().time_since_epoch(), std::chrono::minutes(11));
}

// A login session may not sign: a document to a real box never leaves.
TEST_F(InvitationTest, ALoginSessionsDocumentToARealBoxFailsBeforeAnythingIsSent) {
  ztest::TemporaryPlatformHome directory;
  // The file gets a non-ASCII name and four bytes. Constructing the invitation from it takes both,
  // so the invitation carries a document that needs a signature the login session cannot give.
  const auto path = directory.path() / "приглашение.pdf";
  std::ofstream(path, std::ios::binary) << "%PDF";
  FriendshipRequestAttachment invitation(context, core::utils::fs::File(path.u16string()));
  EXPECT_EQ(invitation.GetFileName(), "приглашение.pdf");
  EXPECT_EQ(invitation.GetContent().size(), 4u);
  invitation.SetInn("7712345678");
  try {
    AcquireCounteragent(context, invitation, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_CERT_EMPTY");
  }
  // Not even the box or the post reaches the service.
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(InvitationTest, TheAsynchronousInvitationCompletesOnceWithTheIdOrTheFailure) {
  // One 1-second retry and then the result. Only the first, content-free call below reaches the
  // service.
  Accept({Later("1"), Done()});
  struct Outcome {
    std::promise<void> done;
    std::atomic<int> calls{0};
    std::string text;
    std::exception_ptr error;
  };
  // Each callback built here shares one Outcome. Every invocation counts in calls, but only the
  // first sets the promise, so a second call cannot throw from set_value and shows up only in the
  // calls checks at the end.
  auto completion = [](std::shared_ptr<Outcome> outcome) {
    return [outcome](std::string text, std::exception_ptr error) {
      outcome->text = std::move(text);
      outcome->error = error;
      if (++outcome->calls == 1) outcome->done.set_value();
    };
  };
  FriendshipRequestAttachment invitation(context);
  invitation.SetInn("7712345678");
  auto sent = std::make_shared<Outcome>();
  AcquireCounteragentAsync(context, invitation, nullptr, completion(sent));
  // Adding content after the first call returned leaves that call's result unchanged: it still
  // succeeds. The second call, which carries content, is refused for lack of a certificate.
  invitation.SetContent(posting_fixtures::Bytes(10));
  auto refused = std::make_shared<Outcome>();
  AcquireCounteragentAsync(context, invitation, nullptr, completion(refused));
  // Both completions must arrive within 30 seconds of real time.
  for (const auto& outcome : {sent, refused})
    ASSERT_EQ(outcome->done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  EXPECT_EQ(sent->text, kOrg);
  EXPECT_FALSE(sent->error);
  // A failure arrives twice over: as the error code in the text and as the exception itself.
  EXPECT_EQ(refused->text, "E_ZENDRA_CLIENT_CERT_EMPTY");
  ASSERT_TRUE(refused->error);
  EXPECT_THROW(std::rethrow_exception(refused->error), Exception);
  // No late second call: none can come once the workers have ended.
  ASSERT_TRUE(core::utils::WaitForDetached(std::chrono::seconds(30)));
  EXPECT_EQ(sent->calls, 1);
  EXPECT_EQ(refused->calls, 1);
}

}  // namespace
