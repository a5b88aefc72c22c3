// The box event feed against the loopback service: pages, the records made
// of their events, and the message cache that spares downloads.

#include "core/api/event_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reads/reads_fixture.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/jump_clock.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace {

using core::zendra::api::DocumentEventList;
using core::zendra::api::EventOperations;
using core::zendra::document::message::old::BoxEventRecord;
using test_support::Received;
using test_support::Reply;
namespace events = Zendra::Api::Proto::Events;

// Message ids of letters other than fixtures::kMessageId.
constexpr char kOther[] = "22222222-2222-2222-2222-222222222222";
constexpr char kSkipped[] = "33333333-3333-3333-3333-333333333333";

events::BoxEvent MessageEvent(const std::string& eventId, const events::Message& message) {
  events::BoxEvent event;
  event.set_eventid(eventId);
  *event.mutable_message() = message;
  return event;
}

// Builds a patch on `messageId` with the time fixed at Minute(30). `entities` are added as new
// entities. `patchedEntities` become entity patches carrying only an entity id.
events::BoxEvent PatchEvent(const std::string& eventId, const std::string& messageId,
                            const std::vector<events::Entity>& entities,
                            const std::vector<std::string>& patchedEntities = {}) {
  events::BoxEvent event;
  event.set_eventid(eventId);
  auto* patch = event.mutable_patch();
  patch->set_messageid(messageId);
  patch->set_timestampticks(fixtures::Minute(30));
  patch->set_extratext13("");
  patch->set_extrakind15(static_cast<events::MessagePatchEnum15>(0));
  for (const auto& entity : entities) *patch->add_entities() = entity;
  for (const auto& id : patchedEntities) patch->add_entitypatches()->set_entityid(id);
  return event;
}

// The attachment type decides the record type in the tests: 0 gives Accept and 27 gives
// Confirmation.
events::Entity SignatureOfType(const std::string& id, const std::string& parentId, std::int32_t attachmentType) {
  auto entity = fixtures::Signature(id, parentId, fixtures::Minute(20));
  entity.set_attachmenttype(static_cast<events::AttachmentType>(attachmentType));
  return entity;
}

// A letter of `id` with the entities, to our box.
events::Message Letter(const std::string& id, const std::vector<events::Entity>& entities) {
  fixtures::MessageBuilder builder;
  builder.Proto().set_messageid(id);
  builder.Proto().set_toboxid(reads::kBox);
  for (const auto& entity : entities) builder.Add(entity);
  return *builder.Build();
}

// A document record of the type, with every field the wire needs.
Zendra::Api::Proto::Documents::Document DocumentInfo(const std::string& entityId,
                                                     Zendra::Api::Proto::Documents::DocumentTypeEnum::DocumentType type) {
  Zendra::Api::Proto::Documents::Document document;
  document.set_messageid(fixtures::kMessageId);
  document.set_entityid(entityId);
  document.set_documenttype(type);
  fixtures::MarkRequiredPresent(document);
  return document;
}

// The first letter: doc1 (a UTD, attachment type 41, "a.xml") signed by sig1.
events::Message FirstLetter() {
  auto doc1 = fixtures::Attachment("doc1", "", 41, fixtures::Minute(1));
  doc1.set_filename("a.xml");
  *doc1.mutable_documentinfo() =
      DocumentInfo("doc1", Zendra::Api::Proto::Documents::DocumentTypeEnum::UniversalTransferDocument);
  return Letter(fixtures::kMessageId, {doc1, fixtures::Signature("sig1", "doc1", fixtures::Minute(2))});
}

// The service's feed: a page after each event id (an empty page after any
// other) and the versions of each message, handed out one per download,
// the last repeated.
class EventFeed : public ::testing::Test {
 protected:
  // Pages are keyed by the afterEventId query, and an unknown key gets an empty page. The mutex
  // guards the maps, because handlers and the test thread both touch them.
  EventFeed() {
    service.Handle("GET", "/V5/GetNewEvents", [this](const Received& request, std::size_t) {
      std::lock_guard lock(mutex);
      const auto page = pages.find(reads::Query(request.target, "afterEventId"));
      return Reply::With(200, page == pages.end() ? Page({}).SerializeAsString() : page->second);
    });
    service.Handle("GET", "/V5/GetMessage", [this](const Received& request, std::size_t) {
      std::lock_guard lock(mutex);
      auto& versions = messages[reads::Query(request.target, "messageId")];
      // A message with no versions answers 404 before its download counter is raised, so 404s are
      // never counted.
      if (versions.empty()) return Reply::With(404);
      const auto download = downloads[reads::Query(request.target, "messageId")]++;
      // The n-th download gets version n, and later ones repeat the last. For example, serving
      // {FirstLetter(), withDoc2} hands out FirstLetter first and withDoc2 on every later
      // download.
      return Reply::With(200, versions[std::min(download, versions.size() - 1)]);
    });
  }

  static events::BoxEventList Page(const std::vector<events::BoxEvent>& list, std::int32_t count = 0) {
    events::BoxEventList page;
    for (const auto& event : list) *page.add_events() = event;
    // `count` comes back as DocumentEventList::Count, and the tests expect the value of the last
    // page read.
    page.set_extranumber2(count);
    page.set_extrakind3(events::BoxEventListEnum3_0);
    return page;
  }

  // Replaces any earlier page after `eventId`.
  void After(const std::string& eventId, const std::vector<events::BoxEvent>& list, std::int32_t count = 0) {
    std::lock_guard lock(mutex);
    pages[eventId] = Page(list, count).SerializeAsString();
  }

  // Versions are appended per message id in the order given, and that order is the download order.
  void Serve(const std::vector<events::Message>& versions) {
    std::lock_guard lock(mutex);
    for (const auto& version : versions) messages[version.messageid()].push_back(version.SerializeAsString());
  }

  std::size_t Downloads(const std::string& messageId) {
    std::lock_guard lock(mutex);
    // An id never downloaded reads as 0 (operator[] inserts it).
    return downloads[messageId];
  }

  // Each request as "GetNewEvents after-id" or "GetMessage message-id".
  std::vector<std::string> Requests() const {
    std::vector<std::string> list;
    for (const auto& request : service.requests()) {
      // Any target that is not GetNewEvents is labelled GetMessage.
      if (request.target.find("/V5/GetNewEvents?") == 0)
        list.push_back("GetNewEvents " + reads::Query(request.target, "afterEventId"));
      else
        list.push_back("GetMessage " + reads::Query(request.target, "messageId"));
    }
    return list;
  }

  std::mutex mutex;
  std::map<std::string, std::string> pages;
  std::map<std::string, std::vector<std::string>> messages;
  std::map<std::string, std::size_t> downloads;
  // `clock` is handed to the feed, so sleep_for jumps the feed's time instantly. `service` and
  // `clock` are declared before `feed`, which needs both.
  test_support::JumpClock clock;
  test_support::TestService service;
  EventOperations feed{reads::OpenBox(service), clock};
};

// Entity id, document entity id, signature entity id, event type.
std::vector<std::string> Summary(const DocumentEventList& list) {
  std::vector<std::string> lines;
  for (const BoxEventRecord& record : list.Events)
    lines.push_back(record.GetEntityId() + " " + record.GetDocumentId().entityId + " " +
                    record.GetSignatureEntityId() + " " + record.GetEventType());
  return lines;
}

// With no events, LastEventId stays the id passed in after one request. An empty start id sends no
// afterEventId key at all.
TEST_F(EventFeed, AnEmptyFirstPageGivesNothingAfterOneRequest) {
  for (const std::string after : {"", "ev-0"}) {
    const auto before = service.request_count();
    const auto list = feed.GetDocumentEventList(after);
    EXPECT_TRUE(list.Events.empty());
    EXPECT_EQ(list.LastEventId, after);
    EXPECT_EQ(list.Count, 0);
    ASSERT_EQ(service.request_count(), before + 1);
    const auto target = service.requests().back().target;
    EXPECT_EQ(reads::Query(target, "boxId"), reads::kBox);
    EXPECT_TRUE(reads::HasKey(target, "includeDrafts"));
    EXPECT_EQ(reads::HasKey(target, "afterEventId"), !after.empty()) << target;
  }
}

TEST_F(EventFeed, PagesWhoseEventsYieldNothingArePassedOver) {
  auto skippedLetter = Letter(kSkipped, {fixtures::Attachment("x", "", 0, 0)});
  skippedLetter.set_extraflag9(true);
  auto skippedPatch = PatchEvent("e2", kOther, {fixtures::Attachment("y", "", 0, 0)});
  skippedPatch.mutable_patch()->set_extraflag4(true);
  events::BoxEvent empty;
  empty.set_eventid("e3");
  const auto orphan = fixtures::Attachment("ghost", "nowhere", 0, 0);
  Serve({Letter(kOther, {orphan}), FirstLetter()});
  // None of e1 to e5 yields a record. e1 and e2 carry the skip flags, e3 is empty, and e4 and e5
  // hold attachments whose parent "nowhere" is absent. So the feed asks again after e5, the page's
  // last event id.
  After("", {MessageEvent("e1", skippedLetter), skippedPatch, empty, MessageEvent("e4", Letter(kOther, {orphan})),
             PatchEvent("e5", kOther, {fixtures::Attachment("ghost2", "nowhere", 0, 0)})},
        7);
  After("e5", {MessageEvent("e6", FirstLetter())}, 9);

  const auto list = feed.GetDocumentEventList("");

  // The orphan of a fresh download costs nothing more; the one of a cached
  // message costs one reload, which finds nothing either.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GetNewEvents ", "GetMessage " + std::string(kOther),
                                                  "GetMessage " + std::string(kOther), "GetNewEvents e5",
                                                  std::string("GetMessage ") + fixtures::kMessageId}));
  // LastEventId and Count come from the last page, not the first, whose count was 7.
  EXPECT_EQ(list.LastEventId, "e6");
  EXPECT_EQ(list.Count, 9);
  ASSERT_EQ(list.Events.size(), 1u);
  const BoxEventRecord& record = list.Events[0];
  EXPECT_EQ(Summary(list), std::vector<std::string>{"doc1 doc1 sig1 New"});
  EXPECT_EQ(record.GetDocumentId().messageId, fixtures::kMessageId);
  EXPECT_EQ(record.GetEventId(), "e6");
  EXPECT_EQ(record.GetExtraText(), "a.xml");
  EXPECT_EQ(record.GetDocumentTypeName(), "UniversalTransferDocument");
  EXPECT_EQ(record.GetDirection(), "Inbound");
  EXPECT_EQ(record.GetCounteragentBoxId().Text(), fixtures::kSenderBox);
  EXPECT_EQ(record.GetTimestamp().ToTicks(),
            core::utils::DateTime(fixtures::Minute(0), core::utils::DateTime::kUtc).ToLocalTime().ToTicks());
}

TEST_F(EventFeed, SignaturesJoinTheirDocumentInTheSameEventOrStandAlone) {
  const auto sig2 = SignatureOfType("sig2", "doc1", 0);
  const auto rcpt = fixtures::Attachment("rcpt", "doc1", 27, fixtures::Minute(21));
  const auto rcptsig = fixtures::Signature("rcptsig", "rcpt", fixtures::Minute(22));
  const auto sig3 = SignatureOfType("sig3", "doc1", 27);
  auto letter = FirstLetter();
  for (const auto& entity : {sig2, rcpt, rcptsig, sig3}) *letter.add_entities() = entity;
  const auto docA = fixtures::Attachment("docA", "", 0, 0);
  const auto twice = Letter(kOther, {docA, fixtures::Signature("sA1", "docA", 0), fixtures::Signature("sA2", "docA", 0)});
  Serve({letter, twice});
  // p1 gives Accept for sig2. In p2, rcpt and its signature rcptsig arrive together and form one
  // Confirmation record. In p3, sig3 with type 27 stands alone as Confirmation. In m2, docA's two
  // signatures yield one New record with the first, sA1.
  After("", {PatchEvent("p1", fixtures::kMessageId, {sig2}), PatchEvent("p2", fixtures::kMessageId, {rcpt, rcptsig}),
             PatchEvent("p3", fixtures::kMessageId, {sig3}), MessageEvent("m2", twice)},
        4);

  const auto list = feed.GetDocumentEventList("");

  EXPECT_EQ(Summary(list), (std::vector<std::string>{"sig2 doc1 sig2 Accept", "rcpt doc1 rcptsig Confirmation",
                                                     "sig3 doc1 sig3 Confirmation", "docA docA sA1 New"}));
  // All three patches share one download of kMessageId, so the cache serves the later ones.
  EXPECT_EQ(Downloads(fixtures::kMessageId), 1u);
  EXPECT_EQ(list.LastEventId, "m2");
  EXPECT_EQ(list.Count, 4);
}

TEST_F(EventFeed, EntityPatchesYieldARecordEachThatResolves) {
  auto letter = FirstLetter();
  *letter.add_entities() = fixtures::Attachment("rcpt", "doc1", 27, 0);
  Serve({letter});
  After("", {MessageEvent("m1", FirstLetter())});
  // The first call downloads and caches the letter that holds rcpt.
  ASSERT_EQ(feed.GetDocumentEventList("").Events.size(), 1u);
  After("m1", {PatchEvent("p1", fixtures::kMessageId, {}, {"doc1", "missing", "rcpt"})});

  const auto list = feed.GetDocumentEventList("m1");

  // "missing" yields no record. doc1 and rcpt each yield MetaModify with themselves as document
  // entity and no signature.
  EXPECT_EQ(Summary(list), (std::vector<std::string>{"doc1 doc1  MetaModify", "rcpt rcpt  MetaModify"}));
  // The type is the one of the document that the patched entity belongs to.
  EXPECT_EQ(list.Events[1].GetDocumentTypeName(), "UniversalTransferDocument");
  EXPECT_EQ(Downloads(fixtures::kMessageId), 2u);  // the missing entity reloads the cached message once
}

TEST_F(EventFeed, TheMessageCacheOutlivesItsLifetimeAndTakesAReloadedMessage) {
  auto withDoc2 = FirstLetter();
  *withDoc2.add_entities() = fixtures::Attachment("doc2", "", 0, 0);
  Serve({FirstLetter(), withDoc2});
  After("", {MessageEvent("e1", FirstLetter())});
  After("e1", {PatchEvent("e2", fixtures::kMessageId, {}, {"doc1"})});
  After("e2", {PatchEvent("e3", fixtures::kMessageId, {SignatureOfType("s9", "doc2", 0)})});
  After("e3", {PatchEvent("e4", fixtures::kMessageId, {}, {"doc2"})});

  ASSERT_EQ(feed.GetDocumentEventList("").Events.size(), 1u);
  // The jump takes the clock past kCacheLifetime. The next call still resolves doc1 from the cache
  // with no download.
  clock.sleep_for(EventOperations::kCacheLifetime + std::chrono::seconds(1));
  EXPECT_EQ(Summary(feed.GetDocumentEventList("e1")), std::vector<std::string>{"doc1 doc1  MetaModify"});
  EXPECT_EQ(Downloads(fixtures::kMessageId), 1u);
  // s9 names doc2, which is absent from the cached copy. The reload gets withDoc2, the second
  // version.
  EXPECT_EQ(Summary(feed.GetDocumentEventList("e2")), std::vector<std::string>{"s9 doc2 s9 Accept"});
  EXPECT_EQ(Downloads(fixtures::kMessageId), 2u);
  EXPECT_EQ(Summary(feed.GetDocumentEventList("e3")), std::vector<std::string>{"doc2 doc2  MetaModify"});
  // doc2 now resolves from the reloaded copy, so the download count stays at 2.
  EXPECT_EQ(Downloads(fixtures::kMessageId), 2u);
}

TEST_F(EventFeed, AFeedWhoseLastEventIdDoesNotAdvanceEndsWithAnError) {
  events::BoxEvent nothing;
  nothing.set_eventid("e1");
  events::BoxEvent unnamed;
  unnamed.set_eventid("");
  After("", {nothing});
  After("e1", {nothing});  // the same page for ever
  After("e7", {unnamed});  // would start the feed over
  struct Case {
    std::string after;
    std::size_t requests;
  };
  // From "", the page ends at e1 and then repeats, so the error comes on the second request. From
  // "e1", that page's last id equals the start, and from "e7" the last id is empty. Both fail
  // after one request.
  for (const Case& row : {Case{"", 2}, Case{"e1", 1}, Case{"e7", 1}}) {
    const auto before = service.request_count();
    try {
      feed.GetDocumentEventList(row.after);
      ADD_FAILURE() << "listed after " << row.after;
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR") << row.after;
    }
    EXPECT_EQ(service.request_count() - before, row.requests) << row.after;
  }
}

}  // namespace
