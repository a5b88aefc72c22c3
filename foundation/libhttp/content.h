#pragma once

// Request bodies. The content's own headers are never sent: the client reads
// only "Content-Length" (a declared length that wins over length()) and
// "Transfer-Encoding" (containing "chunked": the body goes out in chunks).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/iostreams/stream.h"
#include "foundation/libhttp/headers.h"

namespace libhttp {

class HttpContent {
 public:
  virtual ~HttpContent() = default;
  virtual std::uint64_t length() = 0;
  // Up to `size` bytes; 0 at the end.
  virtual std::uint32_t read(std::byte* buffer, std::uint32_t size) = 0;
  // Back to the first byte, so that a resend writes the body again.
  virtual bool rewind() = 0;

  Headers headers;
};

// A body read from an owned stream, from the position the stream had when the
// content was made.
class RequestStreamContent : public HttpContent {
 public:
  explicit RequestStreamContent(std::unique_ptr<iostreams::IStream> stream);
  ~RequestStreamContent() override;

  std::uint64_t length() override;
  std::uint32_t read(std::byte* buffer, std::uint32_t size) override;
  bool rewind() override;

 private:
  std::unique_ptr<iostreams::IStream> stream_;
  std::uint64_t start_;
};

}  // namespace libhttp
