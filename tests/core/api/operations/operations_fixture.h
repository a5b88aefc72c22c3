/*
 * Provides a gtest fixture whose constructor wires the loopback service: a type catalogue holding
 * only the UTD type, a box record built from whatever box id is asked for, message lookups
 * answered from `messages`, and a key-value get and put over `store`. Tests put data in with Serve
 * or by writing `store` before calling the code under test, and read back what was asked with
 * Sent. The handlers and Serve share `messages` and `store` under `lock`. The free helpers build
 * UTD records, letters and packet replies with every field set, so their serialised form carries
 * every field.
 */
#pragma once

// A box over the loopback service that knows the UTD type, answers every box
// lookup, serves the messages put in `messages` and keeps a key-value store.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "document_fixtures.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"

namespace operations {

namespace proto = Zendra::Api::Proto;
using test_support::Received;
using test_support::Reply;

// Message `n` and its entity `n` as GUID texts.
inline std::string MessageId(int n) { return "0000000" + std::to_string(n) + "-1111-1111-1111-111111111111"; }
// Like MessageId, this gives the 36-character GUID shape only for a one-digit n; 12 would make a
// 37-character text.
inline std::string EntityId(int n) { return "0000000" + std::to_string(n) + "-eeee-eeee-eeee-eeeeeeeeeeee"; }

// A UTD record with every field the wire requires.
inline proto::Documents::Document WireRecord(const std::string& messageId, const std::string& entityId) {
  auto record = document_fixtures::Record(messageId, entityId, 1);
  // Setting a field, even to its default or to the value it already reads as, marks it present, so
  // the serialised record carries it; the set_x(x()) lines below exist for that.
  record.set_extranumber4(0);
  record.set_workflowid(0);
  record.set_title("");
  record.mutable_recipientreceiptmetadata()->set_receiptstatus(record.recipientreceiptmetadata().receiptstatus());
  auto* confirmation = record.mutable_confirmationmetadata();
  confirmation->set_receiptstatus(confirmation->receiptstatus());
  confirmation->set_datetimeticks(0);
  record.set_recipientresponsestatus(record.recipientresponsestatus());
  auto* amendment = record.mutable_amendmentrequestmetadata();
  amendment->set_amendmentflags(0);
  amendment->set_receiptstatus(amendment->receiptstatus());
  record.set_lockmode(record.lockmode());
  record.mutable_senderreceiptmetadata()->set_receiptstatus(record.senderreceiptmetadata().receiptstatus());
  // Creating the empty submessage is enough to make it present.
  record.mutable_docflowstatus()->mutable_primarystatus();
  return record;
}

// A letter holding one UTD per entity number, in that order.
inline proto::Events::Message Letter(const std::string& messageId, const std::vector<int>& entities) {
  fixtures::MessageBuilder letter;
  letter.Proto().set_messageid(messageId);
  int minute = 1;
  for (int n : entities) {
    // Each entity gets the next minute, so the attachments carry increasing times in the order
    // given.
    auto& entity = letter.AddEntity(fixtures::Attachment(EntityId(n), "", 41, fixtures::Minute(minute++)));
    *entity.mutable_documentinfo() = WireRecord(messageId, EntityId(n));
  }
  // Returns a copy of the built message, which the caller may keep or change.
  return *letter.Build();
}

// A UTD of a packet reply, inbound from the other box, with every field the
// wire requires.
inline void AddPacketDocument(proto::Docflow::GetDocflowsByPacketIdResponseV3& reply, const std::string& messageId,
                              const std::string& entityId) {
  auto* fetched = reply.add_documents();
  fetched->set_extratext2("");
  auto* document = fetched->mutable_document();
  document->mutable_documentid()->set_messageid(messageId);
  document->mutable_documentid()->set_entityid(entityId);
  document->mutable_lastevent()->set_eventid("event");
  document->mutable_lastevent()->mutable_timestamp()->set_ticks(fixtures::Minute(1));
  auto* info = document->mutable_documentinfo();
  info->mutable_fullversion()->set_typenamedid("UniversalTransferDocument");
  info->mutable_fullversion()->set_function("СЧФДОП");
  info->mutable_fullversion()->set_version("utd970");
  info->set_messagetype(proto::Documents::Letter);
  info->set_workflowid(0);
  info->mutable_documentparticipants()->mutable_sender()->set_boxid(document_fixtures::kOtherBox);
  info->mutable_documentparticipants()->set_extraflag4(false);
  info->set_documentdirection(proto::Documents::Inbound);
  info->set_extratext6("");
  // An empty links submessage, present on the wire; the attachment below is made present the same
  // way.
  info->mutable_documentlinks();
  // An unlocked packet, as none of the fields here locks the document.
  info->mutable_packetinfo()->set_lockmode(proto::Events::None);
  info->set_isread(false);
  info->set_isdeleted(false);
  info->set_extraflag14(false);
  auto* title = document->mutable_docflow()->mutable_sendertitle();
  title->set_isfinished(false);
  title->mutable_attachment()->mutable_attachment();
  title->mutable_attachment()->set_contenttypeid("");
  title->set_sendersignaturestatus(static_cast<proto::Documents::SenderSignatureStatus>(1));
  document->mutable_docflow()->mutable_docflowstatus()->mutable_primarystatus();
}

inline std::string QueryValue(const std::string& target, const std::string& key) {
  // Matches the first "key=" anywhere in the target, including inside a longer parameter name; no
  // URL decoding is done. An absent key gives "".
  const auto at = target.find(key + "=");
  if (at == std::string::npos) return {};
  const auto from = at + key.size() + 1;
  // With no later '&', find gives npos and the count runs past the end, so substr takes the rest.
  // For "?boxId=b&messageId=m" and key "messageId" this gives "m".
  return target.substr(from, target.find('&', from) - from);
}

class BoxService : public ::testing::Test {
 protected:
  BoxService() {
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = document_fixtures::UtdType();
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Handle("GET", "/GetBox", [](const Received& request, std::size_t) {
      const auto id = QueryValue(request.target, "boxId");
      proto::Box box;
      box.set_boxid(id);
      box.set_extratext2("");
      box.set_extratext6("");
      auto* organization = box.mutable_organization();
      // Keeps the last twelve characters of a GUID box id; an id shorter than 24 characters would
      // make substr throw.
      organization->set_orgid("0000000a-0000-0000-0000-" + id.substr(24));
      organization->set_inn("7700000002");
      organization->set_shortname("Org of " + id);
      organization->set_counteragentscope(proto::AllOrganizations);
      organization->set_fnsparticipantid("2BM-" + id);
      organization->set_isroaming(false);
      return Reply::With(200, box.SerializeAsString());
    });
    service.Handle("GET", "/V5/GetMessage", [this](const Received& request, std::size_t) {
      std::lock_guard guard(lock);
      const auto found = messages.find(QueryValue(request.target, "messageId"));
      // Ids never passed to Serve fail with 404 and this body.
      if (found == messages.end()) return Reply::With(404, "no such message");
      return Reply::With(200, found->second.SerializeAsString());
    });
    namespace kv = proto::KeyValueStorage;
    service.Handle("POST", "/V2/KeyValueStorageGet", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiGetRequest asked;
      asked.ParseFromString(request.body);
      kv::KeyValueStorageApiGetResponse reply;
      std::lock_guard guard(lock);
      // Only keys present in `store` are answered; missing ones are left out of the reply, not
      // sent as empty values.
      for (const auto& key : asked.keys()) {
        const auto found = store.find(key);
        if (found == store.end()) continue;
        auto* entry = reply.add_entries();
        entry->set_key(key);
        entry->set_value(found->second);
      }
      return Reply::With(200, reply.SerializeAsString());
    });
    service.Handle("POST", "/V2/KeyValueStoragePut", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiPutRequest put;
      put.ParseFromString(request.body);
      std::lock_guard guard(lock);
      // Writes into the same map the get reads, so a value put is seen by later gets.
      for (const auto& entry : put.entries()) store[entry.key()] = entry.value();
      return Reply::With(200);
    });
  }

  void Serve(const proto::Events::Message& message) {
    std::lock_guard guard(lock);
    // Replaces any earlier message with the same id, which lets a test change a message between
    // calls.
    messages[message.messageid()] = message;
  }

  // The event feed: `events` on the first page (after ""), nothing after any
  // event id.
  void ServeEvents(const std::vector<proto::Events::BoxEvent>& events) {
    proto::Events::BoxEventList page;
    for (const auto& event : events) *page.add_events() = event;
    // Set to the number of events on the first page.
    page.set_extranumber2(static_cast<std::int32_t>(events.size()));
    page.set_extrakind3(proto::Events::BoxEventListEnum3_0);
    proto::Events::BoxEventList empty;
    empty.set_extrakind3(proto::Events::BoxEventListEnum3_0);
    service.Handle("GET", "/V5/GetNewEvents",
                   [first = page.SerializeAsString(), rest = empty.SerializeAsString()](const Received& request,
                                                                                        std::size_t) {
                     // An empty or absent afterEventId gets the events; any other gets the empty
                     // page, so a reader that pages on stops after one round.
                     return Reply::With(200, QueryValue(request.target, "afterEventId").empty() ? first : rest);
                   });
  }

  // The UTD type whose title 0 is described by a schema (one required
  // attribute "Id" of the element "File"; title 1 has none), and a title
  // parse that answers that element with the posted bytes as its "Id".
  void ServeTitleSchema() {
    auto type = document_fixtures::UtdType(2);
    // The schema address points back at this service, so its download is served by the script
    // below.
    type.mutable_functions(0)->mutable_versions(0)->mutable_titles(0)->set_userdataxsdurl(service.url() +
                                                                                           "/xsd/utd.xsd");
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = type;
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Script("GET", "/xsd/utd.xsd",
                   Reply::With(200,
                               "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"File\">"
                               "<xs:complexType><xs:attribute name=\"Id\" use=\"required\"/></xs:complexType>"
                               "</xs:element></xs:schema>"));
    service.Handle("POST", "/ParseTitleXml", [](const Received& request, std::size_t) {
      // Wraps the posted body in the "File" element as its Id attribute, without escaping.
      return Reply::With(200, "<File Id=\"" + request.body + "\"/>");
    });
  }

  // The requests whose target starts with `prefix`, in arrival order.
  std::vector<Received> Sent(const std::string& prefix) const {
    std::vector<Received> matching;
    for (auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) matching.push_back(request);
    return matching;
  }

  // Declared before `context`, which is built from service.url(); members are built in declaration
  // order, so this order must stay.
  test_support::TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context = document_fixtures::MakeContext(service.url());
  // Guards `messages` and `store` between the handlers and the test's own writes.
  std::mutex lock;
  std::map<std::string, proto::Events::Message> messages;
  std::map<std::string, std::string> store;
};

}  // namespace operations
