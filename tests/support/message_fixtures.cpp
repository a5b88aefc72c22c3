/*
 * Builds the protobuf messages that tests feed to the component: an organization, a power of
 * attorney, a document record with its required fields marked present, and event messages with
 * their entities. MessageBuilder owns one Message seeded with fixed ids and a timestamp. Add and
 * AddEntity append entities in call order, and Build hands out a copy, so a builder can keep
 * changing after it has built. LetterWithTwoDocuments uses these pieces to lay out one letter
 * whose entities refer to their parents by id.
 */
#include "support/message_fixtures.h"

#include <utility>

namespace fixtures {

Zendra::Api::Proto::Organization OrganizationWithBox(const std::string& orgId, const std::string& participantId,
                                                     const char* boxId, bool roaming) {
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid(orgId);
  organization.set_inn("7700000001");
  organization.set_shortname("Org");
  organization.set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization.set_fnsparticipantid(participantId);
  organization.set_isroaming(roaming);
  // A null boxId leaves boxes empty. A given one adds exactly one box, with its two extra text
  // fields set to empty so that they count as present.
  if (boxId) {
    auto* box = organization.add_boxes();
    box->set_boxid(boxId);
    box->set_extratext2("");
    box->set_extratext6("");
  }
  return organization;
}

// Setting a field to its own value marks it present.
#define PRESENT(message, field) (message).set_##field((message).field())

// Each PRESENT call sets a field to the value it already reads. The mutable_ accessors also create
// the submessages that hold those fields, so all of them exist afterwards.
void MarkRequiredPresent(Zendra::Api::Proto::Documents::Document& document) {
  PRESENT(document, extranumber4);
  PRESENT(document, typenamedid);
  PRESENT(document, documentfunction);
  PRESENT(document, workflowid);
  PRESENT(document, title);
  PRESENT(*document.mutable_recipientreceiptmetadata(), receiptstatus);
  PRESENT(*document.mutable_confirmationmetadata(), receiptstatus);
  PRESENT(*document.mutable_confirmationmetadata(), datetimeticks);
  PRESENT(document, recipientresponsestatus);
  PRESENT(*document.mutable_amendmentrequestmetadata(), amendmentflags);
  PRESENT(*document.mutable_amendmentrequestmetadata(), receiptstatus);
  PRESENT(document, lockmode);
  PRESENT(*document.mutable_senderreceiptmetadata(), receiptstatus);
  PRESENT(document, version);
  PRESENT(*document.mutable_docflowstatus()->mutable_primarystatus(), severity);
}

#undef PRESENT

namespace events = Zendra::Api::Proto::Events;

// 600000000 ticks make one minute, so Minute(2) is the base plus 1200000000 and Minute(0) is the
// base itself; a negative n goes back before it.
std::int64_t Minute(int n) { return 638396640000000000LL + static_cast<std::int64_t>(n) * 600000000LL; }

events::Entity Attachment(const std::string& id, const std::string& parentId, std::int32_t attachmentType,
                          std::int64_t ticks) {
  events::Entity entity;
  entity.set_entitytype(events::Attachment);
  entity.set_entityid(id);
  // An empty parentId leaves the parent field unset rather than set to empty.
  if (!parentId.empty()) entity.set_parententityid(parentId);
  // The number goes into the enum field unchanged, so type numbers such as 41 or 29 can be passed
  // directly.
  entity.set_attachmenttype(static_cast<events::AttachmentType>(attachmentType));
  entity.set_creationtimeticks(ticks);
  return entity;
}

events::Entity Signature(const std::string& id, const std::string& parentId, std::int64_t ticks) {
  events::Entity entity;
  entity.set_entitytype(events::Signature);
  entity.set_entityid(id);
  // Unlike Attachment, this sets the parent id even when it is empty.
  entity.set_parententityid(parentId);
  entity.set_creationtimeticks(ticks);
  return entity;
}

// The extra ticks and text fields are set to zero and empty so that they are present; the type is
// Letter until Type changes it.
MessageBuilder::MessageBuilder() : message(std::make_shared<events::Message>()) {
  message->set_messageid(kMessageId);
  message->set_timestampticks(Minute(0));
  message->set_extraticks3(0);
  message->set_fromboxid(kSenderBox);
  message->set_extratext5("");
  message->set_toboxid(kRecipientBox);
  message->set_lockmode(events::None);
  message->set_messagetype(Zendra::Api::Proto::Documents::Letter);
}

MessageBuilder& MessageBuilder::Type(std::int32_t messageType) {
  message->set_messagetype(static_cast<Zendra::Api::Proto::Documents::MessageType>(messageType));
  return *this;
}

MessageBuilder& MessageBuilder::Add(events::Entity entity) {
  *message->add_entities() = std::move(entity);
  return *this;
}

events::Entity& MessageBuilder::AddEntity(events::Entity entity) {
  auto* added = message->add_entities();
  *added = std::move(entity);
  // The reference points into the message's repeated field; each caller below finishes with it
  // before adding again.
  return *added;
}

// A deep copy: a later Add on the builder does not reach messages already built.
std::shared_ptr<events::Message> MessageBuilder::Build() const { return std::make_shared<events::Message>(*message); }

std::shared_ptr<events::Message> LetterWithTwoDocuments() {
  MessageBuilder letter;
  // doc1 and doc2 both carry Minute(1), and every answer to them gets a later minute, from 2 to
  // 11.
  letter.AddEntity(Attachment("doc1", "", 41, Minute(1))).set_filename("a.xml");
  letter.Add(Signature("sig1", "doc1", Minute(2)));
  letter.AddEntity(Attachment("res", "doc1", 23, Minute(3)))
      .mutable_resolutioninfo()
      ->set_resolutiontype(events::Approve);
  auto& request = letter.AddEntity(Attachment("req", "doc1", 24, Minute(4)));
  request.mutable_resolutionrequestinfo()->set_requesttype(events::SignatureRequest);
  request.mutable_resolutionrequestinfo()->set_author("boss");
  letter.Add(Attachment("rej", "doc1", 28, Minute(5)));
  letter.AddEntity(Signature("rejsig", "rej", Minute(6))).set_authoruserid("u");
  letter.Add(Attachment("rcpt", "doc1", 27, Minute(7)));
  letter.Add(Signature("rcptsig", "rcpt", Minute(8)));
  letter.AddEntity(Attachment("doc2", "", 0, Minute(1))).set_filename("b.pdf");
  auto& revocation = letter.AddEntity(Attachment("rev", "doc2", 29, Minute(9)));
  revocation.mutable_revocationrequestinfo()->set_initiatorboxid(kSenderBox);
  revocation.set_authoruserid("initiator");
  letter.AddEntity(Signature("revsig", "rev", Minute(10))).set_signerboxid(kSenderBox);
  letter.AddEntity(Signature("revsig2", "rev", Minute(11))).set_signerboxid(kRecipientBox);
  // dfn has no parent and takes the last minute, 12.
  letter.Add(Attachment("dfn", "", 6, Minute(12)));
  return letter.Build();
}

Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorney PowerOfAttorneyDescription(const std::string& registrationNumber,
                                                                                const std::string& issuerInn) {
  namespace poa = Zendra::Api::Proto::PowersOfAttorney;
  poa::PowerOfAttorney description;
  description.mutable_fullid()->set_registrationnumber(registrationNumber);
  description.mutable_fullid()->set_issuerinn(issuerInn);
  description.mutable_issuer()->set_issuertype(poa::PhysicalEntity);
  description.mutable_issuer()->mutable_physicalentity()->set_inn("770000000002");
  description.mutable_confidant()->mutable_fullname()->set_lastname("Petrov");
  description.mutable_confidant()->mutable_fullname()->set_firstname("Ivan");
  description.mutable_confidant()->set_inn("770000000001");
  // Zero ticks are set on both dates so that the dates are present even at their default value.
  description.mutable_begindate()->set_ticks(0);
  description.mutable_enddate()->set_ticks(0);
  description.mutable_permissions()->set_jointpermissions("Personal");
  return description;
}

}  // namespace fixtures
