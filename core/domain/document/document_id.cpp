/*
 * Builds, prints and converts document ids. The text form joins the two ids with no separator, and
 * the string_view constructor splits it back at a fixed width of 36 characters. The std::hash
 * specialization hashes that same text.
 */
#include "core/domain/document/document_id.h"

#include <stdexcept>
#include <utility>

#include "core/domain/id/fnv1a.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::document {

namespace {
constexpr std::size_t kGuidLength = 36;
}

DocumentId::DocumentId(std::string messageId, std::string entityId)
    : messageId(std::move(messageId)), entityId(std::move(entityId)) {}

DocumentId::DocumentId(const Zendra::Api::Proto::DocumentId& proto)
    : messageId(proto.messageid()), entityId(proto.entityid()) {}

DocumentId::DocumentId(std::string_view text) {
  // Example: a 72-character text gives two 36-character halves. A 50-character text gives a
  // 14-character entity id, because substr stops at the end. A 36-character text gives an empty
  // entity id.
  if (text.size() < kGuidLength) throw std::out_of_range("invalid string position");
  messageId = std::string(text.substr(0, kGuidLength));
  entityId = std::string(text.substr(kGuidLength, kGuidLength));
}

std::string DocumentId::ToString() const { return messageId + entityId; }

void DocumentId::ToProto(Zendra::Api::Proto::DocumentId& proto) const {
  proto.set_messageid(messageId);
  proto.set_entityid(entityId);
}

}  // namespace core::zendra::document

// Equal ids give equal text, so they also give equal hashes, as operator== requires.
std::size_t std::hash<core::zendra::document::DocumentId>::operator()(
    const core::zendra::document::DocumentId& id) const {
  return core::zendra::id::Fnv1a(id.ToString());
}
