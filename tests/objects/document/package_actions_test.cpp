// A document's actions and its package as a host script uses them,
// late-bound, against the loopback service: the patches they post (decoded
// from the wire), the requests of deletion, moving and marking, the host's
// own ids in the key-value store, draft information, and the package made
// from a document, a message or a packet.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/document_base.h"
#include "objects/document/document_package.h"
#include "operations_fixture.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;

// The failure code a resolution-route action on a draft must raise, whether it is called on a
// document or on a package.
constexpr HRESULT kDraftRoutes = static_cast<HRESULT>(0x800404C0u);
constexpr HRESULT kDepartmentNotFound = static_cast<HRESULT>(0x8004049Cu);
// The packet id that InPacket gives a document. With it, GetDocumentPackage and
// GetPackageDocuments ask the service for the packet. Without it, they stay with the document
// alone and send nothing.
constexpr char kPacket[] = "77777777-0000-0000-0000-000000000000";
const std::string kBox = document_fixtures::kOwnBox;

// Script-visible strings are UTF-16, so expected values built from the UTF-8 fixture ids pass
// through here before comparing.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

using Tweak = std::function<void(DocumentAdapter&)>;

// An inbound UTD of message 1 in the own box, entity `entity`.
std::shared_ptr<Document> MakeDocument(int entity, const Tweak& tweak = {}) {
  // The tweak runs on the adapter before it is moved into the Document. A change made after
  // construction would not reach the document the test wraps.
  DocumentAdapter adapter(document_fixtures::Record(MessageId(1), EntityId(entity), 1));
  if (tweak) tweak(adapter);
  auto own = document_fixtures::MakeBox(kBox);
  return std::make_shared<Document>(std::move(adapter), document_fixtures::TypeInfo(), own,
                                    document_fixtures::MakeBox(document_fixtures::kOtherBox), own, nullptr, nullptr);
}

// The modes these tests pin down: 0 names the package "Unknown", 1 "None" (unlocked), 2 "Send", 3
// "Full", and 7 gives an empty name. Every mode except 1 reads as locked.
Tweak LockMode(int mode) {
  return [mode](DocumentAdapter& adapter) { adapter.LockMode = mode; };
}
void Draft(DocumentAdapter& adapter) { adapter.IsDraft = true; }
void InPacket(DocumentAdapter& adapter) { adapter.PackageId = core::zendra::id::PacketId(std::string(kPacket)); }

// One PostMessagePatch request as the service received it: the operation id from its query string
// and the patch decoded from its body.
struct Posted {
  std::string operationId;
  proto::Events::MessagePatchToPost patch;
};

// The fallback answers every request no test scripted with 200 and an empty body, so actions
// succeed. The tests then judge them only by the requests they left behind.
class PackageActions : public BoxService {
 protected:
  PackageActions() {
    service.Fallback([](const Received&) { return Reply::With(200); });
  }

  // Wraps a core document in the COM object a host script sees. LateBoundObject then reaches its
  // members by name through IDispatch.
  LateBoundObject Object(std::shared_ptr<Document> document) {
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return LateBoundObject(object.p);
  }
  // Builds a package straight from the given documents, not through GetDocumentPackage, so making
  // it asks the service nothing.
  LateBoundObject Package(std::list<std::shared_ptr<Document>> documents) {
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(std::move(documents), context);
    return LateBoundObject(package.p);
  }

  // Every patch posted so far, decoded.
  std::vector<Posted> Patches() const {
    std::vector<Posted> patches;
    // A failed decode is recorded as a test failure, but the entry is still kept, so the count and
    // the order stay those of the requests sent.
    for (const auto& request : Sent("/V3/PostMessagePatch")) {
      Posted posted{QueryValue(request.target, "operationId"), {}};
      EXPECT_TRUE(posted.patch.ParseFromString(request.body));
      patches.push_back(posted);
    }
    return patches;
  }
  // The target of every request, including its query string, in the order sent. Targets that are
  // not patches are included too.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : service.requests()) targets.push_back(request.target);
    return targets;
  }
};

// Three calls give three patches, each with a single resolution on entity 1. Approve posts
// resolution type 1 and Disapprove type 2.
TEST_F(PackageActions, ApproveAndDisapprovePostOneResolutionEachUnderANewOperation) {
  const LateBoundObject document = Object(MakeDocument(1));
  ASSERT_TRUE(document.Call(u"Approve").ok());
  ASSERT_TRUE(document.Call(u"Disapprove", {u"абв"}).ok());
  ASSERT_TRUE(document.Call(u"Approve").ok());

  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 3u);
  std::set<std::string> operations;
  for (const auto& [operationId, patch] : patches) {
    operations.insert(operationId);
    EXPECT_EQ(patch.messageid(), MessageId(1));
    EXPECT_EQ(patch.boxid(), kBox);
    ASSERT_EQ(patch.resolutions_size(), 1);
    EXPECT_EQ(patch.resolutions(0).parententityid(), EntityId(1));
  }
  // Three distinct ids in the set prove that no two calls reused an operation id.
  EXPECT_EQ(operations.size(), 3u) << "each call posts under an operation id of its own";
  EXPECT_EQ(patches[0].patch.resolutions(0).resolutiontype(), 1);
  // An omitted comment leaves the field unset. Compare the route assignment further down, which
  // sends a present but empty comment.
  EXPECT_FALSE(patches[0].patch.resolutions(0).has_comment()) << "no comment is sent for an omitted one";
  EXPECT_EQ(patches[1].patch.resolutions(0).resolutiontype(), 2);
  EXPECT_EQ(patches[1].patch.resolutions(0).comment(), "абв");
}

TEST_F(PackageActions, RoutesAreRefusedOnADraftAndPostedWithTheEmptyCommentOnALetter) {
  for (const char16_t* member : {u"AssignToResolutionRoute", u"RemoveFromResolutionRoute"}) {
    SCOPED_TRACE(views_test::Utf8(member));
    // Each member gets a fresh draft document. The refusal must name the DocumentBase member that
    // was called as its source.
    const CallResult refused = Object(MakeDocument(1, Draft)).Call(member, {u"route-1"});
    EXPECT_EQ(refused.error(), kDraftRoutes) << refused;
    EXPECT_EQ(refused.source, std::u16string(u"DocumentBase.") + member);
  }
  // The draft refusals happen before any request, so the service log is still empty here.
  EXPECT_TRUE(service.requests().empty()) << "nothing is sent for a draft";

  const LateBoundObject letter = Object(MakeDocument(2));
  ASSERT_TRUE(letter.Call(u"AssignToResolutionRoute", {u"route-1"}).ok());
  ASSERT_TRUE(letter.Call(u"RemoveFromResolutionRoute", {u"route-2", u"уйди"}).ok());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 2u);
  ASSERT_EQ(patches[0].patch.resolutionrouteassignments_size(), 1);
  const auto& assignment = patches[0].patch.resolutionrouteassignments(0);
  EXPECT_EQ(assignment.routeid(), "route-1");
  EXPECT_EQ(assignment.parententityid(), EntityId(2));
  // has_comment() together with an empty value shows the empty comment is sent, not left out.
  EXPECT_TRUE(assignment.has_comment());
  EXPECT_EQ(assignment.comment(), "");
  ASSERT_EQ(patches[1].patch.resolutionrouteremovals_size(), 1);
  EXPECT_EQ(patches[1].patch.resolutionrouteremovals(0).comment(), "уйди");
}

// An unknown department is refused with its name in the description. This holds for a single
// document and for a two-document package, and no request goes out in either case.
TEST_F(PackageActions, MoveToAnUnknownDepartmentIsRefusedBeforeAnythingIsSent) {
  const CallResult document = Object(MakeDocument(1)).Call(u"Move", {u"no-such-department"});
  EXPECT_EQ(document.error(), kDepartmentNotFound) << document;
  EXPECT_NE(document.description.find(u"no-such-department"), std::u16string::npos) << document;
  const CallResult package = Package({MakeDocument(1), MakeDocument(2)}).Call(u"Move", {u"no-such-department"});
  EXPECT_EQ(package.error(), kDepartmentNotFound) << package;
  EXPECT_EQ(package.source, u"DocumentPackage.Move");
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PackageActions, DeleteFollowsTheLockModeAndRecyclesDrafts) {
  // The expected targets: /Delete names the message, and for a draft /RecycleDraft names the same
  // id as draftId.
  const std::string message = "/Delete?boxId=" + kBox + "&messageId=" + MessageId(1);
  const std::string recycle = "/RecycleDraft?boxId=" + kBox + "&draftId=" + MessageId(1);
  struct Case {
    const char* name;
    std::function<LateBoundObject()> make;
    std::string target;
  };
  // Lock mode 1 on a single document adds documentId to /Delete, and lock mode 2 leaves it out. A
  // package of unlocked documents still deletes the whole message with no documentId. Drafts,
  // alone or in a package, are recycled.
  const Case cases[] = {
      {"document, unlocked", [&] { return Object(MakeDocument(1, LockMode(1))); },
       message + "&documentId=" + EntityId(1)},
      {"document, locked", [&] { return Object(MakeDocument(1, LockMode(2))); }, message},
      {"document, draft", [&] { return Object(MakeDocument(1, Draft)); }, recycle},
      {"package, unlocked",
       [&] {
         return Package({MakeDocument(1, LockMode(1)), MakeDocument(2, LockMode(1))});
       },
       message},
      {"package, draft", [&] { return Package({MakeDocument(1, Draft)}); }, recycle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's service is shared by every case, so each case is checked as exactly one
    // request added after the count taken here.
    const std::size_t before = service.requests().size();
    const CallResult deleted = c.make().Call(u"Delete");
    ASSERT_TRUE(deleted.ok()) << deleted;
    const auto targets = Targets();
    ASSERT_EQ(targets.size(), before + 1);
    EXPECT_EQ(targets.back(), c.target);
  }
}

TEST_F(PackageActions, MarkAsReadNamesTheDocument) {
  ASSERT_TRUE(Object(MakeDocument(3)).Call(u"MarkAsRead").ok());
  // MarkAsRead names the message and also the entity, here entity 3.
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/MarkAsRead?boxId=" + kBox + "&messageId=" + MessageId(1) +
                                                 "&entityId=" + EntityId(3)}));
}

// Setting the host id writes both directions in the store: document id to host id, and host id to
// document id. Resetting writes an empty host id under the document's key. The reverse entry is
// not checked after the reset.
TEST_F(PackageActions, HostIdsAreSetThenResetInTheStore) {
  const auto core = MakeDocument(1);
  const std::string key = core->GetDocumentId().ToString();
  const LateBoundObject document = Object(core);
  ASSERT_TRUE(document.Call(u"SetOneSDocumentId", {u"host-7"}).ok());
  EXPECT_EQ(store.at(key), "host-7");
  EXPECT_EQ(store.at("host-7"), key);
  EXPECT_EQ(document.Get(u"OneSDocumentId").Text(), u"host-7");

  ASSERT_TRUE(document.Call(u"ReSetOneSDocumentId").ok());
  EXPECT_EQ(store.at(key), "");
  EXPECT_EQ(document.Get(u"OneSDocumentId").Text(), u"");
}

TEST_F(PackageActions, SubordinateIdsAreCountedAndChangeNothing) {
  // The recorder is created before the calls so that it captures the use events they count.
  views_test::RecordedEvents events;
  const LateBoundObject document = Object(MakeDocument(1));
  // Both calls return S_OK even for an empty argument. Their only effect is one recorded event
  // each, and they send no request.
  EXPECT_EQ(document.Call(u"AddSubordinateOneSDocumentId", {u""}).hr, S_OK);
  EXPECT_EQ(document.Call(u"RemoveSubordinateOneSDocumentId", {u"x"}).hr, S_OK);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DocumentBase.AddSubordinateOneSDocumentId",
                                                     "DocumentBase.RemoveSubordinateOneSDocumentId"}));
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PackageActions, DraftInfoOfADraftCarriesItsPathAndCreatedId) {
  // A draft whose CreatedDocumentId is message 5, entity 1. DraftInfo lists that id as the message
  // id followed directly by the entity id.
  const auto draft = MakeDocument(1, [](DocumentAdapter& adapter) {
    adapter.IsDraft = true;
    adapter.CreatedDocumentId = core::zendra::document::DocumentId(MessageId(5), EntityId(1));
  });
  const CallResult info = Object(draft).Get(u"DraftInfo");
  ASSERT_EQ(info.vt(), VT_DISPATCH) << info;
  EXPECT_EQ(info.Object().Get(u"PathURL").Text(), U16(draft->GetPathUrl()));
  const LateBoundObject ids = info.Object().Get(u"CreatedDocumentIds").Object();
  ASSERT_EQ(ids.Get(u"Count").Long(), 1);
  EXPECT_EQ(ids.Call(u"GetItem", {0}).Text(), U16(MessageId(5) + EntityId(1)));

  // A document that is not a draft answers DraftInfo with an empty variant, not with an error.
  const CallResult letter = Object(MakeDocument(2)).Get(u"DraftInfo");
  ASSERT_TRUE(letter.ok()) << letter;
  EXPECT_EQ(letter.vt(), VT_EMPTY);
}

TEST_F(PackageActions, APackageOfADocumentWithoutPacketIsTheDocumentAloneAndAsksNothing) {
  // With no packet id, the package is the document alone. Lock mode 2 makes it locked (IsLocked
  // reads -1) and names it "Send". The package's MessageId is the document's message.
  const LateBoundObject package = Object(MakeDocument(4, LockMode(2))).Call(u"GetDocumentPackage").Object();
  ASSERT_TRUE(package);
  EXPECT_EQ(package.Get(u"IsLocked").Long(), -1);
  EXPECT_EQ(package.Get(u"LockMode").Text(), u"Send");
  EXPECT_EQ(package.Get(u"MessageId").Text(), U16(MessageId(1)));
  const LateBoundObject documents = package.Get(u"Documents").Object();
  ASSERT_EQ(documents.Get(u"Count").Long(), 1);
  EXPECT_EQ(documents.Call(u"GetItem", {0}).Object().Get(u"DocumentId").Text(), U16(MessageId(1) + EntityId(4)));
  EXPECT_EQ(package.Get(u"DraftInfo").vt(), VT_EMPTY);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PackageActions, AMessageOfThreeIsOnePackageApprovedInOnePatch) {
  // The served letter holds entities 1 to 3 of message 1. The package reached from entity 2
  // therefore lists all three, in entity order.
  Serve(Letter(MessageId(1), {1, 2, 3}));
  const LateBoundObject package = Object(MakeDocument(2, InPacket)).Call(u"GetDocumentPackage").Object();
  ASSERT_TRUE(package);

  // Every read makes new objects over the same documents, in order.
  const LateBoundObject first = package.Get(u"Documents").Object();
  const LateBoundObject second = package.Get(u"Documents").Object();
  // Each read of Documents builds new wrapper objects. Callers must not compare them by identity,
  // only by DocumentId.
  EXPECT_NE(first.get(), second.get());
  ASSERT_EQ(first.Get(u"Count").Long(), 3);
  for (int index = 0; index < 3; ++index) {
    const LateBoundObject a = first.Call(u"GetItem", {index}).Object();
    const LateBoundObject b = second.Call(u"GetItem", {index}).Object();
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a.Get(u"DocumentId").Text(), U16(MessageId(1) + EntityId(index + 1)));
    EXPECT_EQ(b.Get(u"DocumentId").Text(), a.Get(u"DocumentId").Text());
  }

  // One Approve on the package posts a single patch carrying one resolution per document, each
  // with type 1 and the same comment.
  ASSERT_TRUE(package.Call(u"Approve", {u"ok"}).ok());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  const auto& patch = patches[0].patch;
  EXPECT_EQ(patch.messageid(), MessageId(1));
  ASSERT_EQ(patch.resolutions_size(), 3);
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(patch.resolutions(index).parententityid(), EntityId(index + 1));
    EXPECT_EQ(patch.resolutions(index).resolutiontype(), 1);
    EXPECT_EQ(patch.resolutions(index).comment(), "ok");
  }
}

TEST_F(PackageActions, APackageWithoutDocumentsSendsNothingForAnyAction) {
  // The letter has no entities, so the package reached through the packet holds no documents.
  Serve(Letter(MessageId(1), {}));
  const LateBoundObject package = Object(MakeDocument(1, InPacket)).Call(u"GetDocumentPackage").Object();
  ASSERT_TRUE(package);
  // The requests made while building the package are counted here, so the final check covers only
  // the reads and actions below.
  const std::size_t asked = service.requests().size();
  EXPECT_EQ(package.Get(u"Documents").Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(package.Get(u"MessageId").Text(), u"");
  EXPECT_EQ(package.Get(u"LockMode").Text(), u"None");
  EXPECT_EQ(package.Get(u"IsLocked").Long(), 0);
  EXPECT_EQ(package.Get(u"DraftInfo").vt(), VT_EMPTY);
  const std::vector<std::pair<const char16_t*, std::vector<ztest::Arg>>> actions = {
      {u"Approve", {u"a"}},
      {u"Disapprove", {u"b"}},
      {u"AssignToResolutionRoute", {u"r"}},
      {u"RemoveFromResolutionRoute", {u"r"}},
      {u"Move", {u"no-such-department"}},
      {u"Delete", {}},
  };
  // Every action returns S_OK and sends nothing, even Move to an unknown department, which fails
  // for a package that has documents.
  for (const auto& [member, args] : actions) {
    const CallResult result = package.Call(member, args);
    EXPECT_EQ(result.hr, S_OK) << views_test::Utf8(member) << ": " << result;
  }
  EXPECT_EQ(service.requests().size(), asked);
}

TEST_F(PackageActions, ADraftPackageIsUnlockedAndLinksTheDraft) {
  // A draft with lock mode 1 comes first, a plain letter second, and a document with a created id
  // third. Together they show where the package takes its DraftInfo parts from.
  const auto draft = MakeDocument(1, [](DocumentAdapter& adapter) {
    adapter.IsDraft = true;
    adapter.LockMode = 1;
  });
  const auto other = MakeDocument(2, [](DocumentAdapter& adapter) {
    adapter.CreatedDocumentId = core::zendra::document::DocumentId(MessageId(6), EntityId(2));
  });
  const LateBoundObject package = Package({draft, MakeDocument(3), other});
  EXPECT_EQ(package.Get(u"IsLocked").Long(), 0);
  EXPECT_EQ(package.Get(u"LockMode").Text(), u"None");
  const LateBoundObject info = package.Get(u"DraftInfo").Object();
  ASSERT_TRUE(info);
  // PathURL has the form /<box>/Folder/Send?draftId=<message>, built from the draft's message id.
  EXPECT_EQ(info.Get(u"PathURL").Text(), U16("/" + kBox + "/Folder/Send?draftId=" + MessageId(1)));
  const LateBoundObject ids = info.Get(u"CreatedDocumentIds").Object();
  // The created id comes from the third document, not from the draft. It is the only one listed
  // because neither of the other two documents sets one.
  ASSERT_EQ(ids.Get(u"Count").Long(), 1);
  const std::u16string id = ids.Call(u"GetItem", {0}).Text();
  EXPECT_EQ(id, U16(MessageId(6) + EntityId(2)));
  // 72 UTF-16 units: the message id and the entity id joined with no separator.
  EXPECT_EQ(id.size(), 72u);

  // A package containing a draft refuses route actions, names DocumentPackage as the source, and
  // sends nothing.
  const CallResult route = package.Call(u"AssignToResolutionRoute", {u"r"});
  EXPECT_EQ(route.error(), kDraftRoutes) << route;
  EXPECT_EQ(route.source, u"DocumentPackage.AssignToResolutionRoute");
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PackageActions, LockModesOfTheFirstDocumentNameThePackage) {
  struct Case {
    int mode;
    LONG locked;
    const char16_t* name;
  };
  // Only the first document's lock mode counts; the second is always mode 1. For example, mode 3
  // first gives IsLocked -1 and "Full", while mode 1 first gives 0 and "None".
  for (const Case& c : {Case{0, -1, u"Unknown"}, Case{1, 0, u"None"}, Case{3, -1, u"Full"}, Case{7, -1, u""}}) {
    SCOPED_TRACE(c.mode);
    const LateBoundObject package = Package({MakeDocument(1, LockMode(c.mode)), MakeDocument(2, LockMode(1))});
    EXPECT_EQ(package.Get(u"IsLocked").Long(), c.locked);
    EXPECT_EQ(package.Get(u"LockMode").Text(), c.name);
  }
}

TEST_F(PackageActions, PacketDocumentsArePagedThenDetectedOnce) {
  proto::Docflow::GetDocflowsByPacketIdResponseV3 first, second;
  // The first page holds two records and points to "page-2". The second page holds the third
  // record, from message 3.
  AddPacketDocument(first, MessageId(2), EntityId(1));
  AddPacketDocument(first, MessageId(2), EntityId(2));
  first.set_nextindexkey("page-2");
  AddPacketDocument(second, MessageId(3), EntityId(3));
  // The scripted replies are served in order: the first call gets the first page, the next call
  // the second.
  service.Script("POST", "/V3/GetDocflowsByPacketId",
                 {Reply::With(200, first.SerializeAsString()), Reply::With(200, second.SerializeAsString())});
  // The detector answers for each id it is asked about and marks only entity 2 as having a custom
  // print form.
  service.Handle("POST", "/DetectCustomPrintForms", [](const Received& request, std::size_t) {
    proto::CustomPrintFormDetectionRequest asked;
    asked.ParseFromString(request.body);
    proto::CustomPrintFormDetectionResult result;
    for (const auto& id : asked.documentids()) {
      auto* item = result.add_results();
      *item->mutable_documentid() = id;
      item->set_hascustomprintform(id.entityid() == EntityId(2));
    }
    return Reply::With(200, result.SerializeAsString());
  });

  // The true argument asks for print-form detection. It is sent once, after all pages are read,
  // and carries all three ids.
  const CallResult listed = Object(MakeDocument(1, InPacket)).Call(u"GetPackageDocuments", {true});
  ASSERT_TRUE(listed.ok()) << listed;
  const LateBoundObject documents = listed.Object();
  ASSERT_EQ(documents.Get(u"Count").Long(), 3);
  EXPECT_EQ(documents.Call(u"GetItem", {2}).Object().Get(u"DocumentId").Text(), U16(MessageId(3) + EntityId(3)));
  EXPECT_EQ(Sent("/V3/GetDocflowsByPacketId").size(), 2u);
  ASSERT_EQ(Sent("/DetectCustomPrintForms").size(), 1u);
  proto::CustomPrintFormDetectionRequest asked;
  ASSERT_TRUE(asked.ParseFromString(Sent("/DetectCustomPrintForms")[0].body));
  EXPECT_EQ(asked.documentids_size(), 3);

  // Without the flag, and without a packet id, nothing is asked.
  const std::size_t before = service.requests().size();
  // A document without a packet lists only itself, and reading it asks nothing.
  EXPECT_EQ(Object(MakeDocument(1)).Call(u"GetPackageDocuments").Object().Get(u"Count").Long(), 1);
  EXPECT_EQ(service.requests().size(), before);
}

// A packet record that makes no document fails the listing where its
// document would be made: after every page is read, so that a later page's
// failure wins, and after the documents before it are made, so that a
// failure of their type or box look-ups wins.
TEST_F(PackageActions, PacketListingFailuresKeepTheirOrder) {
  // The failure code expected when the bad sender box id is reached first.
  constexpr HRESULT kInvalidGuid = static_cast<HRESULT>(0x80040498u);
  struct Case {
    const char* name;
    int badAt;              // the first page's record whose sender box is no GUID
    int secondPage;         // the status of the second page
    int catalogue;          // the status of the type catalogue
    const char16_t* code;   // in the failure's description; nullptr: E_INVALID_GUID
    bool catalogueAsked;
  };
  // In the last case the bad record is first on its page, so the listing fails before any type
  // look-up. The catalogue's 503 is therefore never seen.
  const Case cases[] = {
      {"a later page fails", 1, 500, 200, u"code:500", false},
      {"the record fails after the documents before it", 1, 200, 200, nullptr, true},
      {"the look-up of a document before it fails", 1, 200, 503, u"code:503", true},
      {"the first record fails before any look-up", 0, 200, 503, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a service of its own, so its request log starts empty and no script carries
    // over from an earlier case.
    test_support::TestService fresh;
    const auto box = document_fixtures::MakeContext(fresh.url());
    proto::Documents::Types::GetDocumentTypesResponseV2 types;
    *types.add_documenttypes() = document_fixtures::UtdType();
    fresh.Script("GET", "/V2/GetDocumentTypes",
                 Reply::With(c.catalogue, c.catalogue == 200 ? types.SerializeAsString() : "catalogue is down"));
    // Any request the case did not script gets 404, so an unexpected call shows up as a failure.
    fresh.Fallback([](const Received&) { return Reply::With(404, "not served"); });
    proto::Docflow::GetDocflowsByPacketIdResponseV3 first, second;
    for (int n = 1; n <= 2; ++n) AddPacketDocument(first, MessageId(2), EntityId(n));
    // The record at badAt gets a sender box id that is no GUID, so making its document fails.
    first.mutable_documents(c.badAt)
        ->mutable_document()
        ->mutable_documentinfo()
        ->mutable_documentparticipants()
        ->mutable_sender()
        ->set_boxid("not-a-guid");
    first.set_nextindexkey("page-2");
    AddPacketDocument(second, MessageId(3), EntityId(3));
    fresh.Script("POST", "/V3/GetDocflowsByPacketId",
                 {Reply::With(200, first.SerializeAsString()),
                  Reply::With(c.secondPage, c.secondPage == 200 ? second.SerializeAsString() : "page is down")});

    // The object is made with a context pointing at this case's service, not the fixture's.
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(MakeDocument(1, InPacket), box);
    const CallResult listed = LateBoundObject(object.p).Call(u"GetPackageDocuments");
    ASSERT_FALSE(listed.ok()) << listed;
    if (c.code)
      EXPECT_NE(listed.description.find(c.code), std::u16string::npos) << listed;
    else
      EXPECT_EQ(listed.error(), kInvalidGuid) << listed;
    // Every page is asked for first, then the look-ups of the documents made.
    const auto sent = fresh.requests();
    ASSERT_GE(sent.size(), 2u);
    // The first two requests, and only those, go to GetDocflowsByPacketId: both pages are read
    // before anything else is asked.
    for (std::size_t i = 0; i < sent.size(); ++i)
      EXPECT_EQ(sent[i].target.rfind("/V3/GetDocflowsByPacketId", 0) == 0, i < 2) << sent[i].target;
    const bool catalogueAsked = std::any_of(sent.begin(), sent.end(), [](const Received& request) {
      return request.target.rfind("/V2/GetDocumentTypes", 0) == 0;
    });
    EXPECT_EQ(catalogueAsked, c.catalogueAsked);
  }
}

TEST_F(PackageActions, PackageMemberIdsFollowTheirOrder) {
  // The package's members must get dispatch ids in exactly the order listed here.
  views_test::ExpectMemberIds(Package({}), {{u"IsLocked"},
                                            {u"Documents"},
                                            {u"LockMode"},
                                            {u"DraftInfo"},
                                            {u"Move"},
                                            {u"Delete"},
                                            {u"Approve"},
                                            {u"Disapprove"},
                                            {u"CreateResolutionRequestTask"},
                                            {u"CreateReplySendTask2"},
                                            {u"CreateOutDocumentSignTask"},
                                            {u"AssignToResolutionRoute"},
                                            {u"RemoveFromResolutionRoute"},
                                            {u"MessageId"},
                                            {u"CreateReplySendTask"}});
}

}  // namespace
