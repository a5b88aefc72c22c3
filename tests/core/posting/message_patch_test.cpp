// Message patches: what the attachments write, how the patch-wide power of
// attorney reaches the signable ones, and the posting recorded by the
// loopback service and decoded.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <string>

#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/attachment/signable_attachment.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "posting_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using core::zendra::document::DocumentId;
using core::zendra::posting::MessagePatchToPost;
using core::zendra::posting::PostMessagePatch;
using core::zendra::posting::PostMessagePatchAsync;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using namespace core::zendra::posting::attachment;
using posting_fixtures::kOwnBox;
using posting_fixtures::MakeContext;
using test_support::Reply;
using test_support::TestService;

constexpr char kMessage[] = "mmmmmmmm-0000-0000-0000-000000000001";

// Every DocumentId in this file shares kMessage and differs only by entity id.
DocumentId Doc(const std::string& entity) { return DocumentId(kMessage, entity); }

// ParsePartialFromString accepts bodies with unset required fields. The EXPECT only flags bytes
// that cannot be parsed at all.
events::MessagePatchToPost Decode(const std::string& body) {
  events::MessagePatchToPost message;
  EXPECT_TRUE(message.ParsePartialFromString(body));
  return message;
}

// A signable patch entity, as the signature and receipt kinds are: it writes
// a signature element so the test can see which power of attorney it holds.
class SignedEntity : public PatchAttachment, public SignableAttachment {
 public:
  // Passes false and the attachment's own power of attorney to SignableAttachment. The tests then
  // read it back through GetPowerOfAttorneyToAttach.
  SignedEntity(std::shared_ptr<core::zendra::api::BoxContext> context, DocumentId id,
               std::shared_ptr<PowerOfAttorneyToAttach> own)
      : PatchAttachment(std::move(id)), SignableAttachment(std::move(context), false, std::move(own)) {}
  // Writes one signature per entity, keyed by its entity id, so a test can count the signables
  // that wrote.
  void ToProto(events::MessagePatchToPost* patch) override {
    patch->add_signatures()->set_parententityid(PatchAttachment::GetDocumentId().entityId);
  }
};

// Elements go into per-kind lists, and within each kind they keep the order of Attachments.
TEST(MessagePatch, EachAttachmentWritesItsElementInListOrder) {
  MessagePatchToPost patch(kMessage);
  patch.Attachments.push_back(std::make_shared<RouteAssignmentAttachment>(Doc("e1"), "route", ""));
  patch.Attachments.push_back(std::make_shared<ResolutionAttachment>(Doc("e2"), 2, ""));
  patch.Attachments.push_back(std::make_shared<RouteAssignmentAttachment>(Doc("e3"), "route", "why"));
  patch.Attachments.push_back(std::make_shared<RouteRemovementAttachment>(Doc("e4"), "", ""));
  patch.Attachments.push_back(std::make_shared<SignatureVerificationAttachment>(Doc("e5"), false, ""));
  auto request = std::make_shared<ResolutionRequestAttachment>(Doc("e6"));
  patch.Attachments.push_back(request);
  auto toUser = std::make_shared<ResolutionRequestAttachment>(Doc("e7"));
  toUser->SetTargetDepartmentId("department");
  toUser->SetTargetUserId("user");
  toUser->SetRequestType(1);
  toUser->SetComment("please");
  patch.Attachments.push_back(toUser);
  // Built from *toUser with document e8: it copies target, type and comment, and only the document
  // differs.
  patch.Attachments.push_back(std::make_shared<ResolutionRequestAttachment>(Doc("e8"), *toUser));
  patch.Attachments.push_back(std::make_shared<ResolutionAttachment>(Doc("e9"), 1, "fine"));

  // A patch turned to proto without a context has no box id; posting fills it in.
  const auto message = patch.ToProto();

  EXPECT_EQ(message.messageid(), kMessage);
  EXPECT_FALSE(message.has_boxid());
  ASSERT_EQ(message.resolutionrouteassignments_size(), 2);
  EXPECT_EQ(message.resolutionrouteassignments(0).parententityid(), "e1");
  // A route element writes its comment even when empty.
  EXPECT_TRUE(message.resolutionrouteassignments(0).has_comment());
  EXPECT_EQ(message.resolutionrouteassignments(1).parententityid(), "e3");
  EXPECT_EQ(message.resolutionrouteassignments(1).comment(), "why");
  ASSERT_EQ(message.resolutionrouteremovals_size(), 1);
  EXPECT_TRUE(message.resolutionrouteremovals(0).has_routeid());
  // The type 2 given to e2 is written as Disapprove. Its empty comment is omitted, unlike the
  // route element's.
  ASSERT_EQ(message.resolutions_size(), 2);
  EXPECT_EQ(message.resolutions(0).resolutiontype(), events::Disapprove);
  EXPECT_FALSE(message.resolutions(0).has_comment());
  EXPECT_EQ(message.resolutions(1).comment(), "fine");
  ASSERT_EQ(message.signatureverifications_size(), 1);
  EXPECT_FALSE(message.signatureverifications(0).isvalid());
  EXPECT_TRUE(message.signatureverifications(0).has_resulttext());
  ASSERT_EQ(message.resolutionrequests_size(), 3);
  // Unfilled: unknown type, to the (empty) department.
  EXPECT_EQ(message.resolutionrequests(0).resolutionrequesttype(), events::UnknownResolutionRequestType);
  // Even an empty target department is written, while the user and the comment are not.
  EXPECT_TRUE(message.resolutionrequests(0).has_targetdepartmentid());
  EXPECT_FALSE(message.resolutionrequests(0).has_targetuserid());
  EXPECT_FALSE(message.resolutionrequests(0).has_comment());
  // The last target setter decides; a copy keeps all but the document.
  for (int i : {1, 2}) {
    const auto& r = message.resolutionrequests(i);
    EXPECT_EQ(r.targetuserid(), "user");
    EXPECT_FALSE(r.has_targetdepartmentid());
    EXPECT_EQ(r.resolutionrequesttype(), events::SignatureRequest);
    EXPECT_EQ(r.comment(), "please");
  }
  EXPECT_EQ(message.resolutionrequests(2).parententityid(), "e8");
}

TEST(MessagePatch, ThePatchWidePowerOfAttorneyGoesOnlyToSignablesWithoutTheirOwn) {
  TestService service;
  auto context = MakeContext(service.url());
  auto patchWide = std::make_shared<PowerOfAttorneyToAttach>();
  patchWide->SetUseDefault(true);
  auto own = std::make_shared<PowerOfAttorneyToAttach>();
  own->SetSendingType(2);
  auto emptyOwn = std::make_shared<PowerOfAttorneyToAttach>();
  // own has a sending type set and must survive. emptyOwn has nothing set and should be replaced.
  auto keeps = std::make_shared<SignedEntity>(context, Doc("a"), own);
  auto receives = std::make_shared<SignedEntity>(context, Doc("b"), emptyOwn);

  MessagePatchToPost patch(kMessage);
  patch.Attachments.push_back(keeps);
  patch.Attachments.push_back(std::make_shared<RouteAssignmentAttachment>(Doc("c"), "r", ""));
  patch.Attachments.push_back(receives);
  patch.SetPowerOfAttorneyToAttach(patchWide);
  const auto message = patch.ToProto();

  // The route assignment in between takes no power of attorney and writes no signature, so only 2
  // signatures appear.
  EXPECT_EQ(message.signatures_size(), 2);
  EXPECT_EQ(keeps->GetPowerOfAttorneyToAttach(), own);
  EXPECT_EQ(receives->GetPowerOfAttorneyToAttach(), patchWide);

  // An empty patch-wide one changes nothing.
  auto again = std::make_shared<SignedEntity>(context, Doc("d"), emptyOwn);
  // An empty patch-wide power of attorney leaves emptyOwn in place.
  MessagePatchToPost quiet(kMessage);
  quiet.Attachments.push_back(again);
  quiet.SetPowerOfAttorneyToAttach(std::make_shared<PowerOfAttorneyToAttach>());
  quiet.ToProto();
  EXPECT_EQ(again->GetPowerOfAttorneyToAttach(), emptyOwn);
  // A null pointer never replaces an attachment's own.
  again->SetPowerOfAttorneyToAttach(nullptr);
  // Setting null afterwards is ignored, and the existing one stays.
  EXPECT_EQ(again->GetPowerOfAttorneyToAttach(), emptyOwn);
}

TEST(MessagePatch, PostingSendsTheBoxAndAFreshOperationIdEachTime) {
  TestService service;
  // The same scripted reply answers both posts.
  service.Script("POST", "/V3/PostMessagePatch", Reply::With(200));
  auto context = MakeContext(service.url());
  auto patch = std::make_shared<MessagePatchToPost>(kMessage);
  for (const char* entity : {"e1", "e2", "e3"})
    patch->Attachments.push_back(std::make_shared<RouteAssignmentAttachment>(Doc(entity), "route", "c"));

  EXPECT_TRUE(PostMessagePatch(context, patch));
  // Posting the same patch twice sends two requests.
  EXPECT_TRUE(PostMessagePatch(context, patch));

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Matches a lowercase UUID whose version nibble is 4, captured after operationId=. The captured
  // values must differ between the two posts.
  const std::regex target(R"(/V3/PostMessagePatch\?operationId=([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}))");
  std::smatch first, second;
  ASSERT_TRUE(std::regex_match(requests[0].target, first, target)) << requests[0].target;
  ASSERT_TRUE(std::regex_match(requests[1].target, second, target)) << requests[1].target;
  EXPECT_NE(first[1].str(), second[1].str());
  const auto sent = Decode(requests[0].body);
  // The sent body carries the context's own box, which ToProto alone leaves unset.
  EXPECT_EQ(sent.boxid(), kOwnBox);
  EXPECT_EQ(sent.messageid(), kMessage);
  ASSERT_EQ(sent.resolutionrouteassignments_size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sent.resolutionrouteassignments(i).parententityid(), "e" + std::to_string(i + 1));
    EXPECT_EQ(sent.resolutionrouteassignments(i).routeid(), "route");
  }
}

TEST(MessagePatch, AnEmptyPatchSendsNothingEvenWithAPowerOfAttorney) {
  TestService service;
  auto context = MakeContext(service.url());
  auto patch = std::make_shared<MessagePatchToPost>(kMessage);
  auto useDefault = std::make_shared<PowerOfAttorneyToAttach>();
  useDefault->SetUseDefault(true);
  patch->SetPowerOfAttorneyToAttach(useDefault);
  // A power of attorney alone does not make the patch non-empty.
  EXPECT_TRUE(patch->IsEmpty());
  // Posting an empty patch reports success and sends no request.
  EXPECT_TRUE(PostMessagePatch(context, patch));
  EXPECT_EQ(service.request_count(), 0u);
}

TEST(MessagePatch, TheBackgroundPostCompletesOnceWithTheOutcome) {
  for (const int status : {200, 500}) {
    TestService service;
    test_support::Gate answer;
    // The Gate holds the reply until Open, so the test can see the call return before any answer.
    // The same script covers success and failure.
    service.Script("POST", "/V3/PostMessagePatch", Reply::With(status, "down").Until(answer));
    auto patch = std::make_shared<MessagePatchToPost>(kMessage);
    patch->Attachments.push_back(std::make_shared<RouteRemovementAttachment>(Doc("e1"), "route", ""));
    std::atomic<int> calls{0};
    std::promise<std::pair<bool, std::exception_ptr>> outcome;

    // calls guards set_value, because a second set_value on a std::promise throws.
    PostMessagePatchAsync(MakeContext(service.url()), patch, [&](bool ok, std::exception_ptr error) {
      if (calls++ == 0) outcome.set_value({ok, error});
    });
    auto future = outcome.get_future();
    // The call returned before the service answered.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Only now may the worker get its reply and complete the future.
    answer.Open();
    const auto [ok, error] = future.get();
    // ok follows the status, and for 500 the error carries a WebException with that status.
    EXPECT_EQ(ok, status == 200);
    if (status == 200) {
      EXPECT_FALSE(error);
    } else {
      ASSERT_TRUE(error);
      try {
        std::rethrow_exception(error);
      } catch (const core::utils::exception::WebException& e) {
        EXPECT_EQ(e.status, 500);
      }
    }
    // Once the worker has ended, no late second call can come.
    ASSERT_TRUE(core::utils::WaitForDetached(std::chrono::seconds(30)));
    // Checked only after WaitForDetached returns true, so any late second callback would already
    // have run.
    EXPECT_EQ(calls.load(), 1);
  }
}

}  // namespace
