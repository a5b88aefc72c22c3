#pragma once

// Service messages built in tests: entities, letters, drafts and templates.

#include <cstdint>
#include <memory>
#include <string>

#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace fixtures {

// An organization with INN 7700000001, short name "Org", counteragent scope
// AllOrganizations and every field the wire requires; with one box when
// `boxId` is given.
Zendra::Api::Proto::Organization OrganizationWithBox(const std::string& orgId, const std::string& participantId,
                                                     const char* boxId, bool roaming = false);

// A power of attorney as the service describes it: issued by a person to
// Ivan Petrov, with every field the wire requires.
Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorney PowerOfAttorneyDescription(const std::string& registrationNumber,
                                                                                const std::string& issuerInn);

// Marks every field of a document record that the wire requires as present,
// each keeping the value it has (or its default).
void MarkRequiredPresent(Zendra::Api::Proto::Documents::Document& document);

inline constexpr char kMessageId[] = "11111111-1111-1111-1111-111111111111";
inline constexpr char kSenderBox[] = "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa";
inline constexpr char kRecipientBox[] = "bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb";

// Ticks of minute `n` after 2024-01-01 00:00 UTC.
std::int64_t Minute(int n);

Zendra::Api::Proto::Events::Entity Attachment(const std::string& id, const std::string& parentId,
                                              std::int32_t attachmentType, std::int64_t ticks);
Zendra::Api::Proto::Events::Entity Signature(const std::string& id, const std::string& parentId, std::int64_t ticks);

// A letter (message type 1) from the sender box to the recipient box.
class MessageBuilder {
 public:
  MessageBuilder();
  MessageBuilder& Type(std::int32_t messageType);
  MessageBuilder& Add(Zendra::Api::Proto::Events::Entity entity);
  // Adds the entity and returns it for further fields.
  Zendra::Api::Proto::Events::Entity& AddEntity(Zendra::Api::Proto::Events::Entity entity);
  Zendra::Api::Proto::Events::Message& Proto() { return *message; }
  std::shared_ptr<Zendra::Api::Proto::Events::Message> Build() const;

 private:
  std::shared_ptr<Zendra::Api::Proto::Events::Message> message;
};

// A letter with two documents and what answers them:
//   doc1 (UTD, type 41) <- sig1 (signature), res (resolution approve, 23),
//       req (request, 24 type 1), rej (signature rejection 28) <- rejsig,
//       rcpt (receipt 27) <- rcptsig
//   doc2 (nonformalized, type 0, file "b.pdf") <- rev (revocation request 29)
//       <- revsig (initiator's signature), <- revsig2 (other box's signature)
//   dfn (delivery failure notification 6), dropped
std::shared_ptr<Zendra::Api::Proto::Events::Message> LetterWithTwoDocuments();

}  // namespace fixtures
