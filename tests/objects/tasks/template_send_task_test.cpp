// The template send task as a host script drives it, late-bound from a box
// over the loopback service: the task's properties, what one Send posts for
// a template of documents filled from files, the refusals that leave before
// any request, and failed posts that are never repeated.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "objects/session/box.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/posting/package_fixtures.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using posting_fixtures::kOwnBox;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;

// The error a refused LockMode name returns; the test only compares it with the error of the Put,
// so nothing here rests on what the number itself encodes.
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);
// The error Send returns when a document's type, function and version are not found together in
// the catalogue; the shelf and post routes stay untouched when it occurs.
constexpr HRESULT kUnsupportedType = static_cast<HRESULT>(0x8004048Eu);
// The id carried by the scripted PostTemplate reply; Send's result must read back this id, which
// shows the result is built from the reply rather than from the task.
constexpr char kTemplateId[] = "tttttttt-0000-0000-0000-000000000001";

// Widens each char on its own into a char16_t, so it only gives the right text for plain ASCII
// such as the fixture ids and the temporary file paths used here.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Torg12 and Nonformalized (function "default", version "v1"); only
// Nonformalized takes a predefined recipient title. Their title declares
// Total (user, optional), Grounds (user, required) and FileName (from the
// XML).
std::string Catalogue() {
  // Parsed partially so fields the fixture leaves out do not fail the parse; the two metadata
  // entries with 1 are user fields and FileName with 0 comes from the XML, and the bool marks
  // Grounds as required.
  Zendra::Api::Proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  catalogue.ParsePartialFromString(
      package_fixtures::Catalogue({{"Total", 1, false}, {"Grounds", 1, true}, {"FileName", 0, false}}));
  // Only Nonformalized gets the flag, on its first function and version, which per the catalogue
  // are "default" and "v1"; Torg12 keeps it unset, so a buyer title loaded into a Torg12 document
  // is dropped on Send.
  for (auto& type : *catalogue.mutable_documenttypes())
    if (type.name() == "Nonformalized")
      type.mutable_functions(0)->mutable_versions(0)->set_supportspredefinedrecipienttitle(true);
  // Serialized partially for the same reason it was parsed partially, so missing required fields
  // do not stop the serialization.
  return catalogue.SerializePartialAsString();
}

// The body of the default PostTemplate reply; Full here is what a sent task's result reports as
// its LockMode, and one test clears the template id to build a reply that fails to parse.
events::Template StoredTemplate() {
  events::Template templ;
  templ.set_templateid(kTemplateId);
  templ.set_timestampticks(fixtures::Minute(1));
  templ.set_fromboxid(kOwnBox);
  templ.set_toboxid(fixtures::kRecipientBox);
  templ.set_messagefromboxid(kOwnBox);
  templ.set_messagetoboxid(fixtures::kRecipientBox);
  templ.set_lockmode(events::Full);
  return templ;
}

// Each test gets its own loopback service and temporary platform home, so request counts and files
// start empty; tests may script a route again, and the later script is the one that answers.
class TemplateSendTaskTest : public ::testing::Test {
 protected:
  TemplateSendTaskTest() {
    // Send looks every document's type up in this catalogue before it uploads or posts anything.
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
    service.Script("POST", "/PostTemplate", Reply::With(200, StoredTemplate().SerializeAsString()));
  }

  // Each call wraps a fresh box context over the service URL, so tasks in one test share the
  // service and its request log but nothing else.
  LateBoundObject NewTask() {
    ATL::CComPtr<IBox> box = CBox::Wrap(posting_fixtures::MakeContext(service.url()));
    const CallResult task = LateBoundObject(box.p).Call(u"CreateTemplateSendTask");
    EXPECT_TRUE(task.ok()) << task;
    return task.Object();
  }

  // A document of the type, with a seller title of `content`.
  LateBoundObject AddDocument(const LateBoundObject& task, const char16_t* type, const std::string& content) {
    // The type passed to AddTemplate does not fill TypeNamedId (a document added as "XmlTorg12"
    // reads it back empty), so the type, function and version are set one by one afterwards.
    const CallResult added = task.Call(u"AddTemplate", {type});
    EXPECT_TRUE(added.ok()) << added;
    const LateBoundObject document = added.Object();
    EXPECT_TRUE(document.Put(u"TypeNamedId", type).ok());
    EXPECT_TRUE(document.Put(u"Function", u"default").ok());
    EXPECT_TRUE(document.Put(u"Version", u"v1").ok());
    // Every call rewrites the same seller.xml, which is safe only because a load copies the file's
    // bytes at the time of the call; two documents added in turn post "seller one" and "seller
    // two".
    EXPECT_TRUE(document.Call(u"LoadSellerTitleFromFile", {File("seller.xml", content)}).ok());
    return document;
  }

  // The stream is a temporary destroyed at the end of the statement, so the file is closed and
  // flushed before its path is returned; binary mode keeps the bytes exactly as given.
  std::u16string File(const std::string& name, const std::string& content) {
    const auto path = home.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return U16(path.string());
  }

  // The tests index this list in posting order and use its size to count requests on a route.
  std::vector<test_support::Received> Sent(std::string_view prefix) const { return service.requests(prefix); }

  // at() throws when fewer posts were made, so asking for a post that never happened fails the
  // test instead of reading stray memory.
  events::TemplateToPost Posted(std::size_t index = 0) const {
    events::TemplateToPost posted;
    EXPECT_TRUE(posted.ParsePartialFromString(Sent("/PostTemplate").at(index).body));
    return posted;
  }

  ztest::TemporaryPlatformHome home;
  TestService service;
};

TEST_F(TemplateSendTaskTest, ANewTaskIsEmptyAndItsPropertiesReadBackWhatWasSet) {
  const LateBoundObject task = NewTask();
  for (const char16_t* name :
       {u"OperationId", u"ToBoxId", u"MessageFromBoxId", u"MessageToBoxId", u"MessageToDepartmentId"}) {
    // Every string property of a fresh task reads back as empty text.
    EXPECT_EQ(task.Get(name).Text(), u"") << views_test::Utf8(name);
  }
  EXPECT_EQ(task.Get(u"LockMode").Text(), u"None");
  EXPECT_FALSE(task.Get(u"IsReusable").Long());
  EXPECT_EQ(task.Get(u"Templates").Object().Get(u"Count").Long(), 0);

  ASSERT_TRUE(task.Put(u"ToBoxId", U16(fixtures::kRecipientBox)).ok());
  EXPECT_EQ(task.Get(u"ToBoxId").Text(), U16(fixtures::kRecipientBox));
  // Putting an empty string is accepted and clears the value again.
  ASSERT_TRUE(task.Put(u"ToBoxId", u"").ok());
  EXPECT_EQ(task.Get(u"ToBoxId").Text(), u"");
  ASSERT_TRUE(task.Put(u"IsReusable", true).ok());
  EXPECT_TRUE(task.Get(u"IsReusable").Long());

  // Names match exactly; a refused one keeps the lock mode.
  ASSERT_TRUE(task.Put(u"LockMode", u"Send").ok());
  const CallResult refused = task.Put(u"LockMode", u"none");
  EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
  // The error source names the interface and the property that refused the value.
  EXPECT_EQ(refused.source, u"TemplateSendTask.LockMode");
  EXPECT_EQ(task.Get(u"LockMode").Text(), u"Send");
}

// Host scripts bind members by their ids: each interface keeps its order.
TEST_F(TemplateSendTaskTest, MembersKeepTheirIds) {
  const LateBoundObject task = NewTask();
  // Order matters: a member inserted in the middle of a list would shift the id of every member
  // after it.
  views_test::ExpectMemberIds(task, {{u"OperationId", true},
                                     {u"ToBoxId", true},
                                     {u"MessageFromBoxId", true},
                                     {u"MessageToBoxId", true},
                                     {u"MessageToDepartmentId", true},
                                     {u"LockMode", true},
                                     {u"IsReusable", true},
                                     {u"Templates"},
                                     {u"AddTemplate"},
                                     {u"Send"}});
  // An empty type is accepted when adding; types are only checked by Send.
  views_test::ExpectMemberIds(task.Call(u"AddTemplate", {u""}).Object(), {{u"comment", true},
                                                                          {u"TypeNamedId", true},
                                                                          {u"Function", true},
                                                                          {u"Version", true},
                                                                          {u"Metadata"},
                                                                          {u"WorkflowId", true},
                                                                          {u"CustomDocumentId", true},
                                                                          {u"EditingSettingId", true},
                                                                          {u"NeedRecipientSignature", true},
                                                                          {u"LoadSellerTitleFromFile"},
                                                                          {u"LoadBuyerTitleFromFile"},
                                                                          {u"AddMetadata"}});
  // The transform task comes from its own box over the same service; its members and those of its
  // transformation items keep their order too.
  ATL::CComPtr<IBox> box = CBox::Wrap(posting_fixtures::MakeContext(service.url()));
  const LateBoundObject transform = LateBoundObject(box.p).Call(u"CreateTransformTemplateTask", {u"T"}).Object();
  views_test::ExpectMemberIds(
      transform, {{u"TemplateId", true}, {u"DocumentTransformations"}, {u"AddDocumentTransformation"}, {u"Send"}});
  views_test::ExpectMemberIds(transform.Call(u"AddDocumentTransformation").Object(),
                              {{u"DocumentId", true}, {u"CustomDocumentId", true}});
}

TEST_F(TemplateSendTaskTest, TheLockModeIsPostedOnlyWhenItIsNotNone) {
  struct Case {
    const char16_t* name;
    bool posted;
    int value;
  };
  // For None the field is left out and lockmode() returns the message's default, which the case
  // expects to be 1; Unknown with 0 and Full with 3 are posted explicitly.
  const Case cases[] = {{u"Unknown", true, 0}, {u"None", false, 1}, {u"Full", true, 3}};
  // All cases post to the one service, so the post of the n-th case is the n-th request on the
  // route.
  std::size_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(views_test::Utf8(c.name));
    const LateBoundObject task = NewTask();
    ASSERT_TRUE(task.Put(u"LockMode", c.name).ok());
    EXPECT_EQ(task.Get(u"LockMode").Text(), c.name);
    // A task with no documents still sends.
    ASSERT_TRUE(task.Call(u"Send").ok());
    const auto posted = Posted(index++);
    EXPECT_EQ(posted.has_lockmode(), c.posted);
    EXPECT_EQ(static_cast<int>(posted.lockmode()), c.value);
  }
}

TEST_F(TemplateSendTaskTest, ATemplateOfTwoDocumentsGoesOutAsTheHostFilledIt) {
  const LateBoundObject task = NewTask();
  // ToBoxId and MessageFromBoxId stay unset here, and are then left out of the post.
  ASSERT_TRUE(task.Put(u"MessageToBoxId", U16(fixtures::kRecipientBox)).ok());
  ASSERT_TRUE(task.Put(u"MessageToDepartmentId", u"dep-1").ok());

  const LateBoundObject torg12 = AddDocument(task, u"Torg12", "seller one");
  ASSERT_TRUE(torg12.Put(u"comment", u"first").ok());
  ASSERT_TRUE(torg12.Put(u"CustomDocumentId", u"own-1").ok());
  ASSERT_TRUE(torg12.Put(u"EditingSettingId", u"es-1").ok());
  // WorkflowId reads 0 before it is set, yet putting 0 explicitly makes it posted; the second
  // document never sets it and posts without it.
  EXPECT_EQ(torg12.Get(u"WorkflowId").Long(), 0);
  ASSERT_TRUE(torg12.Put(u"WorkflowId", 0).ok());
  ASSERT_TRUE(torg12.Put(u"NeedRecipientSignature", true).ok());
  EXPECT_TRUE(torg12.Get(u"NeedRecipientSignature").Long());
  // Of the four items, Total has a value, Grounds is required and posts empty, Undeclared is not
  // in the catalogue and FileName comes from the XML; so only {Total,12} and {Grounds,""} are
  // posted, in the order they were added.
  const std::pair<const char16_t*, const char16_t*> items[] = {
      {u"Total", u"12"}, {u"Grounds", u""}, {u"Undeclared", u"x"}, {u"FileName", u"f.xml"}};
  for (const auto& [key, value] : items) {
    const LateBoundObject item = torg12.Call(u"AddMetadata").Object();
    ASSERT_TRUE(item.Put(u"Key", key).ok());
    ASSERT_TRUE(item.Put(u"Value", value).ok());
  }
  // The collection lists every item, also those that will not be posted.
  EXPECT_EQ(torg12.Get(u"Metadata").Object().Get(u"Count").Long(), 4);
  // A type that takes no recipient title never posts one.
  ASSERT_TRUE(torg12.Call(u"LoadBuyerTitleFromFile", {File("buyer1.xml", "buyer one")}).ok());

  const LateBoundObject other = AddDocument(task, u"Nonformalized", "seller two");
  // An optional item given a key but no value is not posted, so the second document's metadata
  // list is empty.
  const LateBoundObject optional = other.Call(u"AddMetadata").Object();
  ASSERT_TRUE(optional.Put(u"Key", u"Total").ok());
  ASSERT_TRUE(other.Call(u"LoadBuyerTitleFromFile", {File("buyer2.xml", "buyer two")}).ok());

  const LateBoundObject templates = task.Get(u"Templates").Object();
  ASSERT_EQ(templates.Get(u"Count").Long(), 2);
  // GetItem counts from 0 and returns the very object AddTemplate returned, not a copy.
  EXPECT_EQ(templates.Call(u"GetItem", {1}).Object().get(), other.get());

  const CallResult sent = task.Call(u"Send");
  ASSERT_TRUE(sent.ok()) << sent;
  // The values read from Send's result come from the reply: kTemplateId and Full, although the
  // task itself never set a lock mode.
  EXPECT_EQ(sent.Object().Get(u"TemplateId").Text(), U16(kTemplateId));
  EXPECT_EQ(sent.Object().Get(u"LockMode").Text(), u"Full");

  ASSERT_EQ(Sent("/PostTemplate").size(), 1u);
  EXPECT_EQ(Sent("/PostTemplate")[0].target, "/PostTemplate");
  const auto posted = Posted();
  EXPECT_EQ(posted.fromboxid(), kOwnBox);
  // The own box fills fromboxid, while ToBoxId, which was never set, is left out.
  EXPECT_FALSE(posted.has_toboxid());
  EXPECT_FALSE(posted.has_messagefromboxid());
  EXPECT_EQ(posted.messagetoboxid(), fixtures::kRecipientBox);
  EXPECT_EQ(posted.messagetodepartmentid(), "dep-1");
  // IsReusable is posted even when false.
  EXPECT_TRUE(posted.has_isreusable());
  EXPECT_FALSE(posted.isreusable());
  ASSERT_EQ(posted.documents_size(), 2);

  const auto& first = posted.documents(0);
  EXPECT_EQ(first.typenamedid(), "Torg12");
  EXPECT_EQ(first.function(), "default");
  EXPECT_EQ(first.version(), "v1");
  EXPECT_EQ(first.comment(), "first");
  EXPECT_EQ(first.customdocumentid(), "own-1");
  EXPECT_EQ(first.editingsettingid(), "es-1");
  EXPECT_TRUE(first.has_workflowid());
  EXPECT_EQ(first.workflowid(), 0);
  EXPECT_TRUE(first.needrecipientsignature());
  std::vector<std::pair<std::string, std::string>> metadata;
  for (const auto& item : first.metadata()) metadata.emplace_back(item.key(), item.value());
  EXPECT_EQ(metadata, (std::vector<std::pair<std::string, std::string>>{{"Total", "12"}, {"Grounds", ""}}));
  EXPECT_EQ(first.unsignedcontent().content(), "seller one");
  EXPECT_FALSE(first.has_predefinedrecipienttitle());

  const auto& second = posted.documents(1);
  EXPECT_EQ(second.typenamedid(), "Nonformalized");
  // NeedRecipientSignature is posted as false when it was never set, unlike WorkflowId and
  // comment.
  EXPECT_TRUE(second.has_needrecipientsignature());
  EXPECT_FALSE(second.needrecipientsignature());
  EXPECT_FALSE(second.has_workflowid());
  EXPECT_FALSE(second.has_comment());
  EXPECT_EQ(second.metadata_size(), 0);
  EXPECT_EQ(second.unsignedcontent().content(), "seller two");
  // The catalogue lets Nonformalized take a recipient title, so "buyer two" is posted as its
  // predefined recipient title.
  EXPECT_EQ(second.predefinedrecipienttitle().unsignedcontent().content(), "buyer two");
}

TEST_F(TemplateSendTaskTest, TheOperationIdGoesInTheQueryAndARepeatedSendPostsTheSameTemplate) {
  const LateBoundObject task = NewTask();
  // The ampersand must be escaped in the query: the target reads operationId=t%261.
  ASSERT_TRUE(task.Put(u"OperationId", u"t&1").ok());
  EXPECT_EQ(task.Get(u"OperationId").Text(), u"t&1");
  AddDocument(task, u"Torg12", "seller");
  ASSERT_TRUE(task.Call(u"Send").ok());
  // Send leaves the task as it was, so a second call posts the same target and body.
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto posts = Sent("/PostTemplate");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].target, "/PostTemplate?operationId=t%261");
  EXPECT_EQ(posts[1].target, posts[0].target);
  EXPECT_EQ(posts[1].body, posts[0].body);
}

TEST_F(TemplateSendTaskTest, TitlesLoadWholeFilesAndAFailedLoadChangesNothing) {
  const LateBoundObject task = NewTask();
  // The seller title "replaced" is overwritten by the later load of "second".
  const LateBoundObject document = AddDocument(task, u"Nonformalized", "replaced");
  ASSERT_TRUE(document.Call(u"LoadBuyerTitleFromFile", {File("buyer.xml", "buyer")}).ok());
  ASSERT_TRUE(document.Call(u"LoadSellerTitleFromFile", {File("second.xml", "second")}).ok());

  // Both load methods fail on the missing file; the error source names CTemplateToSend and the
  // method, not the task.
  const auto missing = (home.path() / "missing.xml").string();
  for (const char16_t* method : {u"LoadSellerTitleFromFile", u"LoadBuyerTitleFromFile"}) {
    const CallResult failed = document.Call(method, {U16(missing)});
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.source, u"CTemplateToSend." + std::u16string(method));
  }
  ASSERT_TRUE(task.Call(u"Send").ok());
  auto posted = Posted(0);
  // The failed loads left the titles loaded before them untouched.
  EXPECT_EQ(posted.documents(0).unsignedcontent().content(), "second");
  EXPECT_EQ(posted.documents(0).predefinedrecipienttitle().unsignedcontent().content(), "buyer");

  // Empty files load; an empty recipient title is not posted.
  ASSERT_TRUE(document.Call(u"LoadSellerTitleFromFile", {File("empty.xml", "")}).ok());
  ASSERT_TRUE(document.Call(u"LoadBuyerTitleFromFile", {File("empty.xml", "")}).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  posted = Posted(1);
  // An empty seller title is still posted as content that is present but empty, whereas the empty
  // buyer title is left out.
  EXPECT_TRUE(posted.documents(0).unsignedcontent().has_content());
  EXPECT_EQ(posted.documents(0).unsignedcontent().content(), "");
  EXPECT_FALSE(posted.documents(0).has_predefinedrecipienttitle());
}

TEST_F(TemplateSendTaskTest, ASellerTitleOverOneShelfPartGoesThroughTheShelf) {
  service.Script("POST", "/ShelfUpload", Reply::With(200));
  const LateBoundObject task = NewTask();
  // 512000 bytes, the most that goes inline: posted in the body, with no shelf request.
  AddDocument(task, u"Torg12", std::string(512000, 'a'));
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Posted(0).documents(0).unsignedcontent().content().size(), 512000u);
  EXPECT_TRUE(Sent("/ShelfUpload").empty());

  const LateBoundObject document = task.Get(u"Templates").Object().Call(u"GetItem", {0}).Object();
  // One byte more, 512001, sends the title through the shelf: the post names it on the shelf
  // instead of carrying content, and the test expects two upload requests for it.
  ASSERT_TRUE(document.Call(u"LoadSellerTitleFromFile", {File("large.xml", std::string(512001, 'b'))}).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto content = Posted(1).documents(0).unsignedcontent();
  EXPECT_FALSE(content.has_content());
  EXPECT_FALSE(content.nameonshelf().empty());
  EXPECT_EQ(Sent("/ShelfUpload").size(), 2u);
}

// Every document's type is looked up before anything is uploaded or posted:
// here the large first document would go to the shelf.
TEST_F(TemplateSendTaskTest, AnUnknownTypeFailsTheSendBeforeAnyRequest) {
  const struct {
    const char* name;
    const char16_t* type;
    const char16_t* version;
  } cases[] = {{"unknown type", u"Unknown", u"v1"}, {"unknown version", u"Torg12", u"v2"}, {"never set", u"", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LateBoundObject task = NewTask();
    // 600000 bytes is over the 512000 inline limit, so this first, valid document would go to the
    // shelf if the type lookup did not come first.
    AddDocument(task, u"Torg12", std::string(600000, 'a'));
    const LateBoundObject document = task.Call(u"AddTemplate", {u"XmlTorg12"}).Object();
    EXPECT_EQ(document.Get(u"TypeNamedId").Text(), u"");
    // The "never set" case leaves the triple empty, as AddTemplate left it.
    if (*c.type) {
      ASSERT_TRUE(document.Put(u"TypeNamedId", c.type).ok());
      ASSERT_TRUE(document.Put(u"Function", u"default").ok());
      ASSERT_TRUE(document.Put(u"Version", c.version).ok());
    }
    const CallResult failed = task.Call(u"Send");
    EXPECT_EQ(failed.error(), kUnsupportedType) << failed;
    EXPECT_EQ(failed.source, u"TemplateSendTask.Send");
    EXPECT_TRUE(Sent("/ShelfUpload").empty());
    EXPECT_TRUE(Sent("/PostTemplate").empty());
  }
}

TEST_F(TemplateSendTaskTest, AReplyLackingARequiredFieldFailsTheSend) {
  auto incomplete = StoredTemplate();
  // The reply parses only partially once the required template id is cleared, so Send fails after
  // the post itself was answered with 200.
  incomplete.clear_templateid();
  service.Script("POST", "/PostTemplate", Reply::With(200, incomplete.SerializePartialAsString()));
  const LateBoundObject task = NewTask();
  const CallResult failed = task.Call(u"Send");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"TemplateSendTask.Send");
  EXPECT_NE(views_test::Utf8(failed.description).find("Protobuf parse error: required fields missing: "),
            std::string::npos)
      << failed;
}

// A post that fails is reported once and never repeated; the host's next
// Send posts the same body under the same operation id.
TEST_F(TemplateSendTaskTest, AFailedPostIsReportedOnceAndNeverRepeated) {
  // Holds the "timed out" reply until it is opened after the loop, which lets the held reply
  // finish once every case is done.
  test_support::Gate gate;
  struct Case {
    const char* name;
    Reply reply;
  };
  const Case cases[] = {
      {"dropped after the body", Reply::Dropped()},
      {"500", Reply::With(500, "down")},
      // Held past the platform's receive time-out of 30 s.
      {"timed out", Reply::With(200, StoredTemplate().SerializeAsString()).Until(gate)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The route answers first with the failing reply of the case and then with a good one; since
    // the service is shared by all cases, the posts made earlier are counted in before.
    service.Script("POST", "/PostTemplate", {c.reply, Reply::With(200, StoredTemplate().SerializeAsString())});
    const std::size_t before = Sent("/PostTemplate").size();
    const LateBoundObject task = NewTask();
    ASSERT_TRUE(task.Put(u"OperationId", u"op-1").ok());
    AddDocument(task, u"Torg12", "seller");

    const CallResult failed = task.Call(u"Send");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.source, u"TemplateSendTask.Send");
    // Exactly one more request: the failed post was not repeated.
    ASSERT_EQ(Sent("/PostTemplate").size(), before + 1);

    // The next Send gets the good reply and posts the same body under the same operation id.
    ASSERT_TRUE(task.Call(u"Send").ok());
    const auto posts = Sent("/PostTemplate");
    ASSERT_EQ(posts.size(), before + 2);
    EXPECT_EQ(posts[before + 1].target, "/PostTemplate?operationId=op-1");
    EXPECT_EQ(posts[before + 1].body, posts[before].body);
  }
  gate.Open();
}

TEST_F(TemplateSendTaskTest, TheBoxAndTheTaskSendTheirUsageEvents) {
  // Created before the task so the box's event for creating the task is recorded too.
  views_test::RecordedEvents events;
  const LateBoundObject task = NewTask();
  // The "XmlTorg12" argument leaves TypeNamedId empty, so the Send that follows fails with the
  // unsupported type error.
  ASSERT_TRUE(task.Call(u"AddTemplate", {u"XmlTorg12"}).ok());
  // The event of a Send that then fails is still sent.
  EXPECT_FALSE(task.Call(u"Send").ok());
  // Events come in call order, one per call, including the failed Send.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Box.CreateTemplateSendTask", "TemplateSendTask.AddTemplate",
                                                     "TemplateSendTask.Send"}));
}

}  // namespace
