// The recipient's title of an inbound document whose workflow asks for one,
// as a host script drives it, late-bound: "Sign" in the patch task gives an
// IRecipientTitleToSend, the host loads the title and chooses NeedReceipt,
// and what the task posts follows the workflow's title receipt behaviour
// (decoded from the wire). Also the reply task's view of the same title, a
// title whose type has a form, one with nothing to sign, and a dropped post.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/api/get_documents.h"
#include "core/domain/document/document_id.h"
#include "objects/session/box.h"
#include "patch_task_fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using namespace patch_tasks;
using ztest::CallResult;
using ztest::LateBoundObject;

// The error code the reply task's Send must return when the workflow gives no title receipt
// behaviour.
constexpr HRESULT kUnsupportedParameter = static_cast<HRESULT>(0x80040496u);
constexpr char16_t kLoaded[] = u"PHRpdGxlLz4=";  // "<title/>"
// Served at the buyer title's schema address when withForm is set: one Buyer element with one
// string child, Accepted, which the form test fills through Content.
constexpr char kSchema[] =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"Buyer\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Accepted\" type=\"xs:string\"/>"
    "</xs:sequence></xs:complexType></xs:element></xs:schema>";

// The recipient answers workflow 10 + n with a title, and its title receipt
// behaviour there is n (0: not given).
int Workflow(int behaviour) { return 10 + behaviour; }

// Reads Count once, then GetItem for each index from 0 to Count minus 1; an empty collection gives
// an empty vector.
std::vector<LateBoundObject> Elements(const LateBoundObject& collection) {
  std::vector<LateBoundObject> elements;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) elements.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object());
  return elements;
}

bool Contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

class RecipientTitles : public PatchService {
 protected:
  RecipientTitles() {
    // The UTD's buyer title has a schema address; what is served there
    // decides whether the title has a form.
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    // The catalogue holds one UTD type whose buyer title, titles(1), points its schema address
    // back to this service.
    auto* type = catalogue.add_documenttypes();
    *type = document_fixtures::UtdType(2);
    type->mutable_functions(0)->mutable_versions(0)->mutable_titles(1)->set_userdataxsdurl(service.url() +
                                                                                           "/xsd/buyer.xsd");
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Script("GET", "/GetMyEmployee", Reply::With(200, EmployeeReply("Бухгалтер")));
    service.Handle("GET", "/xsd/buyer.xsd",
                   [this](const Received&, std::size_t) { return Reply::With(200, withForm ? kSchema : ""); });
    service.Handle("GET", "/GetWorkflowsSettings", [](const Received&, std::size_t) {
      proto::Workflows::DocumentWorkflowSettingsList list;
      // Workflows 10 to 13; behaviour 0 leaves the title receipt behaviour unset.
      for (int behaviour = 0; behaviour <= 3; ++behaviour) {
        auto* workflow = list.add_workflowsettings();
        workflow->set_workflowid(Workflow(behaviour));
        auto* recipient = workflow->add_participants();
        recipient->set_participanttype(proto::Workflows::Recipient);
        recipient->set_responsebehavior(proto::Workflows::ResponseBehavior_1);
        if (behaviour != 0)
          recipient->set_titlereceiptbehavior(static_cast<proto::Workflows::TitleReceiptBehavior>(behaviour));
      }
      return Reply::With(200, list.SerializeAsString());
    });
    service.Handle("POST", "/V3/PostMessagePatch",
                   [this](const Received&, std::size_t) { return dropPosts ? Reply::Dropped() : Reply::With(200); });
    // Test documents under a login: the titles carry the test mark.
    SignIn(false, "");
    NewTask();
  }

  void NewTask() {
    // Replaces the task; the test with several cases calls this once per case, so each case sends
    // through a fresh task.
    const CallResult made = LateBoundObject(CBox::Wrap(context).p).Call(u"CreatePatchTask");
    ASSERT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // Message `n` with one inbound test UTD, entity `n`, awaiting the box's
  // answer under `workflow`.
  LateBoundObject Served(int n, int workflow) {
    auto letter = Letter(MessageId(n), {n});
    // These statuses leave the document awaiting the recipient's signature under the given
    // workflow, and it is marked as a test document.
    auto& record = *letter.mutable_entities(0)->mutable_documentinfo();
    record.set_revocationstatus(proto::Documents::RevocationStatusNone);
    record.set_sendersignaturestatus(proto::Documents::SenderSignatureCheckedAndValid);
    record.set_recipientresponsestatus(proto::Documents::WaitingForRecipientSignature);
    record.set_workflowid(workflow);
    record.set_istest(true);
    Serve(letter);
    // The document is read back through GetDocuments by message and entity id and wrapped for
    // late-bound calls.
    auto document = core::zendra::api::GetDocuments(context).GetByDocumentId(
        core::zendra::document::DocumentId(MessageId(n), EntityId(n)), false, false);
    EXPECT_TRUE(document);
    return Object(document);
  }

  // The title "Sign" makes for `document` in the task.
  LateBoundObject Title(const LateBoundObject& document) {
    // AddToPatch with "Sign" must yield exactly one item, whose PatchContent is the title; on any
    // failure an empty object is returned.
    const CallResult added = task.Call(u"AddToPatch", {document, u"Sign"});
    EXPECT_TRUE(added.ok()) << added;
    if (!added.ok()) return {};
    const auto items = Elements(added.Object());
    EXPECT_EQ(items.size(), 1u);
    if (items.size() != 1) return {};
    return items[0].Get(u"PatchContent").Object();
  }

  // The error texts of the task's results, in message order.
  std::vector<std::u16string> Send() {
    // One text per result; an empty text means that result succeeded.
    const CallResult sent = task.Call(u"Send");
    EXPECT_TRUE(sent.ok()) << sent;
    std::vector<std::u16string> errors;
    for (const auto& result : Elements(sent.Object())) errors.push_back(result.Get(u"Error").Text());
    return errors;
  }

  std::atomic<bool> withForm{false};
  std::atomic<bool> dropPosts{false};
  LateBoundObject task;
};

TEST_F(RecipientTitles, ThePostedNeedReceiptFollowsTheWorkflowsTitleReceiptBehaviour) {
  struct Case {
    int behaviour;
    bool wish;      // what the host sets
    bool expected;  // what is posted
  };
  // Behaviour 1 posts false even when true is wished, behaviour 2 posts the wish, and behaviour 3
  // posts true even when false is wished.
  const Case cases[] = {{1, true, false}, {2, true, true}, {2, false, false}, {3, false, true}};
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "behaviour " << c.behaviour << ", wish " << c.wish);
    NewTask();
    const LateBoundObject title = Title(Served(n, Workflow(c.behaviour)));
    EXPECT_EQ(title.Get(u"Content").vt(), VT_EMPTY) << "a title without a form has no content object";
    // NeedReceipt starts false before the host sets it.
    EXPECT_FALSE(title.Get(u"NeedReceipt").Bool());
    ASSERT_TRUE(title.Put(u"NeedReceipt", c.wish).ok());
    EXPECT_EQ(title.Get(u"NeedReceipt").Bool(), c.wish);
    ASSERT_TRUE(title.Call(u"LoadContentFromBase64", {kLoaded}).ok());

    EXPECT_EQ(Send(), std::vector<std::u16string>{u""});
    const auto patches = Patches();
    // Patches accumulate over the cases, so the case with message n adds the n-th patch, the last
    // one.
    ASSERT_EQ(patches.size(), static_cast<std::size_t>(n));
    const auto& patch = patches.back().patch;
    EXPECT_EQ(patch.messageid(), MessageId(n));
    ASSERT_EQ(patch.recipienttitles_size(), 1);
    EXPECT_EQ(patch.signatures_size(), 0);
    const auto& posted = patch.recipienttitles(0);
    EXPECT_EQ(posted.parententityid(), EntityId(n));
    // NeedReceipt is always sent explicitly, even when false.
    EXPECT_TRUE(posted.has_needreceipt());
    EXPECT_EQ(posted.needreceipt(), c.expected);
    EXPECT_EQ(posted.signedcontent().content(), "<title/>");
    EXPECT_TRUE(posted.signedcontent().signwithtestsignature());
    ++n;
  }
}

TEST_F(RecipientTitles, AWorkflowWithoutATitleReceiptBehaviourFailsThePatchAndPostsNothing) {
  const LateBoundObject title = Title(Served(1, Workflow(0)));
  ASSERT_TRUE(title.Call(u"LoadContentFromBase64", {kLoaded}).ok());
  const auto errors = Send();
  ASSERT_EQ(errors.size(), 1u);
  // The error must name the workflow parameter and its value 0, and nothing may be posted.
  EXPECT_TRUE(Contains(errors[0], u"Недопустимое значение параметра")) << views_test::Utf8(errors[0]);
  EXPECT_TRUE(Contains(errors[0], u"WORKFLOW TitleReceiptBehavior: 0")) << views_test::Utf8(errors[0]);
  EXPECT_TRUE(Patches().empty());
}

TEST_F(RecipientTitles, ATitleWithNeitherFormNorLoadedContentIsNotPosted) {
  // No schema is served (withForm stays false) and no content is loaded, so sending must fail
  // before any post.
  Title(Served(1, Workflow(3)));
  const auto errors = Send();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Contains(errors[0], u"Контент не может быть пустым")) << views_test::Utf8(errors[0]);
  EXPECT_TRUE(Patches().empty());
}

TEST_F(RecipientTitles, ATitleWhoseTypeHasAFormIsFilledThroughItsContentAndSent) {
  withForm = true;
  service.Script("POST", "/GenerateTitleXml", Reply::With(200, "<generated/>"));
  const LateBoundObject title = Title(Served(1, Workflow(3)));
  const LateBoundObject content = title.Get(u"Content").Object();
  ASSERT_TRUE(content);
  // The form's field is set through the Buyer element of Content.
  ASSERT_TRUE(content.Get(u"Buyer").Object().Put(u"accepted", u"yes").ok());

  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});
  std::string userData;
  // Keeps the body of the last request to the title generator, which must be the XML built from
  // the form.
  for (const auto& request : service.requests())
    if (request.target.rfind("/GenerateTitleXml", 0) == 0) userData = request.body;
  EXPECT_EQ(userData, "<?xml version=\"1.0\"?>\n<Buyer>\n\t<Accepted>yes</Accepted>\n</Buyer>\n");
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.recipienttitles_size(), 1);
  // The posted title carries what the generator returned, not the form's XML.
  EXPECT_EQ(patches[0].patch.recipienttitles(0).signedcontent().content(), "<generated/>");
}

TEST_F(RecipientTitles, APostDroppedAfterItsBodyWasReadIsThePatchsErrorAndIsNotRepeated) {
  dropPosts = true;
  const LateBoundObject title = Title(Served(1, Workflow(3)));
  ASSERT_TRUE(title.Call(u"LoadContentFromBase64", {kLoaded}).ok());
  const auto errors = Send();
  ASSERT_EQ(errors.size(), 1u);
  // The dropped post must show as an error, and exactly one post may be attempted.
  EXPECT_NE(errors[0], u"");
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u);
}

TEST_F(RecipientTitles, TheReplyTaskShowsTheTitleAsAReplyAndReportsAFailedSendAsItsError) {
  const LateBoundObject document = Served(1, Workflow(0));
  const CallResult single = document.Call(u"CreateReplySendTask");
  // The single-reply task must fail for this document.
  EXPECT_FALSE(single.ok()) << "a title has no content object of its own";

  // The reply task's one content item must expose its Reply as an IRecipientTitleToSend.
  const CallResult made = document.Call(u"CreateReplySendTask2", {u"AcceptDocument"});
  ASSERT_TRUE(made.ok()) << made;
  const LateBoundObject replyTask = made.Object();
  const auto items = Elements(replyTask.Get(u"ContentItems").Object());
  ASSERT_EQ(items.size(), 1u);
  const LateBoundObject reply = items[0].Get(u"Reply").Object();
  ATL::CComQIPtr<IRecipientTitleToSend> typed(reply.get());
  EXPECT_TRUE(typed);
  ASSERT_TRUE(reply.Put(u"NeedReceipt", true).ok());
  ASSERT_TRUE(reply.Call(u"LoadContentFromBase64", {kLoaded}).ok());

  const CallResult sent = replyTask.Call(u"Send");
  // Unlike the patch task, the reply task reports the missing title receipt behaviour as the Send
  // call's own error, with the workflow parameter in its description.
  EXPECT_EQ(sent.error(), kUnsupportedParameter) << sent;
  EXPECT_TRUE(Contains(sent.description, u"WORKFLOW TitleReceiptBehavior: 0")) << sent;
  EXPECT_TRUE(Patches().empty());
}

TEST_F(RecipientTitles, TheMembersKeepTheirIds) {
  // These members of IRecipientTitleToSend must keep exactly these dispatch ids.
  ExpectDispids({{&IID_IRecipientTitleToSend, u"Content", 0x60020000},
                 {&IID_IRecipientTitleToSend, u"LoadContentFromBase64", 0x60020002},
                 {&IID_IRecipientTitleToSend, u"NeedReceipt", 0x60030000},
                 {&IID_IRecipientTitleToSend, u"PowerOfAttorneyToAttach", 0x60030002}});
}

}  // namespace
