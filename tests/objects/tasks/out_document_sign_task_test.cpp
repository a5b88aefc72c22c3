// Signing the box's own delayed documents, as a host script drives it
// late-bound: the outgoing document signing task of a document or a package,
// and the content patch a patch task's "Sign" item shows for a delayed
// document; what reaches the loopback service when they send (the prepare
// request, decoded) and the errors a host sees.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "signing_task_fixture.h"

namespace {

using namespace signing_tasks;

// Adds to SigningService the two ways these tests reach a signing surface: the package's outgoing
// sign task and a patch task's "Sign" content patch. patchTask keeps the patch task made last, so
// a test can Send it after editing the patch.
class OutDocumentSignTask : public SigningService {
 protected:
  // Message 1 with delayed documents 1 and 2 of `version`, prepared as the
  // service would.
  void ServeDelayed(const char* version) {
    // Task() packs documents 1 and 2 of message 1, so both must be served before a task is made.
    ServeOwn(1, {1, 2}, version, false);
    ServePrepared();
  }

  // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
  // returning void. On failure the test goes on with whatever Object() yields and fails later.
  LateBoundObject Task() {
    const CallResult made = Package({Fetched(1, 1), Fetched(1, 2)}).Call(u"CreateOutDocumentSignTask");
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }

  // The content patch of the patch task's "Sign" item for entity `n`.
  LateBoundObject ContentPatch(int n) {
    // Each call makes a new patch task and replaces the stored one, so patchTask.Call("Send")
    // always sends the patch added by the latest ContentPatch.
    const CallResult patchTask = box.Call(u"CreatePatchTask");
    EXPECT_TRUE(patchTask.ok()) << patchTask;
    this->patchTask = patchTask.Object();
    const CallResult added = this->patchTask.Call(u"AddToPatch", {Object(Fetched(1, n)), u"Sign"});
    EXPECT_TRUE(added.ok()) << added;
    const auto items = Elements(added.Object());
    EXPECT_EQ(items.size(), 1u);
    // The empty check keeps a failed size expectation from reading past the end; the caller then
    // gets an empty LateBoundObject.
    return items.empty() ? LateBoundObject() : items[0].Get(u"PatchContent").Object();
  }

  LateBoundObject patchTask;
};

// Pins the dispatch id of each of the seven members. The ids run consecutively from 0x60020000 in
// the listed order, so inserting or reordering a member fails here.
TEST_F(OutDocumentSignTask, TheInterfaceKeepsItsMemberIds) {
  ExpectDispids({{&IID_IOutDocumentSignTask, u"Signer", 0x60020000},
                 {&IID_IOutDocumentSignTask, u"Content", 0x60020001},
                 {&IID_IOutDocumentSignTask, u"PowerOfAttorneyToAttach", 0x60020002},
                 {&IID_IOutDocumentSignTask, u"Send", 0x60020003},
                 {&IID_IOutDocumentSignTask, u"SendAsync", 0x60020004},
                 {&IID_IOutDocumentSignTask, u"AddEncryptCertificate", 0x60020005},
                 {&IID_IOutDocumentSignTask, u"AddExtendedSigner", 0x60020006}});
}

TEST_F(OutDocumentSignTask, TheTasksSignerReachesEveryContentPatch) {
  ServeDelayed(kSimple);
  const LateBoundObject task = Task();
  // A task over several documents has no single content, so Content reads empty both before and
  // after Send.
  EXPECT_EQ(task.Get(u"Content").vt(), VT_EMPTY);
  EXPECT_TRUE(task.Call(u"AddEncryptCertificate", {static_cast<IDispatch*>(nullptr)}).ok());
  // Signer is read anew for each Put, yet the surname reaches the request, so every read hands out
  // the task's one signer.
  ASSERT_TRUE(task.Get(u"Signer").Object().Put(u"Surname", u"Иванов").ok());
  ASSERT_TRUE(task.Get(u"Signer").Object().Put(u"FirstName", u"Иван").ok());

  const CallResult sent = task.Call(u"Send");
  ASSERT_TRUE(sent.ok()) << sent;
  EXPECT_EQ(task.Get(u"Content").vt(), VT_EMPTY);

  // One Send makes one prepare request carrying both delayed documents, and each gets the task's
  // signer.
  const auto prepares = Prepares();
  ASSERT_EQ(prepares.size(), 1u);
  ASSERT_EQ(prepares[0].documentstopatch_size(), 2);
  for (const auto& patch : prepares[0].documentstopatch())
    EXPECT_EQ(patch.signer().signerdetails().surname(), "Иванов");
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  // One patch is posted for the message, holding a signature for each of the two documents as the
  // service prepared them.
  ExpectSignedAsPrepared(patches[0].patch.signatures(), 2);
}

// Each send pushes the task's signers again; the core list must not grow.
TEST_F(OutDocumentSignTask, TwoSendsPostTheSameExtendedSigners) {
  ServeDelayed(kExtended);
  const LateBoundObject task = Task();
  const CallResult added = task.Call(u"AddExtendedSigner");
  ASSERT_TRUE(added.ok()) << added;
  ASSERT_TRUE(added.Object().Put(u"BoxId", U16(document_fixtures::kOwnBox)).ok());

  for (int send = 0; send < 2; ++send) {
    const CallResult pending = task.Call(u"SendAsync");
    ASSERT_TRUE(pending.ok()) << pending;
    // SendAsync returns a pending object at once; its awaited result is a VT_BOOL true rather than
    // an object.
    const CallResult result = Await(pending.Object());
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.vt(), VT_BOOL);
    EXPECT_TRUE(result.Bool());
  }
  const auto prepares = Prepares();
  ASSERT_EQ(prepares.size(), 2u);
  for (const auto& request : prepares) {
    ASSERT_EQ(request.documentstopatch_size(), 2);
    for (const auto& patch : request.documentstopatch()) {
      // With an extended signer set, no plain signer is sent with any document to patch.
      EXPECT_FALSE(patch.has_signer());
      ASSERT_EQ(patch.extendedsigners_size(), 1);
      EXPECT_EQ(patch.extendedsigners(0).boxid(), document_fixtures::kOwnBox);
    }
  }
}

TEST_F(OutDocumentSignTask, AFailedPatchFailsTheSend) {
  ServeDelayed(kSimple);
  failPosts = true;
  const LateBoundObject task = Task();
  const CallResult sent = task.Call(u"Send");
  // Send reports the failure itself, under a source naming the class and the method.
  EXPECT_EQ(sent.error(), kCommonError) << sent;
  EXPECT_EQ(sent.source, u"OutDocumentSignTask.Send");
  // SendAsync still returns its pending object; the failure shows only on the awaited result.
  const CallResult pending = task.Call(u"SendAsync");
  ASSERT_TRUE(pending.ok()) << pending;
  EXPECT_EQ(Await(pending.Object()).error(), kCommonError);
}

TEST_F(OutDocumentSignTask, DocumentsThatNeedNoSignatureMakeNoTask) {
  ServeOwn(1, {1}, kSimple, false);
  {
    // messages is fixture state shared with the service, so it is changed only while holding the
    // fixture's lock.
    std::lock_guard guard(lock);
    messages[MessageId(1)].mutable_entities(0)->mutable_documentinfo()->set_sendersignaturestatus(
        proto::Documents::SenderSignatureCheckedAndValid);
  }
  const auto document = Fetched(1, 1);
  struct Case {
    LateBoundObject object;
    const char16_t* source;
  };
  // A package holding that document and an empty package are both refused by the package method;
  // the document itself is refused under its own source name.
  const Case cases[] = {{Package({document}), u"DocumentPackage.CreateOutDocumentSignTask"},
                        {Package({}), u"DocumentPackage.CreateOutDocumentSignTask"},
                        {Object(document), u"DocumentBase.CreateOutDocumentSignTask"}};
  for (const auto& c : cases) {
    const CallResult made = c.object.Call(u"CreateOutDocumentSignTask");
    EXPECT_EQ(made.error(), static_cast<HRESULT>(0x80040653u)) << made;
    EXPECT_EQ(made.source, c.source);
  }
  // Each refusal comes before any request, so no prepare request was sent.
  EXPECT_TRUE(Sent("/PrepareDocumentsToSign").empty());
}

// Where the delayed document goes decides whether the service prepares it
// as it is or with new content.
TEST_F(OutDocumentSignTask, TheContentPatchsBoxDecidesHowTheDocumentIsPrepared) {
  ServeOwn(1, {1}, kSimple, false);
  ServePrepared();
  struct Case {
    const char* name;
    std::string toBoxId;
    std::string reads;
    bool newContent;
  };
  const Case cases[] = {
      {"its own recipient", document_fixtures::kOtherBox, document_fixtures::kOtherBox, false},
      {"another box", kThirdBox, kThirdBox, true},
      {"an empty text", "", document_fixtures::kOtherBox, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LateBoundObject patch = ContentPatch(1);
    ASSERT_TRUE(patch.Put(u"ToBoxId", U16(c.toBoxId)).ok());
    // An empty text is not stored: ToBoxId still reads the document's recipient, and the document
    // is prepared as it is.
    EXPECT_EQ(patch.Get(u"ToBoxId").Text(), U16(c.reads));
    ASSERT_TRUE(patchTask.Call(u"Send").ok());
    // Earlier cases sent prepare requests too, so only the last one belongs to this case.
    const auto request = Prepares().back();
    // Only a box other than the recipient makes new content: one content to patch, no document,
    // the new box, the title's version and empty unsigned content.
    if (c.newContent) {
      ASSERT_EQ(request.contentstopatch_size(), 1);
      EXPECT_EQ(request.documentstopatch_size(), 0);
      EXPECT_EQ(request.contentstopatch(0).toboxid(), c.toBoxId);
      EXPECT_EQ(request.contentstopatch(0).version(), kSimple);
      EXPECT_TRUE(request.contentstopatch(0).has_unsignedcontent());
      EXPECT_TRUE(request.contentstopatch(0).unsignedcontent().content().empty());
    } else {
      EXPECT_EQ(request.contentstopatch_size(), 0);
      ASSERT_EQ(request.documentstopatch_size(), 1);
      EXPECT_EQ(request.documentstopatch(0).documentid().entityid(), EntityId(1));
    }
  }
}

TEST_F(OutDocumentSignTask, AContentPatchShowsOnlyTheSignersItsTitleTakes) {
  ServeOwn(1, {1}, kSimple, false);
  const LateBoundObject patch = ContentPatch(1);
  // For the simple title only the plain signer is an object; ExtendedSigners and DynamicSigners
  // read empty.
  EXPECT_EQ(patch.Get(u"Signer").vt(), VT_DISPATCH);
  EXPECT_EQ(patch.Get(u"ExtendedSigners").vt(), VT_EMPTY);
  EXPECT_EQ(patch.Get(u"DynamicSigners").vt(), VT_EMPTY);
  EXPECT_TRUE(patch.Get(u"PowerOfAttorneyToAttach").Object());
  // AddExtendedSigner returns S_OK but hands back no object.
  const CallResult added = patch.Call(u"AddExtendedSigner");
  EXPECT_EQ(added.hr, S_OK) << added;
  EXPECT_FALSE(added.Object());
}

// A title with a signers schema shows its signers form; what the host fills
// there is what the service prepares the document with.
TEST_F(OutDocumentSignTask, ATitleWithASignersSchemaIsPreparedWithItsFilledForm) {
  // Serves a signers schema whose Signers element has one string attribute, Position. The content
  // patch's DynamicSigners form takes its shape from this schema, so a Put of Position on its
  // Signers element succeeds.
  service.Script("GET", "/xsd/signers.xsd",
                 Reply::With(200,
                             "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"Signers\">"
                             "<xs:complexType><xs:attribute name=\"Position\" type=\"xs:string\"/></xs:complexType>"
                             "</xs:element></xs:schema>"));
  ServeOwn(1, {1}, kDynamic, false);
  ServePrepared();
  // This test only checks that the task is made; the signing goes through the patch task.
  const CallResult made = Package({Fetched(1, 1)}).Call(u"CreateOutDocumentSignTask");
  EXPECT_TRUE(made.ok()) << made;

  const LateBoundObject patch = ContentPatch(1);
  const LateBoundObject form = patch.Get(u"DynamicSigners").Object();
  ASSERT_TRUE(form);
  ASSERT_TRUE(form.Get(u"Signers").Object().Put(u"Position", u"Директор").ok());
  ASSERT_TRUE(patchTask.Call(u"Send").ok());
  const auto request = Prepares().back();
  ASSERT_EQ(request.documentstopatch_size(), 1);
  // The filled form is sent as serialized XML with a declaration, and no plain signer goes with
  // it.
  EXPECT_EQ(request.documentstopatch(0).dynamicsigners(),
            "<?xml version=\"1.0\"?>\n<Signers Position=\"Директор\" />\n");
  EXPECT_FALSE(request.documentstopatch(0).has_signer());
}

}  // namespace
