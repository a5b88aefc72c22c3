#pragma once

// A reply body as a protobuf input stream: messages parse themselves from it.

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdint>
#include <memory>

#include "foundation/iostreams/stream.h"

namespace core::utils::http_transport {

class ProtobufInputStream : public google::protobuf::io::ZeroCopyInputStream {
 public:
  class ProtobufCopyingInputStream : public google::protobuf::io::CopyingInputStream {
   public:
    explicit ProtobufCopyingInputStream(std::unique_ptr<iostreams::IStream> body) : body_(std::move(body)) {}
    // Up to `size` bytes from the body's position; 0 at the end.
    int Read(void* buffer, int size) override;
    // Moves forward; past the end raises the stream's error.
    int Skip(int count) override;

   private:
    std::unique_ptr<iostreams::IStream> body_;
  };

  // `block_size` -1 takes the protobuf library's default.
  ProtobufInputStream(std::unique_ptr<iostreams::IStream> body, std::int32_t block_size);

  bool Next(const void** data, int* size) override { return adaptor_.Next(data, size); }
  void BackUp(int count) override { adaptor_.BackUp(count); }
  bool Skip(int count) override { return adaptor_.Skip(count); }
  int64_t ByteCount() const override { return adaptor_.ByteCount(); }

 private:
  ProtobufCopyingInputStream copyingStream_;  // destroyed after the adaptor
  google::protobuf::io::CopyingInputStreamAdaptor adaptor_;
};

}  // namespace core::utils::http_transport
