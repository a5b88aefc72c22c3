/*
 * Hands out the bytes of an owned stream from the position recorded at construction. Length counts
 * from there to the end, and rewind seeks back there.
 */
#include "foundation/libhttp/content.h"

namespace libhttp {

RequestStreamContent::RequestStreamContent(std::unique_ptr<iostreams::IStream> stream)
    : stream_(std::move(stream)), start_(stream_->position()) {}

RequestStreamContent::~RequestStreamContent() {
  stream_.reset();  // the stream first, then the headers
}

// Made at position 40 of a 100-byte stream, length is 60.
std::uint64_t RequestStreamContent::length() { return stream_->size() - start_; }

std::uint32_t RequestStreamContent::read(std::byte* buffer, std::uint32_t size) {
  return stream_->read({buffer, size});
}

bool RequestStreamContent::rewind() {
  stream_->seek(static_cast<std::int64_t>(start_), iostreams::SeekOrigin::Begin);
  return true;
}

}  // namespace libhttp
