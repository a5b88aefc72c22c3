// The box's event feed as a host script reads it, late-bound: the events of
// Box.GetDocumentEventList, their texts and time, the document each one
// concerns, and the event's file and signature saved to the host's paths.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/session/box.h"
#include "operations_fixture.h"
#include "support/environment.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using namespace operations;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace events = Zendra::Api::Proto::Events;

constexpr HRESULT kEmptyEntityId = static_cast<HRESULT>(0x800404C2u);
constexpr HRESULT kUnsupportedParameter = static_cast<HRESULT>(0x80040496u);
constexpr char kSignature[] = "00000009-5555-5555-5555-555555555555";
constexpr char kReceipt[] = "00000004-4444-4444-4444-444444444444";

std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Message 1: the UTD "act.xml" (entity 1) with its signature, received from
// the sender box at minute 5. The feed after "" holds the letter (e1) and a
// patch (e2) that brings a receipt without a signature and an entity
// without an id; the feed after e2 is empty.
class BoxEvents : public BoxService {
 protected:
  BoxEvents() {
    auto letter = Letter(MessageId(1), {1});
    letter.set_timestampticks(fixtures::Minute(5));
    auto* document = letter.mutable_entities(0);
    document->set_filename("act.xml");
    document->mutable_documentinfo()->set_documenttype(
        Zendra::Api::Proto::Documents::DocumentTypeEnum::UniversalTransferDocument);
    *letter.add_entities() = fixtures::Signature(kSignature, EntityId(1), fixtures::Minute(6));
    Serve(letter);

    events::BoxEvent received;
    received.set_eventid("e1");
    *received.mutable_message() = letter;
    events::BoxEvent patched;
    patched.set_eventid("e2");
    auto* patch = patched.mutable_patch();
    patch->set_messageid(MessageId(1));
    patch->set_timestampticks(fixtures::Minute(30));
    patch->set_extratext13("");
    patch->set_extrakind15(static_cast<events::MessagePatchEnum15>(0));
    auto receipt = fixtures::Attachment(kReceipt, EntityId(1), 27, fixtures::Minute(30));
    receipt.set_filename("receipt.xml");
    *patch->add_entities() = receipt;
    auto unnamed = fixtures::Attachment("", EntityId(1), 27, fixtures::Minute(30));
    unnamed.set_filename("lost.xml");
    *patch->add_entities() = unnamed;
    ServeEvents({received, patched});
    contents = {{EntityId(1), std::string("act\0\xff", 5)}, {kSignature, "SIG"}, {kReceipt, ""}};
    service.Handle("GET", "/V4/GetEntityContent", [this](const Received& request, std::size_t) {
      const auto found = contents.find(QueryValue(request.target, "entityId"));
      return found == contents.end() ? Reply::With(404, "no such entity") : Reply::With(200, found->second);
    });
    ATL::CComPtr<IBox> made = CBox::Wrap(context);
    box = LateBoundObject(made.p);
    std::filesystem::create_directories(directory);
  }
  ~BoxEvents() override { std::filesystem::remove_all(directory); }

  std::vector<LateBoundObject> List(const std::u16string& after) {
    const CallResult list = box.Call(u"GetDocumentEventList", {after});
    EXPECT_TRUE(list.ok()) << list;
    std::vector<LateBoundObject> items;
    for (LONG i = 0, n = list.Object().Get(u"Count").Long(); i < n; ++i)
      items.push_back(list.Object().Call(u"GetItem", {static_cast<int>(i)}).Object());
    return items;
  }

  std::u16string Path(const char* name) const { return (directory / name).u16string(); }

  ztest::TimeZoneFor zone{"Asia/Tokyo"};  // +09:00, no daylight time
  std::map<std::string, std::string> contents;
  LateBoundObject box;
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("box-events-" + std::to_string(::getpid()));
};

TEST_F(BoxEvents, MembersKeepTheirIds) {
  const auto events = List(u"");
  ASSERT_FALSE(events.empty());
  views_test::ExpectMemberIds(events[0], {{u"Timestamp"},
                                          {u"eventId"},
                                          {u"DocumentId"},
                                          {u"DocumentType"},
                                          {u"DocumentDirection"},
                                          {u"EventType"},
                                          {u"CounteragentId"},
                                          {u"GetDocument"},
                                          {u"GetFileContent"},
                                          {u"GetSignatureContent"}});
}

TEST_F(BoxEvents, EventsReadTheirRecordsInTheFeedsOrder) {
  const auto events = List(u"");
  ASSERT_EQ(events.size(), 3u);
  const LateBoundObject& letter = events[0];
  EXPECT_EQ(letter.Get(u"eventId").Text(), u"e1");
  // The message id and the entity id, without a separator.
  const std::u16string id = letter.Get(u"DocumentId").Text();
  EXPECT_EQ(id.size(), 72u);
  EXPECT_EQ(id, U16(MessageId(1) + EntityId(1)));
  EXPECT_EQ(letter.Get(u"DocumentType").Text(), u"UniversalTransferDocument");
  EXPECT_EQ(letter.Get(u"DocumentDirection").Text(), u"Inbound");
  EXPECT_EQ(letter.Get(u"EventType").Text(), u"New");
  // The sender's box in the legacy address form.
  EXPECT_EQ(letter.Get(u"CounteragentId").Text(), u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@edi.zendra.ru");
  // 2024-01-01 00:05 UTC is 09:05 in Tokyo.
  const CallResult time = letter.Get(u"Timestamp");
  ASSERT_EQ(time.vt(), VT_DATE) << time;
  EXPECT_NEAR(time.Double(), 45292.0 + (9 * 60 + 5) / 1440.0, 0.5 / 86400);

  EXPECT_EQ(events[1].Get(u"eventId").Text(), u"e2");
  EXPECT_EQ(events[1].Get(u"DocumentId").Text(), id);
  EXPECT_NEAR(events[1].Get(u"Timestamp").Double(), 45292.0 + (9 * 60 + 30) / 1440.0, 0.5 / 86400);
  EXPECT_EQ(events[2].Get(u"eventId").Text(), u"e2");

  // The host goes on from the last event it received.
  EXPECT_TRUE(List(u"e2").empty());
}

TEST_F(BoxEvents, FileAndSignatureGoToTheHostsPathsUnderTheEventsNames) {
  views_test::RecordedEvents usage;
  const auto events = List(u"");
  ASSERT_EQ(events.size(), 3u);
  // The path ends at its first NUL.
  const CallResult file = events[0].Call(u"GetFileContent", {Path("a.bin") + u'\0' + u"tail"});
  ASSERT_TRUE(file.ok()) << file;
  EXPECT_EQ(file.Text(), u"act.xml");
  EXPECT_EQ(ReadFile(directory / "a.bin"), std::string("act\0\xff", 5));
  const CallResult signature = events[0].Call(u"GetSignatureContent", {Path("a.sig")});
  ASSERT_TRUE(signature.ok()) << signature;
  EXPECT_EQ(signature.Text(), u"act.xmlSGN.sgn");
  EXPECT_EQ(ReadFile(directory / "a.sig"), "SIG");

  // An empty entity replaces an existing file with an empty one.
  std::ofstream(directory / "receipt.bin") << "old";
  const CallResult receipt = events[1].Call(u"GetFileContent", {Path("receipt.bin")});
  ASSERT_TRUE(receipt.ok()) << receipt;
  EXPECT_EQ(receipt.Text(), u"receipt.xml");
  EXPECT_EQ(std::filesystem::file_size(directory / "receipt.bin"), 0u);

  EXPECT_EQ(usage.Take(), (std::vector<std::string>{"Box.GetDocumentEventList", "BoxEvent.GetFileContent",
                                                    "BoxEvent.GetSignatureContent", "BoxEvent.GetFileContent"}));
}

TEST_F(BoxEvents, AnEventWithoutTheEntityAsksAndWritesNothing) {
  const auto events = List(u"");
  ASSERT_EQ(events.size(), 3u);
  const auto downloads = service.sent("/V4/GetEntityContent");
  // The receipt came without a signature; the last entity without an id.
  const std::pair<const LateBoundObject*, const char16_t*> cases[] = {
      {&events[1], u"GetSignatureContent"},
      {&events[2], u"GetFileContent"},
  };
  for (const auto& [event, member] : cases) {
    const CallResult failed = event->Call(member, {Path("none.bin")});
    EXPECT_EQ(failed.error(), kEmptyEntityId) << failed;
    EXPECT_EQ(failed.source, u"BoxEvent." + std::u16string(member));
    EXPECT_FALSE(std::filesystem::exists(directory / "none.bin"));
  }
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), downloads);
}

TEST_F(BoxEvents, GetDocumentFetchesTheDocumentAnewOnEveryCall) {
  const auto events = List(u"");
  ASSERT_FALSE(events.empty());
  const auto before = service.sent("/V5/GetMessage");
  const CallResult first = events[0].Call(u"GetDocument");
  const CallResult second = events[0].Call(u"GetDocument");
  ASSERT_TRUE(first.ok()) << first;
  ASSERT_TRUE(second.ok()) << second;
  EXPECT_EQ(first.Object().Get(u"DocumentId").Text(), U16(MessageId(1) + EntityId(1)));
  EXPECT_NE(first.Object().get(), second.Object().get());
  EXPECT_EQ(service.sent("/V5/GetMessage"), before + 2);

  // The service no longer holds the document: the id is named, as the box's
  // own lookup names it.
  Serve(Letter(MessageId(1), {}));
  const CallResult gone = events[0].Call(u"GetDocument");
  EXPECT_EQ(gone.error(), kUnsupportedParameter) << gone;
  EXPECT_EQ(gone.source, u"BoxEvent.GetDocument");
  EXPECT_NE(gone.description.find(U16(MessageId(1) + EntityId(1))), std::u16string::npos) << gone;
}

TEST_F(BoxEvents, GetDocumentPicksItsOwnDocumentOutOfAPackage) {
  const auto events = List(u"");
  ASSERT_FALSE(events.empty());
  // The event's document is now the second of a package, then also after an
  // attachment that has no document record.
  auto package = Letter(MessageId(1), {2, 1});
  auto note = fixtures::Attachment("0000000c-cccc-cccc-cccc-cccccccccccc", "", 0, fixtures::Minute(0));
  note.set_filename("note.pdf");
  for (const bool withNote : {false, true}) {
    if (withNote) *package.add_entities() = note;
    Serve(package);
    const CallResult found = events[0].Call(u"GetDocument");
    ASSERT_TRUE(found.ok()) << found;
    EXPECT_EQ(found.Object().Get(u"DocumentId").Text(), U16(MessageId(1) + EntityId(1))) << withNote;
  }

  // Its document left the package; the other one is not handed out instead.
  Serve(Letter(MessageId(1), {2}));
  const CallResult gone = events[0].Call(u"GetDocument");
  EXPECT_EQ(gone.error(), kUnsupportedParameter) << gone;
  EXPECT_NE(gone.description.find(U16(MessageId(1) + EntityId(1))), std::u16string::npos) << gone;
}

}  // namespace
