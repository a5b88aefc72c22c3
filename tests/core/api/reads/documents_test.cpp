// The box context's document search, docflows, messages, events and simple
// document actions against the loopback service.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/domain/document/message/old/event_message.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "core/domain/message/message_info.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "reads_fixture.h"
#include "support/message_fixtures.h"
#include "tests/schemas/wire.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::document::DocumentId;
using reads::HasKey;
using reads::Query;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;

// Holds documents from through from+count-1, with index keys "k<i>" and message ids "m<i>", and
// each page reports total. Page(100, 100, 250) holds k100 to k199, so the next request's cursor is
// k199. When withKeys is false the keys stay unset.
proto::Documents::DocumentList Page(int from, int count, int total, bool withKeys = true) {
  proto::Documents::DocumentList page;
  page.set_totalcount(total);
  for (int i = from; i < from + count; ++i) {
    auto* document = page.add_documents();
    if (withKeys) document->set_indexkey("k" + std::to_string(i));
    document->set_messageid("m" + std::to_string(i));
    document->set_entityid("e");
    fixtures::MarkRequiredPresent(*document);
  }
  return page;
}

class ReadsTest : public ::testing::Test {
 protected:
  // Returns the requests whose target starts with prefix, in arrival order; rfind at position 0
  // tests only the start.
  std::vector<Received> Sent(const std::string& prefix) const {
    std::vector<Received> sent;
    for (auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) sent.push_back(request);
    return sent;
  }

  // Serves the pages by the cursor each request carries ("" for the first).
  void ServePages(std::map<std::string, proto::Documents::DocumentList> pages) {
    // The pages are copied into the handler, so the caller's map may go out of scope. A cursor
    // without a page gets 404, which is how a test ends a search with an error.
    service.Handle("GET", "/V3/GetDocuments", [pages](const Received& request, std::size_t) {
      const auto page = pages.find(Query(request.target, "afterIndexKey"));
      return page == pages.end() ? Reply::With(404, "no such page") : Reply::With(200, page->second.SerializeAsString());
    });
  }

  TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context = reads::OpenBox(service);
};

// Sets every field, so each filter query key must appear on every page request.
core::zendra::api::GetDocumentsFilter EveryKey() {
  core::zendra::api::GetDocumentsFilter filter;
  filter.BoxId = core::zendra::id::BoxId(std::string_view("99999999-8888-7777-6666-555555555555"));
  filter.CounteragentBoxId = core::zendra::id::BoxId(std::string_view(fixtures::kRecipientBox));
  filter.Category = "Any.Inbound";
  filter.DepartmentId = "dep";
  filter.FromDepartmentId = "from-dep";
  filter.ToDepartmentId = "to-dep";
  // Gives fixtures::Minute(minute) as a UTC time; the two document dates lie one day apart.
  const auto day = [](int minute) { return core::utils::DateTime(fixtures::Minute(minute), core::utils::DateTime::kUtc); };
  filter.FromDocumentDate = day(0);
  filter.ToDocumentDate = day(60 * 24);
  filter.FromSendDate = day(1);
  filter.ToSendDate = day(2);
  filter.ExcludeSubdepartments = true;
  return filter;
}

TEST_F(ReadsTest, ASearchFollowsTheLastIndexKeyOfEachPageWithEveryFilterKeyAndTheContextsBox) {
  // Pages of 100, 100, 50 and 0 documents under the cursors "", k99, k199 and k249; each cursor is
  // the last key of the page before it.
  ServePages({{"", Page(0, 100, 250)}, {"k99", Page(100, 100, 250)}, {"k199", Page(200, 50, 250)},
              {"k249", Page(250, 0, 250)}});
  // A maximum of 0 sets no limit.
  const auto list = context->GetDocuments(EveryKey(), 0);

  ASSERT_EQ(list.documents_size(), 250);
  // The pages are joined in order.
  for (int i = 0; i < 250; ++i) ASSERT_EQ(list.documents(i).messageid(), "m" + std::to_string(i));
  EXPECT_EQ(list.totalcount(), 250);
  const auto sent = Sent("/V3/GetDocuments");
  ASSERT_EQ(sent.size(), 4u);
  const std::vector<std::string> cursors{"", "k99", "k199", "k249"};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const std::string& target = sent[i].target;
    EXPECT_EQ(Query(target, "boxId"), reads::kBox);
    for (const char* key : {"filterCategory", "counteragentBoxId", "timestampFromTicks", "timestampToTicks",
                            "fromDocumentDate", "toDocumentDate", "departmentId", "fromDepartmentId",
                            "toDepartmentId", "excludeSubdepartments"})
      EXPECT_TRUE(HasKey(target, key)) << key << " in " << target;
    // The first request carries no cursor, which Query reads as "".
    EXPECT_EQ(Query(target, "afterIndexKey"), cursors[i]);
    // Only the cursor changes from page to page.
    if (i > 0) {
      // The first target has no afterIndexKey, so each later target is the first one with the
      // cursor appended.
      EXPECT_EQ(target, sent[0].target + "&afterIndexKey=" + cursors[i]);
    }
  }
}

TEST_F(ReadsTest, ASearchStopsAtItsMaximumOrAtAFullPageWithoutCuttingTheList) {
  // Worked cases: with no maximum and a total of 250, pages of 100, 100, 50 and an empty one take
  // four requests. A maximum of 100 stops after the first page. A maximum of 150 stops after the
  // second, keeping all 200 documents rather than cutting to 150. A maximum of 250 stops after the
  // third. Totals of 100 and 40 end at the first page of 100.
  const struct {
    unsigned maxCount;
    int total;  // TotalCount of every page
    std::size_t requests;
    int documents;
  } cases[] = {
      {0, 250, 4, 250}, {100, 250, 1, 100}, {150, 250, 2, 200}, {250, 250, 3, 250},
      // A page holding at least TotalCount documents is the last.
      {0, 100, 1, 100}, {0, 40, 1, 100},
  };
  for (const auto& c : cases) {
    TestService fresh;
    auto box = reads::OpenBox(fresh);
    const std::map<std::string, proto::Documents::DocumentList> pages{{"", Page(0, 100, c.total)},
                                                                       {"k99", Page(100, 100, c.total)},
                                                                       {"k199", Page(200, 50, c.total)},
                                                                       {"k249", Page(250, 0, c.total)}};
    fresh.Handle("GET", "/V3/GetDocuments", [&pages](const Received& request, std::size_t) {
      return Reply::With(200, pages.at(Query(request.target, "afterIndexKey")).SerializeAsString());
    });
    const auto list = box->GetDocuments(core::zendra::api::GetDocumentsFilter(), c.maxCount);
    EXPECT_EQ(list.documents_size(), c.documents) << c.maxCount << " " << c.total;
    EXPECT_EQ(fresh.request_count(), c.requests) << c.maxCount << " " << c.total;
  }
}

TEST_F(ReadsTest, ASearchWhoseCursorDoesNotAdvanceFailsInsteadOfAskingForEver) {
  // "repeated" ends its second page with k99 again. "older" goes from k99 to k100 and then back to
  // k99. "empty" gives no key to continue from.
  const struct {
    const char* name;
    std::map<std::string, proto::Documents::DocumentList> pages;
    std::size_t requests;
  } cases[] = {
      // The second page ends with the first page's key.
      {"repeated", {{"", Page(0, 100, 250)}, {"k99", Page(0, 100, 250)}}, 2},
      // A later page repeats a key further back.
      {"older", {{"", Page(0, 100, 250)}, {"k99", Page(100, 1, 250)}, {"k100", Page(0, 100, 250)}}, 3},
      // A page without keys would start the search again.
      {"empty", {{"", Page(0, 100, 250, false)}}, 1},
  };
  for (const auto& c : cases) {
    TestService fresh;
    auto box = reads::OpenBox(fresh);
    fresh.Handle("GET", "/V3/GetDocuments", [&c](const Received& request, std::size_t) {
      return Reply::With(200, c.pages.at(Query(request.target, "afterIndexKey")).SerializeAsString());
    });
    try {
      box->GetDocuments(core::zendra::api::GetDocumentsFilter(), 0);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Exception& e) {
      // The error's text is only the common client error id.
      EXPECT_EQ(std::string(e.what()), "E_ZENDRA_CLIENT_COMMON_ERROR") << c.name;
    }
    // The search stops at the page that failed to advance.
    EXPECT_EQ(fresh.request_count(), c.requests) << c.name;
  }
}

TEST_F(ReadsTest, ASearchThatFailsOnALaterPageLosesThePagesReadSoFar) {
  // Only the first page is served, so the request for k99 gets 404.
  ServePages({{"", Page(0, 100, 250)}});
  // The error ends the search, and no partial list is returned.
  EXPECT_THROW(context->GetDocuments(core::zendra::api::GetDocumentsFilter(), 0), WebException);
  EXPECT_EQ(service.request_count(), 2u);
}

// A letter's message as the service sends it.
std::string Letter(int messageType) {
  // Builds one attachment "doc" with content size 3 and one signature of it. messageType is set as
  // given, so a caller can make a letter of any type.
  fixtures::MessageBuilder letter;
  letter.Type(messageType);
  letter.AddEntity(fixtures::Attachment("doc", "", 41, fixtures::Minute(1))).mutable_content()->set_size(3);
  letter.Add(fixtures::Signature("sig", "doc", fixtures::Minute(2)));
  return letter.Build()->SerializeAsString();
}

TEST_F(ReadsTest, MessagesAreReadWithoutEntityContentAndMadeInThisBox) {
  service.Script("GET", "/V5/GetMessage", Reply::With(200, Letter(1)));
  // Passing true adds originalSignature to the target, as the first expected target shows.
  const auto message = context->GetMessage(DocumentId(fixtures::kMessageId, "doc"), true);
  ASSERT_EQ(message.GetTrees().size(), 1u);
  // The signature hangs under the attachment as its only child.
  EXPECT_EQ(message.GetTrees()[0]->GetRoot()->GetChildren().size(), 1u);
  EXPECT_EQ(message.GetMessageInfo()->box, context->GetBox());

  // The event message asks for the whole message, with no entity id, and holds both entities flat.
  const auto event = context->GetEventMessage(fixtures::kMessageId);
  EXPECT_EQ(event->GetEntities().size(), 2u);

  const auto sent = Sent("/V5/GetMessage");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, std::string("/V5/GetMessage?boxId=") + reads::kBox + "&messageId=" + fixtures::kMessageId +
                                "&entityId=doc&originalSignature");
  EXPECT_EQ(sent[1].target, std::string("/V5/GetMessage?boxId=") + reads::kBox + "&messageId=" + fixtures::kMessageId);
}

TEST_F(ReadsTest, OnlyATemplateIsReadAsATemplate) {
  // Each round scripts one reply for one GetTemplate call. Types 1 and 2 fail with id 708, and
  // type 3 is read as a template in this box.
  for (int type : {1, 2, 3}) {
    service.Script("GET", "/V5/GetMessage", Reply::With(200, Letter(type)));
    if (type != 3) {
      try {
        context->GetTemplate(fixtures::kMessageId);
        ADD_FAILURE() << type;
      } catch (const Exception& e) {
        EXPECT_EQ(e.GetId(), 708) << type;
      }
      continue;
    }
    const auto templ = context->GetTemplate(fixtures::kMessageId);
    EXPECT_EQ(templ->GetMessageInfo()->messageType, 3);
    EXPECT_EQ(templ->GetMessageInfo()->box, context->GetBox());
  }
}

// A docflow entry that holds every required field, from hand-built bytes.
proto::Docflow::DocumentWithDocflowV3 Docflow(const std::vector<std::string>& letters) {
  const std::string participants = wire::bytes(1, wire::bytes(1, "from")) + wire::vint(4, 0);
  const std::string info =
      wire::bytes(1, wire::bytes(1, "Nonformalized") + wire::bytes(2, "default") + wire::bytes(3, "v1")) +
      wire::vint(2, 3) + wire::vint(3, 0) + wire::bytes(4, participants) + wire::vint(5, 2) + wire::bytes(6, "x") +
      wire::bytes(10, "") + wire::bytes(11, wire::vint(1, 0) + wire::bytes(2, "packet")) + wire::vint(12, 1) +
      wire::vint(13, 0) + wire::vint(14, 0);
  const std::string attachment = wire::bytes(1, wire::bytes(2, "a.xml") + wire::bytes(3, "Title")) +
                                 wire::bytes(4, "content-type");
  const std::string docflow = wire::bytes(1, wire::vint(1, 1) + wire::bytes(2, attachment) + wire::vint(6, 3)) +
                              wire::bytes(5, wire::vint(1, 0) + wire::vint(7, 2)) + wire::bytes(14, wire::bytes(1, ""));
  // The hand-built bytes must parse, which EXPECT_TRUE checks. The template's sender and created
  // letters are then set through the generated setters, with each letter id appended in order.
  proto::Docflow::DocumentWithDocflowV3 document;
  const bool parsed = document.ParseFromString(wire::bytes(1, wire::bytes(1, "m") + wire::bytes(2, "e")) +
                                               wire::bytes(2, wire::bytes(1, "event") + wire::bytes(2, wire::fixed64(1, 1))) +
                                               wire::bytes(3, info) + wire::bytes(4, docflow));
  EXPECT_TRUE(parsed);
  auto* templ = document.mutable_documentinfo()->mutable_templateinfo();
  templ->mutable_participants()->mutable_sender()->set_boxid("from");
  templ->mutable_participants()->set_extraflag4(false);
  for (const auto& letter : letters) templ->add_createdletterids(letter);
  return document;
}

TEST_F(ReadsTest, TheDocumentsOfATemplateShareItsEntityId) {
  proto::Docflow::GetDocflowBatchResponseV3 reply;
  *reply.add_documents() = Docflow({"letter-1", "letter-2"});
  // The first reply lists one document with two created letters. The second has an empty body,
  // which parses as an empty reply.
  service.Script("POST", "/V3/GetDocflows", {Reply::With(200, reply.SerializeAsString()), Reply::With(200, "")});
  // Built from a type 3 letter, so its root entity is "doc".
  const auto message = core::zendra::message::Message(context->GetBox(), std::make_shared<proto::Events::Message>(
                                                                              [] {
                                                                                proto::Events::Message m;
                                                                                m.ParseFromString(Letter(3));
                                                                                return m;
                                                                              }()));
  const auto& entity = message.GetTrees()[0]->GetRoot();

  // One id per created letter, each keeping the template entity's id "doc".
  const auto ids = context->GetDocflows(entity);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], DocumentId("letter-1", "doc"));
  EXPECT_EQ(ids[1], DocumentId("letter-2", "doc"));
  proto::Docflow::GetDocflowBatchRequest request;
  // The batch request holds one entry, for the template entity.
  ASSERT_TRUE(request.ParseFromString(service.requests()[0].body));
  ASSERT_EQ(request.requests_size(), 1);
  EXPECT_EQ(request.requests(0).documentid().messageid(), fixtures::kMessageId);
  EXPECT_EQ(request.requests(0).documentid().entityid(), "doc");
  EXPECT_EQ(Query(service.requests()[0].target, "boxId"), reads::kBox);

  // A reply that lists no document gives no id.
  EXPECT_TRUE(context->GetDocflows(entity).empty());
}

TEST_F(ReadsTest, APacketsPagesAreReadInOrderUntilTheServiceGivesNoKey) {
  // Builds a reply page with one document of the given entity. A non-null next becomes
  // nextIndexKey; null leaves it unset.
  const auto page = [](const std::string& entity, const char* next) {
    proto::Docflow::GetDocflowsByPacketIdResponseV3 page;
    auto* fetched = page.add_documents();
    *fetched->mutable_document() = Docflow({});
    fetched->mutable_document()->mutable_documentid()->set_entityid(entity);
    fetched->set_extratext2("");
    if (next) page.set_nextindexkey(next);
    return page.SerializeAsString();
  };
  const core::zendra::id::PacketId packet(std::string_view("77777777-0000-0000-0000-000000000000"));
  // With no key or with an empty key, reading ends after one page. p1 followed by no key reads two
  // pages. p1, p2 and then p1 again throws on the repeated key after three requests.
  const struct {
    std::vector<std::string> replies;
    std::vector<std::string> entities;  // empty: the read fails
  } cases[] = {
      {{page("a", nullptr)}, {"a"}},
      {{page("a", "")}, {"a"}},
      {{page("a", "p1"), page("b", nullptr)}, {"a", "b"}},
      {{page("a", "p1"), page("b", "p2"), page("c", "p1")}, {}},
  };
  for (const auto& c : cases) {
    TestService fresh;
    auto box = reads::OpenBox(fresh);
    std::vector<Reply> replies;
    for (const auto& body : c.replies) replies.push_back(Reply::With(200, body));
    fresh.Script("POST", "/V3/GetDocflowsByPacketId", replies);
    std::size_t pages = 0;
    std::vector<std::string> read;
    const auto readAll = [&] {
      box->GetDocflowsByPacketId(packet, [&](proto::Docflow::GetDocflowsByPacketIdResponseV3& page) {
        ++pages;
        for (const auto& fetched : page.documents()) read.push_back(fetched.document().documentid().entityid());
      });
    };
    // An empty entity list marks a case that is expected to throw.
    if (c.entities.empty()) {
      EXPECT_THROW(readAll(), Exception);
    } else {
      readAll();
      EXPECT_EQ(pages, c.replies.size());
      EXPECT_EQ(read, c.entities);
    }
    const auto sent = fresh.requests();
    ASSERT_EQ(sent.size(), c.replies.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      proto::Docflow::GetDocflowsByPacketIdRequest request;
      ASSERT_TRUE(request.ParseFromString(sent[i].body));
      EXPECT_EQ(request.packetid(), packet.Text());
      // The first request has no cursor. Each later one carries the previous page's key, p1 and
      // then p2, which the cases keep in that order.
      EXPECT_EQ(request.has_afterindexkey(), i > 0);
      if (i > 0) {
        EXPECT_EQ(request.afterindexkey(), "p" + std::to_string(i));
      }
    }
  }
}

TEST_F(ReadsTest, EventPagesAndEventsAreReturnedAsRead) {
  proto::Events::BoxEventList page;
  page.set_extrakind3(static_cast<proto::Events::BoxEventListEnum3>(0));
  for (const char* id : {"e1", "e2"}) {
    auto* event = page.add_events();
    event->set_eventid(id);
  }
  proto::Events::BoxEventList empty;
  empty.set_extrakind3(static_cast<proto::Events::BoxEventListEnum3>(0));
  // Two replies in order: the page of two events, then the empty page.
  service.Script("GET", "/V5/GetNewEvents",
                 {Reply::With(200, page.SerializeAsString()), Reply::With(200, empty.SerializeAsString())});
  service.Script("GET", "/V2/GetEvent", Reply::With(200, page.events(1).SerializeAsString()));

  const auto first = context->GetNewEvents("");
  ASSERT_EQ(first.events_size(), 2);
  EXPECT_EQ(first.events(1).eventid(), "e2");
  // Asking after e2 gets the empty page.
  EXPECT_EQ(context->GetNewEvents("e2").events_size(), 0);
  EXPECT_EQ(context->GetEvent("e2").eventid(), "e2");

  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 3u);
  // includeDrafts is always sent; afterEventId is sent only for a non-empty id.
  EXPECT_EQ(sent[0].target, std::string("/V5/GetNewEvents?boxId=") + reads::kBox + "&includeDrafts");
  EXPECT_EQ(sent[1].target, std::string("/V5/GetNewEvents?boxId=") + reads::kBox + "&includeDrafts&afterEventId=e2");
  EXPECT_EQ(sent[2].target, std::string("/V2/GetEvent?boxId=") + reads::kBox + "&eventId=e2");
}

TEST_F(ReadsTest, SimpleActionsSendTheirRequestAndCheckOnlyTheStatus) {
  const DocumentId document("m1", "e1");
  const std::string box = reads::kBox;
  // Delete and Restore name the entity documentId, where MarkAsRead calls it entityId. An empty
  // entity id leaves the parameter out, and MoveDocuments carries no query.
  const struct {
    std::function<void(core::zendra::api::BoxContext&)> call;
    const char* method;
    std::string target;
  } cases[] = {
      {[&](auto& c) { c.MarkAsRead(document); }, "POST", "/MarkAsRead?boxId=" + box + "&messageId=m1&entityId=e1"},
      {[&](auto& c) { c.Delete(document); }, "POST", "/Delete?boxId=" + box + "&messageId=m1&documentId=e1"},
      {[&](auto& c) { c.Delete(DocumentId("m1", "")); }, "POST", "/Delete?boxId=" + box + "&messageId=m1"},
      {[&](auto& c) { c.Restore(document); }, "POST", "/Restore?boxId=" + box + "&messageId=m1&documentId=e1"},
      {[&](auto& c) { c.RecycleDraft("d1"); }, "POST", "/RecycleDraft?boxId=" + box + "&draftId=d1"},
      {[&](auto& c) {
         proto::Documents::DocumentsMoveOperation operation;
         operation.set_boxid(box);
         operation.set_todepartmentid("dep");
         c.MoveDocuments(operation);
       },
       "POST", "/MoveDocuments"},
  };
  for (const auto& c : cases) {
    TestService fresh;
    auto context = reads::OpenBox(fresh);
    // The reply body is ignored; only the status decides the outcome.
    fresh.Fallback([](const Received&) { return Reply::With(200, "ignored"); });
    c.call(*context);
    // The same call now fails, and the service's 500 arrives as a WebException.
    fresh.Fallback([](const Received&) { return Reply::With(500, "broken"); });
    try {
      c.call(*context);
      ADD_FAILURE() << c.target;
    } catch (const WebException& e) {
      EXPECT_EQ(e.status, 500) << c.target;
    }
    const auto sent = fresh.requests();
    // Exactly two requests per case, so nothing is retried.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, c.method);
    EXPECT_EQ(sent[0].target, c.target);
  }
}

TEST_F(ReadsTest, EntityContentIsTheReplyBody) {
  // The body holds an embedded NUL, and all three bytes come back.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, std::string("a\0b", 3)));
  EXPECT_EQ(context->GetEntityContent(DocumentId("m1", "e1")), std::string("a\0b", 3));
  EXPECT_EQ(service.requests()[0].target,
            std::string("/V4/GetEntityContent?boxId=") + reads::kBox + "&messageId=m1&entityId=e1");
}

}  // namespace
