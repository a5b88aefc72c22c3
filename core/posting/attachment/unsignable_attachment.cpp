/*
 * Fills either unsigned-content message from a BinaryAttachment through one template: the shelf
 * name returned by UploadToShelf when the attachment needs the shelf, otherwise its bytes inline.
 */
#include "core/posting/attachment/unsignable_attachment.h"

#include <utility>

#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace {

// Both message types have the same set_nameonshelf and set_content setters, so one body serves
// both overloads.
template <typename Message>
void Fill(const BinaryAttachment& attachment, Message& out) {
  if (attachment.NeedsShelf()) {
    out.set_nameonshelf(attachment.UploadToShelf());
  } else {
    const auto content = attachment.GetContent();
    // The pointer-and-size setter copies every byte into the bytes field, zero bytes included.
    out.set_content(reinterpret_cast<const char*>(content.data()), content.size());
  }
}

}  // namespace

UnsignableAttachment::UnsignableAttachment(std::shared_ptr<api::BoxContext> context)
    : BinaryAttachment(std::move(context)) {}

UnsignableAttachment::UnsignableAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content)
    : BinaryAttachment(std::move(context), std::move(content)) {}

UnsignableAttachment::~UnsignableAttachment() = default;

void UnsignableAttachment::FillUnsignedContent(Zendra::Api::Proto::Events::UnsignedContent& out) const {
  Fill(*this, out);
}

void UnsignableAttachment::FillUnsignedContent(Zendra::Api::Proto::Content_v3& out) const { Fill(*this, out); }

}  // namespace core::zendra::posting::attachment
