#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Zendra::Api::Proto {
class DocumentId;
}

namespace core::zendra::document {

// One document: the id of the message that carries it and the id of its
// entity in that message, both as the service sends them.
class DocumentId {
 public:
  DocumentId(std::string messageId, std::string entityId);
  explicit DocumentId(const Zendra::Api::Proto::DocumentId& proto);
  // The text form: characters 0-35 are the message id, 36-71 the entity id
  // (shorter when the text is). Fewer than 36 characters raise
  // std::out_of_range "invalid string position".
  explicit DocumentId(std::string_view text);

  // The message id immediately followed by the entity id.
  std::string ToString() const;
  // Fills both fields of `proto`, marking them present.
  void ToProto(Zendra::Api::Proto::DocumentId& proto) const;

  friend bool operator==(const DocumentId& a, const DocumentId& b) {
    return a.messageId == b.messageId && a.entityId == b.entityId;
  }

  std::string messageId;
  std::string entityId;
};

}  // namespace core::zendra::document

// FNV-1a over the text form.
template <>
struct std::hash<core::zendra::document::DocumentId> {
  std::size_t operator()(const core::zendra::document::DocumentId& id) const;
};
