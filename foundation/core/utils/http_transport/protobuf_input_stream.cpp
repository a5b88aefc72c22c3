/*
 * Feeds a reply body to protobuf. The adaptor buffers blocks that it pulls through the copying
 * stream's Read and Skip, and these forward to the owned body.
 */
#include "foundation/core/utils/http_transport/protobuf_input_stream.h"

namespace core::utils::http_transport {

int ProtobufInputStream::ProtobufCopyingInputStream::Read(void* buffer, int size) {
  // A size of zero or less reads nothing.
  if (size <= 0) return 0;
  return static_cast<int>(body_->read({static_cast<std::byte*>(buffer), static_cast<std::size_t>(size)}));
}

int ProtobufInputStream::ProtobufCopyingInputStream::Skip(int count) {
  body_->seek(count, iostreams::SeekOrigin::Current);
  return count;
}

ProtobufInputStream::ProtobufInputStream(std::unique_ptr<iostreams::IStream> body, std::int32_t block_size)
    : copyingStream_(std::move(body)), adaptor_(&copyingStream_, block_size) {}

}  // namespace core::utils::http_transport
