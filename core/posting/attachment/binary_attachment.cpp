/*
 * Holds the bytes of a posted document with the box context they belong to, and uploads large
 * contents to the service's shelf. MakeShelfPart cuts the content into fixed-size pieces.
 * UploadToShelf sends every piece but the last in parallel, waits for them, and then sends the
 * last one with the final flag set, so the shelf receives the closing part after all the others.
 */
#include "core/posting/attachment/binary_attachment.h"

#include <algorithm>
#include <future>
#include <list>
#include <utility>

#include "core/api/box_context.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/core/utils/wait_all.h"
#include "foundation/errors/errors.h"
#include "foundation/libsystem/guid.h"

namespace core::zendra::posting::attachment {

std::vector<std::byte> MakeShelfPart(std::span<const std::byte> content, std::size_t index) {
  // Both bounds are clamped to the size, so an index past the end gives an empty vector instead of
  // an out-of-range copy.
  const std::size_t begin = std::min(content.size(), index * kShelfPartSize);
  const std::size_t end = std::min(content.size(), begin + kShelfPartSize);
  return std::vector<std::byte>(content.begin() + static_cast<std::ptrdiff_t>(begin),
                                content.begin() + static_cast<std::ptrdiff_t>(end));
}

BinaryAttachment::BinaryAttachment(std::shared_ptr<api::BoxContext> context) : context(std::move(context)) {}

BinaryAttachment::BinaryAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content)
    : context(std::move(context)), content(std::move(content)) {}

BinaryAttachment::~BinaryAttachment() = default;

void BinaryAttachment::SetContent(std::vector<std::byte> bytes) { content = std::move(bytes); }

std::string BinaryAttachment::UploadToShelf() const {
  if (content.empty()) throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT);

  // The GUID is returned without the "__userId__/" prefix that is used for the upload.
  const std::string name = libsystem::Guid::generate().to_string();
  const std::string nameOnShelf = "__userId__/" + name;
  // last is the index of the final part. For example, 1,200,000 bytes give last = 1,199,999 /
  // 512,000 = 2: parts 0 and 1 of 512,000 bytes run in parallel, and part 2 carries the remaining
  // 176,000. Exactly 512,000 bytes give last = 0, so there are no parallel parts.
  const std::size_t last = (content.size() - 1) / kShelfPartSize;

  std::list<std::future<void>> parts;
  for (std::size_t index = 0; index < last; ++index) {
    // The task may outlive this frame only if WaitAll is never reached, so
    // it owns its bytes, its name and a share of the context.
    parts.push_back(utils::RunAsync([context = context, part = MakeShelfPart(content, index), nameOnShelf,
                                     index]() mutable {
      context->ShelfUpload(std::move(part), nameOnShelf, static_cast<unsigned>(index), false);
    }));
  }
  utils::WaitAll(std::move(parts));

  // Only this call passes true, marking the part that closes the upload.
  context->ShelfUpload(MakeShelfPart(content, last), nameOnShelf, static_cast<unsigned>(last), true);
  return name;
}

}  // namespace core::zendra::posting::attachment
