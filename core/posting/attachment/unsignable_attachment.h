#pragma once

// A document posted without a signature: its bytes inline, or the name they
// got on the shelf when they are too large to travel inline.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/posting/attachment/binary_attachment.h"

namespace Zendra::Api::Proto {
class Content_v3;
}
namespace Zendra::Api::Proto::Events {
class UnsignedContent;
}

namespace core::zendra::posting::attachment {

class UnsignableAttachment : public BinaryAttachment {
 public:
  explicit UnsignableAttachment(std::shared_ptr<api::BoxContext> context);
  UnsignableAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content);
  UnsignableAttachment(const UnsignableAttachment&) = default;
  ~UnsignableAttachment() override;

  // Content (1) when the bytes travel inline, else NameOnShelf (2) after
  // uploading them.
  void FillUnsignedContent(Zendra::Api::Proto::Events::UnsignedContent& out) const;
  void FillUnsignedContent(Zendra::Api::Proto::Content_v3& out) const;
};

}  // namespace core::zendra::posting::attachment
