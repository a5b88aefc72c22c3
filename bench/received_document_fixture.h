#pragma once

// A received document whose message and contents a loopback server answers:
// the message with the document entity, its content left on the service (so
// that reading it downloads it), and a new core document over it, of a type
// with one title, as the document objects need it.

#include <cstdlib>
#include <memory>
#include <string>

#include "core/api/document/document.h"
#include "core/domain/box/box.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace bench {

constexpr char kReceivedBox[] = "11111111-2222-3333-4444-555555555555";
constexpr char kReceivedMessage[] = "00000001-1111-1111-1111-111111111111";
constexpr char kReceivedDocument[] = "00000001-eeee-eeee-eeee-eeeeeeeeeeee";

// A letter within the one box holding the document entity alone; further
// entities may be added before it is serialized.
inline Zendra::Api::Proto::Events::Message ReceivedLetter() {
  namespace proto = Zendra::Api::Proto;
  proto::Events::Message message;
  message.set_messageid(kReceivedMessage);
  message.set_timestampticks(0);
  message.set_extraticks3(0);
  message.set_fromboxid(kReceivedBox);
  message.set_extratext5("");
  message.set_toboxid(kReceivedBox);
  message.set_lockmode(proto::Events::None);
  message.set_messagetype(proto::Documents::Letter);
  auto* document = message.add_entities();
  document->set_entitytype(proto::Events::Attachment);
  document->set_entityid(kReceivedDocument);
  document->set_attachmenttype(static_cast<proto::Events::AttachmentType>(41));
  return message;
}

inline std::string Serialized(const Zendra::Api::Proto::Events::Message& message) {
  if (!message.IsInitialized()) std::abort();
  return message.SerializeAsString();
}

// A type of the given name, function and version with one title.
inline core::zendra::document::description::FlatDocumentTypeInfo OneTitleType(
    const core::zendra::document::description::DocumentTypeId& id) {
  namespace description = core::zendra::document::description;
  auto data = description::MakeEmptyFlatDocumentTypeData(id);
  auto title = std::make_shared<description::DocumentTitle>();
  title->MetadataItems = std::make_shared<description::MetadataInfoContainer>();
  title->EncryptedMetadataItems = std::make_shared<description::MetadataInfoContainer>();
  data->Version->Titles.push_back(title);
  return description::FlatDocumentTypeInfo(data);
}

// A new document of the letter, holding no message and no content.
inline std::shared_ptr<core::zendra::document::Document> ReceivedDocument(
    const core::zendra::document::description::FlatDocumentTypeInfo& type,
    const std::shared_ptr<core::zendra::box::Box>& box) {
  Zendra::Api::Proto::Documents::Document record;
  record.set_messageid(kReceivedMessage);
  record.set_entityid(kReceivedDocument);
  record.set_title("bench");
  return std::make_shared<core::zendra::document::Document>(core::zendra::document::DocumentAdapter(record), type,
                                                            box, box, box, nullptr, nullptr);
}

}  // namespace bench
