// Sending a stored draft, as a host script drives it late-bound: the box's
// factory, the task's signer objects, and what reaches the loopback service
// (the prepare request, the draft with its signatures checked over the bytes
// they sign), with the errors a host sees when the draft is not one or a
// patch fails.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "signing_task_fixture.h"

namespace {

using namespace signing_tasks;

// Tests for sending a stored draft through a task made by the box.
class SendDraftTask : public SigningService {
 protected:
  // Makes the send-draft task for message `m`'s id and expects the box to accept it.
  LateBoundObject Task(int m) {
    const CallResult made = box.Call(u"CreateSendDraftTask", {U16(MessageId(m))});
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }

  // SendAsync hands back a pending object. Await waits on it and returns its outcome, failed or
  // not.
  static CallResult SendAsync(const LateBoundObject& task) {
    const CallResult pending = task.Call(u"SendAsync");
    EXPECT_TRUE(pending.ok()) << pending;
    return Await(pending.Object());
  }
};

TEST_F(SendDraftTask, TheInterfacesKeepTheirMemberIds) {
  // Each entry pins a member of an interface to its dispatch id. The same id may appear on
  // different interfaces, such as 0x60020000 for both ToBoxId and Signer.
  ExpectDispids({{&IID_ISendDraftTask, u"Signer", 0x60020000},
                 {&IID_ISendDraftTask, u"ExtendedSigners", 0x60020001},
                 {&IID_ISendDraftTask, u"PowerOfAttorneyToAttach", 0x60020002},
                 {&IID_ISendDraftTask, u"SendAsync", 0x60020003},
                 {&IID_ISendDraftTask, u"AddExtendedSigner", 0x60020004},
                 {&IID_IContentPatchToSend, u"ToBoxId", 0x60020000},
                 {&IID_IContentPatchToSend, u"Signer", 0x60020002},
                 {&IID_IContentPatchToSend, u"ExtendedSigners", 0x60020003},
                 {&IID_IContentPatchToSend, u"DynamicSigners", 0x60020004},
                 {&IID_IContentPatchToSend, u"PowerOfAttorneyToAttach", 0x60020005},
                 {&IID_IContentPatchToSend, u"AddExtendedSigner", 0x60020006},
                 {&IID_IDraftContentPatchToSend, u"AddExtendedSigner", 0x60020006},
                 {&IID_IDelayedDocumentContentPatchToSend, u"ToBoxId", 0x60020000},
                 {&IID_IDraftSignatureToSend, u"ToBoxId", 0x60020000},
                 {&IID_IDraftSignatureToSend, u"PowerOfAttorneyToAttach", 0x60020002}});
}

TEST_F(SendDraftTask, ADraftWithoutContentPatchingIsSentOnceWithItsSignaturesInline) {
  ServeOwn(1, {1, 2}, kNoPatching, true);
  const LateBoundObject task = Task(1);
  // A new task starts with no extended signers.
  EXPECT_EQ(task.Get(u"ExtendedSigners").Object().Get(u"Count").Long(), 0);

  const CallResult result = SendAsync(task);
  ASSERT_TRUE(result.ok()) << result;
  const auto documents = Elements(result.Object());
  ASSERT_EQ(documents.size(), 1u);  // the sent message's
  // The returned document's id must contain EntityId(9).
  EXPECT_NE(documents[0].Get(u"DocumentId").Text().find(U16(EntityId(9))), std::u16string::npos);

  // No prepare request is made for this draft.
  EXPECT_TRUE(Prepares().empty());
  const auto sent = Sent("/SendDraft");
  ASSERT_EQ(sent.size(), 1u);
  // The operation id must be a lower-case version-4 UUID: its third group starts with 4 and its
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(sent[0].target, std::regex("/SendDraft\\?operationId=[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                          "[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << sent[0].target;
  const auto draft = Drafts().at(0);
  EXPECT_EQ(draft.boxid(), document_fixtures::kOwnBox);
  EXPECT_EQ(draft.draftid(), MessageId(1));
  EXPECT_EQ(draft.toboxid(), document_fixtures::kOtherBox);
  ASSERT_EQ(draft.documentsignatures_size(), 2);
  // A set compares the signed entities without regard to order.
  std::set<std::string> signedEntities;
  for (const auto& signature : draft.documentsignatures()) {
    signedEntities.insert(signature.parententityid());
    EXPECT_FALSE(signature.has_patchedcontentid());
    // Without patching, each signature is over the stored entity bytes themselves.
    EXPECT_TRUE(SignedOver(signature.signature(), kEntityBytes));
  }
  EXPECT_EQ(signedEntities, (std::set<std::string>{EntityId(1), EntityId(2)}));
}

// Neither a dropped post nor a success whose reply cannot be read tells
// whether the draft went: sent again, it carries the same operation id,
// though its signatures are new; after an answer the next send takes a new
// one.
TEST_F(SendDraftTask, ADraftSentAgainAfterAnUnknownOutcomeKeepsItsOperationId) {
  ServeOwn(1, {1, 2}, kNoPatching, true);
  const std::string sent = Letter(MessageId(9), {9}).SerializeAsString();
  // The scripted replies are a dropped post, a success cut to half its bytes, and then two whole
  // successes.
  service.Script("POST", "/SendDraft",
                 {Reply::Dropped(), Reply::With(200, sent.substr(0, sent.size() / 2)), Reply::With(200, sent),
                  Reply::With(200, sent)});
  const LateBoundObject task = Task(1);
  // The first two sends fail and the last two succeed, hence i >= 2.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SendAsync(task).ok(), i >= 2) << i;

  const auto posts = Sent("/SendDraft");
  ASSERT_EQ(posts.size(), 4u);
  EXPECT_EQ(posts[1].target, posts[0].target);
  EXPECT_EQ(posts[2].target, posts[0].target);
  // After the third send got an answer, the fourth takes a new operation id.
  EXPECT_NE(posts[3].target, posts[0].target);
  const auto drafts = Drafts();
  // Signatures are made afresh on each send, so the first and third posts differ even though they
  // share an id.
  EXPECT_NE(drafts[0].documentsignatures(0).signature(), drafts[2].documentsignatures(0).signature());
}

TEST_F(SendDraftTask, PatchedContentIsPreparedWithTheTasksSignerAndThePreparedBytesSigned) {
  ServeOwn(1, {1, 2}, kSimple, true);
  ServePrepared();
  const LateBoundObject task = Task(1);
  const LateBoundObject signer = task.Get(u"Signer").Object();
  ASSERT_TRUE(signer.Put(u"Surname", u"Иванов").ok());
  ASSERT_TRUE(signer.Put(u"FirstName", u"Иван").ok());
  // The Signer getter returns the same object each time, so the surname and name put on it reach
  // the prepare request.
  EXPECT_EQ(Identity(task.Get(u"Signer").Object().get()), Identity(signer.get()));

  const CallResult result = SendAsync(task);
  ASSERT_TRUE(result.ok()) << result;

  const auto prepares = Prepares();
  ASSERT_EQ(prepares.size(), 1u);
  // There is one patch per draft entity, two in all.
  ASSERT_EQ(prepares[0].draftdocumentstopatch_size(), 2);
  for (const auto& patch : prepares[0].draftdocumentstopatch()) {
    EXPECT_EQ(patch.toboxid(), document_fixtures::kOtherBox);
    EXPECT_EQ(patch.signer().signerdetails().surname(), "Иванов");
  }
  const auto drafts = Drafts();
  ASSERT_EQ(drafts.size(), 1u);
  // The signatures must be over the prepared bytes, so no entity content needs fetching.
  ExpectSignedAsPrepared(drafts[0].documentsignatures(), 2);
  EXPECT_TRUE(Sent("/V4/GetEntityContent").empty());
}

// The prepared entries must pair with the patches by id: otherwise the send
// fails as a whole and no draft goes out.
TEST_F(SendDraftTask, APreparedReplyThatDoesNotMatchFailsAndSendsNoDraft) {
  ServeOwn(1, {1, 2}, kSimple, true);
  struct Case {
    const char* name;
    std::function<void(PreparedEntries&)> shape;
  };
  // Each case changes the prepared entries before they are served: one fewer, swapped, or an entry
  // left without content.
  const Case cases[] = {
      {"one entry fewer", [](PreparedEntries& entries) { entries.pop_back(); }},
      {"swapped entries", [](PreparedEntries& entries) { std::swap(entries[0], entries[1]); }},
      {"an entry without content", [](PreparedEntries& entries) { entries[1].clear_content(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServePrepared(c.shape);
    // Each case uses a new task, so one case's failure leaves no state behind for the next.
    const CallResult result = SendAsync(Task(1));
    EXPECT_EQ(result.error(), kCommonError) << result;
  }
  // Every case reaches the prepare step once, for three requests, but none gets as far as a draft
  // post.
  EXPECT_EQ(Sent("/PrepareDocumentsToSign").size(), 3u);
  EXPECT_TRUE(Sent("/SendDraft").empty());
}

TEST_F(SendDraftTask, UnderALoginTheDraftFailsWithTheCertificateError) {
  // Connect(false) sets up the session without a certificate, so the send fails with the
  // certificate message and posts nothing.
  Connect(false);
  ServeOwn(1, {1}, kNoPatching, true);
  const CallResult result = SendAsync(Task(1));
  EXPECT_EQ(result.error(), kCommonError) << result;
  EXPECT_NE(result.description.find(u"Для выполнения операции необходимо авторизоваться по сертификату"),
            std::u16string::npos)
      << result;
  EXPECT_TRUE(Sent("/SendDraft").empty());
}

TEST_F(SendDraftTask, OnlyADraftMakesATask) {
  // Message 1 is served with its last flag false, and message 2 is typed Draft but has no
  // entities. Both are refused with the same HRESULT.
  ServeOwn(1, {1}, kNoPatching, false);
  proto::Events::Message empty = Letter(MessageId(2), {});
  empty.set_messagetype(proto::Documents::Draft);
  Serve(empty);
  for (int m : {1, 2}) {
    SCOPED_TRACE(m);
    const CallResult made = box.Call(u"CreateSendDraftTask", {U16(MessageId(m))});
    EXPECT_EQ(made.error(), static_cast<HRESULT>(0x800404C5u)) << made;
    // The error source names the box method that refused.
    EXPECT_EQ(made.source, u"Box.CreateSendDraftTask");
  }
}

// A patch task's "Sign" on a draft document shows a draft signature, or a
// draft content patch when the type supports content patching; an empty box
// text clears the first one's box and leaves the second's.
TEST_F(SendDraftTask, APatchTasksDraftItemsShowTheirRecipient) {
  ServeOwn(1, {1}, kNoPatching, true);
  ServeOwn(2, {2}, kSimple, true);
  struct Case {
    int message;
    const char16_t* itf;
    const char16_t* afterEmpty;
  };
  // A null afterEmpty means ToBoxId keeps the other box after the empty put.
  const Case cases[] = {{1, u"IDraftSignatureToSend", u""},
                        {2, u"IDraftContentPatchToSend", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const LateBoundObject patchTask = box.Call(u"CreatePatchTask").Object();
    // Fetched(m, m) is message m's document. Adding it with "Sign" yields one item whose
    // PatchContent is the object under test.
    const CallResult added = patchTask.Call(u"AddToPatch", {Object(Fetched(c.message, c.message)), u"Sign"});
    ASSERT_TRUE(added.ok()) << added;
    const auto items = Elements(added.Object());
    ASSERT_EQ(items.size(), 1u);
    const LateBoundObject content = items[0].Get(u"PatchContent").Object();
    ATL::CComPtr<ITypeInfo> info;
    // The interface name is read from the object's type info, since a late-bound host cannot tell
    // the two kinds apart any other way.
    ASSERT_EQ(content.get()->GetTypeInfo(0, 0, &info), S_OK);
    ATL::CComBSTR name;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name.m_str), c.itf);
    EXPECT_EQ(content.Get(u"ToBoxId").Text(), U16(document_fixtures::kOtherBox));
    EXPECT_TRUE(content.Get(u"PowerOfAttorneyToAttach").Object());
    ASSERT_TRUE(content.Put(u"ToBoxId", u"").ok());
    // Putting an empty box clears it on a draft signature but leaves a draft content patch's box
    // unchanged.
    EXPECT_EQ(content.Get(u"ToBoxId").Text(), c.afterEmpty ? c.afterEmpty : U16(document_fixtures::kOtherBox));
  }
}

}  // namespace
