#pragma once

// The root of every document the system posts: the bytes and the box they
// are posted from. Contents larger than kShelfPartSize go to the service's
// shelf in parts, and only the name they got there travels in the message.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace core::zendra::api {
class BoxContext;
}

namespace core::zendra::posting::attachment {

inline constexpr std::size_t kShelfPartSize = 512000;

// Part `index` of `content` cut into kShelfPartSize pieces, copied.
std::vector<std::byte> MakeShelfPart(std::span<const std::byte> content, std::size_t index);

class BinaryAttachment {
 public:
  explicit BinaryAttachment(std::shared_ptr<api::BoxContext> context);
  BinaryAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content);
  virtual ~BinaryAttachment();

  std::span<const std::byte> GetContent() const { return content; }
  const std::vector<std::byte>& GetContentBytes() const { return content; }
  void SetContent(std::vector<std::byte> bytes);

  // Strictly larger than one shelf part: 512,000 bytes still travel inline.
  bool NeedsShelf() const { return content.size() > kShelfPartSize; }

  // Uploads the content under "__userId__/" + a new GUID and returns the
  // GUID's text. Every part but the last runs at once on the thread pool;
  // the last one is sent from this thread after all of them have ended, and
  // only when none failed. An empty content fails with E_EMPTY_CONTENT.
  std::string UploadToShelf() const;

  // The box the attachment was made for.
  const std::shared_ptr<api::BoxContext>& GetContext() const { return context; }

 private:
  std::shared_ptr<api::BoxContext> context;
  std::vector<std::byte> content;
};

}  // namespace core::zendra::posting::attachment
