// The second package send task as a host script drives it, late-bound from a
// box over the loopback service: the draft controls and the lock mode by
// name, documents named by their type triple from a file, from Base64 or from
// the type's schema, their TypeInfo and SaveUserData, and failed posts that
// are reported once and never repeated.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "crypto/cms.h"
#include "package_task_fixture.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using namespace package_task_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// Error codes compared with CallResult::error(): an unknown type triple, a LockMode name that is
// not accepted, and a document with no representation.
constexpr HRESULT kUnsupportedType = static_cast<HRESULT>(0x8004048Eu);
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);
constexpr HRESULT kEmptyRepresentation = static_cast<HRESULT>(0x80040493u);

// "Custom" is described by a schema, "Plain" is not.
class PackageSendTask2Test : public PackageTaskTest {
 protected:
  // The base gets both type names. The catalogue and the schema are scripted here, after the base
  // has made the service whose URL the catalogue needs.
  PackageSendTask2Test() : PackageTaskTest({"Custom", "Plain"}) {
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
    // This is the schema Catalogue points "Custom" at: a single string element, Doc.
    service.Script("GET", "/xsd/custom.xsd",
                   Reply::With(200, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                    "<xs:element name=\"Doc\" type=\"xs:string\"/></xs:schema>"));
  }

  // Builds two one-type catalogues and copies the second's only type into the first. The served V2
  // response then lists "Custom" with a schema URL and "Plain" without one.
  std::string Catalogue() const {
    namespace types = Zendra::Api::Proto::Documents::Types;
    types::GetDocumentTypesResponseV2 both;
    both.ParseFromString(package_fixtures::Catalogue({}, {"Custom"}, service.url() + "/xsd/custom.xsd"));
    types::GetDocumentTypesResponseV2 plain;
    plain.ParseFromString(package_fixtures::Catalogue({}, {"Plain"}));
    *both.add_documenttypes() = plain.documenttypes(0);
    return both.SerializeAsString();
  }

  LateBoundObject NewTask() { return PackageTaskTest::NewTask(u"CreatePackageSendTask2"); }
};

TEST_F(PackageSendTask2Test, TheDraftControlsAndTheLockModeByNameReachTheMessage) {
  const LateBoundObject task = NewTask();
  // A new task reads LockMode as "None" and each listed flag as false.
  EXPECT_EQ(task.Get(u"LockMode").Text(), u"None");
  for (const char16_t* flag : {u"LockDraft", u"StrictDraftValidation", u"IsDraft", u"DelaySend", u"UseShelf"}) {
    const CallResult read = task.Get(flag);
    EXPECT_EQ(read.vt(), VT_BOOL);
    EXPECT_FALSE(read.Bool()) << views_test::Utf8(flag);
  }
  EXPECT_TRUE(task.Put(u"UseShelf", true).ok());
  // UseShelf accepts a Put but keeps reading false.
  EXPECT_FALSE(task.Get(u"UseShelf").Bool());
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  ASSERT_TRUE(task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v1", u"PGEvPg=="}).ok());

  struct Case {
    const char16_t* mode;
    int posted;
  };
  // Each case sets a mode by name and checks the lock mode posted. "Full" and "Send" map to the
  // event enum, while "Unknown" is accepted yet posts 0.
  for (const Case& c : {Case{u"Full", events::Full}, Case{u"Unknown", 0}, Case{u"Send", events::Send}}) {
    SCOPED_TRACE(views_test::Utf8(c.mode));
    ASSERT_TRUE(task.Put(u"LockMode", c.mode).ok());
    // Names are matched case for case: lowercase "full" is refused, and the mode set just before
    // stays.
    const CallResult refused = task.Put(u"LockMode", u"full");
    EXPECT_EQ(refused.error(), kUnsupportedEnumValue);
    EXPECT_EQ(refused.source, u"PackageSendTask2.LockMode");
    EXPECT_EQ(task.Get(u"LockMode").Text(), c.mode);
    ASSERT_TRUE(task.Call(u"Send").ok());
    EXPECT_EQ(Posted().lockmode(), c.posted);
  }

  ASSERT_TRUE(task.Put(u"LockDraft", true).ok());
  ASSERT_TRUE(task.Put(u"StrictDraftValidation", true).ok());
  EXPECT_TRUE(task.Get(u"LockDraft").Bool());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto posted = Posted();
  // LockDraft and StrictDraftValidation reach the message, while IsDraft stays false.
  EXPECT_FALSE(posted.isdraft());
  EXPECT_TRUE(posted.lockdraft());
  EXPECT_TRUE(posted.strictdraftvalidation());
}

TEST_F(PackageSendTask2Test, DocumentsFromFilesAndBase64GoOutUnderTheirTripleAsGiven) {
  // Recording starts before the task is made, so its creation is the first event.
  views_test::RecordedEvents events;
  const LateBoundObject task = NewTask();
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());

  // The type is checked first: a bad text under an unknown triple is a type error.
  const CallResult unknown = task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v2", u"not base64!"});
  EXPECT_EQ(unknown.error(), kUnsupportedType);
  EXPECT_EQ(unknown.source, u"PackageSendTask2.AddDocumentFromBase64");
  // Under a known triple, the same bad text fails for a reason other than the type.
  EXPECT_FALSE(task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v1", u"not base64!"}).ok());
  // An unknown type name is refused before the missing file is looked at. With a known type, the
  // missing file fails the add.
  EXPECT_EQ(task.Call(u"AddDocumentFromFile", {u"Plane", u"default", u"v1", u"/no/such/file"}).error(),
            kUnsupportedType);
  EXPECT_FALSE(task.Call(u"AddDocumentFromFile", {u"Plain", u"default", u"v1", u"/no/such/file"}).ok());
  // None of the four failed adds left a document behind.
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), 0);

  const CallResult fromBase64 = task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v1", u"PGEvPg=="});
  ASSERT_TRUE(fromBase64.ok()) << fromBase64;
  const LateBoundObject a = fromBase64.Object();
  ATL::CComPtr<IUnknown> custom;
  // A document added by triple is a custom document to send. Added from Base64 it has no file
  // name, and a type without a schema has no Content.
  EXPECT_EQ(a.get()->QueryInterface(IID_ICustomDocumentToSend, reinterpret_cast<void**>(&custom)), S_OK);
  EXPECT_EQ(a.Get(u"FileName").Text(), u"");
  EXPECT_EQ(a.Get(u"Type").Text(), u"Document");
  EXPECT_EQ(a.Get(u"TypeNamedId").Text(), u"Plain");
  EXPECT_EQ(a.Get(u"Function").Text(), u"default");
  EXPECT_EQ(a.Get(u"Version").Text(), u"v1");
  EXPECT_EQ(a.Get(u"Content").vt(), VT_EMPTY);
  // IsEncrypted accepts a Put but keeps reading false.
  ASSERT_TRUE(a.Put(u"IsEncrypted", true).ok());
  EXPECT_EQ(a.Get(u"IsEncrypted").vt(), VT_BOOL);
  EXPECT_FALSE(a.Get(u"IsEncrypted").Bool());

  // TypeInfo is one object, and each read is counted.
  const CallResult typeInfo = a.Get(u"TypeInfo");
  ASSERT_TRUE(typeInfo.ok()) << typeInfo;
  // Both reads return the same object, and both reads are counted among the events below.
  EXPECT_EQ(typeInfo.Object().get(), a.Get(u"TypeInfo").Object().get());

  // Without a representation there is nothing to save, and no file is made.
  const auto unsaved = std::filesystem::path(home.path()) / "user.xml";
  const CallResult save = a.Call(u"SaveUserData", {U16(unsaved.string())});
  EXPECT_EQ(save.error(), kEmptyRepresentation);
  EXPECT_EQ(save.source, u"CustomDocumentToSend.SaveUserData");
  EXPECT_FALSE(std::filesystem::exists(unsaved));

  const CallResult fromFile = task.Call(u"AddDocumentFromFile", {u"Custom", u"default", u"v1", File("c.xml", "<c/>")});
  ASSERT_TRUE(fromFile.ok()) << fromFile;
  // FileName keeps only the file's leaf name, not the full path.
  EXPECT_EQ(fromFile.Object().Get(u"FileName").Text(), u"c.xml");
  EXPECT_EQ(fromFile.Object().Get(u"Content").vt(), VT_EMPTY);
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), 2);

  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto posted = Posted();
  // Attachments go out in add order, under the triple given and with their raw content. The second
  // one's signature is checked as detached over "<c/>".
  ASSERT_EQ(posted.documentattachments_size(), 2);
  EXPECT_EQ(posted.documentattachments(0).typenamedid(), "Plain");
  EXPECT_EQ(posted.documentattachments(0).signedcontent().content(), "<a/>");
  EXPECT_EQ(posted.documentattachments(1).typenamedid(), "Custom");
  EXPECT_EQ(posted.documentattachments(1).signedcontent().content(), "<c/>");
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(
      package_fixtures::Bytes(posted.documentattachments(1).signedcontent().signature()),
      package_fixtures::Bytes("<c/>")));
  // Contents the host supplies need no title generated by the service.
  EXPECT_EQ(Count("/GenerateTitleXml"), 0u);

  // Every add is counted with what the host named, also those that failed.
  const auto recorded = events.Take();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.front(), "Box.CreatePackageSendTask2");
  // There are three Base64 adds (unknown triple, bad text, success) and three file adds (unknown
  // type, missing file, success). Each is counted whatever its outcome.
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "PackageSendTask2.AddDocumentFromBase64"), 3);
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "PackageSendTask2.AddDocumentFromFile"), 3);
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "CustomDocumentToSend.TypeInfo"), 2);
  EXPECT_EQ(recorded.back(), "PackageSendTask2.Send");
}

TEST_F(PackageSendTask2Test, AnAddWithoutAContentAddsNothingAndOneWithASchemaHandsOutItsContent) {
  const LateBoundObject task = NewTask();
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());

  const CallResult plain = task.Call(u"AddDocument", {u"Plain", u"default", u"v1"});
  // A type without a schema, added with no content, is refused and nothing is added.
  EXPECT_EQ(plain.error(), kEmptyRepresentation);
  EXPECT_EQ(plain.source, u"PackageSendTask2.AddDocument");
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), 0);
  // With a schema the document is filled through its dynamic content.
  const CallResult custom = task.Call(u"AddDocument", {u"Custom", u"default", u"v1"});
  ASSERT_TRUE(custom.ok()) << custom;
  // A type with a schema gets a dynamic content object for the host to fill, and it counts as
  // added.
  EXPECT_EQ(custom.Object().Get(u"Content").vt(), VT_DISPATCH);
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), 1);
}

TEST_F(PackageSendTask2Test, AFailedPostIsReportedOnceAndNeverRepeated) {
  struct Case {
    const char* name;
    Reply reply;
    bool async;
  };
  const Case cases[] = {
      {"dropped, Send", Reply::Dropped(), false},
      {"500, SendAsync", Reply::With(500, "down"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first post gets the failing reply; the next post gets the normal message.
    service.Script("POST", "/V3/PostMessage",
                   {c.reply, Reply::With(200, fixtures::MessageBuilder().Build()->SerializeAsString())});
    // Posts from earlier cases are already recorded, so counts are taken relative to this one.
    const std::size_t before = Count("/V3/PostMessage");
    const LateBoundObject task = NewTask();
    ASSERT_TRUE(task.Put(u"OperationId", u"op-1").ok());
    ASSERT_TRUE(task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v1", u"PGEvPg=="}).ok());

    // Send returns the failure directly. SendAsync's failure surfaces only when its result is
    // read, under the source checked below.
    const CallResult failed = c.async ? ztest::ResultWhenCompleted(task.Call(u"SendAsync").Object()) : task.Call(u"Send");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.source, c.async ? u"AsyncResult.Result" : u"PackageSendTask2.Send");
    // Exactly one post was made, so the failure was not retried.
    EXPECT_EQ(Count("/V3/PostMessage"), before + 1);

    // A later Send posts again and succeeds with the same document content.
    ASSERT_TRUE(task.Call(u"Send").ok());
    EXPECT_EQ(Count("/V3/PostMessage"), before + 2);
    EXPECT_EQ(Posted().documentattachments(0).signedcontent().content(), "<a/>");
  }
}

}  // namespace
