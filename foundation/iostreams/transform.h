#pragma once

// Buffered text transforms: bytes to characters or characters to bytes, piece
// by piece, with the output handed to a sink about once per 4 KiB. Use: make
// one, call `transform` for each piece in order, then `finish` once; `finish`
// leaves the transform empty and ready for another conversion.

#include <cstdint>
#include <functional>
#include <vector>

namespace iostreams {

using Sink = std::function<void(const char* data, unsigned int count)>;

template <typename In, typename Out>
class ITransform {
 public:
  virtual ~ITransform() = default;
  // A null `data` does nothing.
  virtual void transform(const In* data, unsigned int count, const Sink& sink) = 0;
  virtual void finish(const Sink& sink) = 0;
};

template <typename In, typename Out>
class StringTransform : public ITransform<In, Out> {
 public:
  // How many output elements `count` input elements make (for reserving).
  virtual unsigned int output_size(unsigned int count) const = 0;

 protected:
  static constexpr std::uint32_t kBufferSize = 4096;

  StringTransform() : buffer_(kBufferSize) {}
  void Flush(const Sink& sink) {
    sink(reinterpret_cast<const char*>(buffer_.data()), waiting_);
    waiting_ = 0;
  }
  void MakeRoom(std::uint32_t count, const Sink& sink) {
    if (waiting_ + count > kBufferSize) Flush(sink);
  }

  std::uint32_t waiting_ = 0;
  std::vector<Out> buffer_;
};

template <typename In>
class IToStringTransform : public StringTransform<In, char> {};

template <typename In>
class IFromStringTransform : public StringTransform<In, char> {};

}  // namespace iostreams
