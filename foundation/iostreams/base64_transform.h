#pragma once

// Base64 of RFC 4648 section 4: the standard alphabet with "=" padding, no line
// breaks written. Decoding skips CR, LF, TAB and SP anywhere, drops "=" and
// blanks at the end of each piece, accepts input without padding, and fails
// with IOStreamsException 10 on any other character outside the alphabet, a
// lone final character included. Output produced before the failure has
// already reached the sink.

#include <cstddef>
#include <cstdint>

#include "foundation/iostreams/transform.h"

namespace iostreams {

template <typename In>
class ToBase64Transform;
template <typename In>
class FromBase64Transform;

template <>
class ToBase64Transform<std::byte> : public IToStringTransform<std::byte> {
 public:
  void transform(const std::byte* data, unsigned int count, const Sink& sink) override;
  void finish(const Sink& sink) override;
  unsigned int output_size(unsigned int count) const override { return 4 * (count / 3) + (count % 3 ? 4 : 0); }

 private:
  std::uint8_t pending_count_ = 0;
  std::uint8_t pending_[3] = {};
};

template <>
class FromBase64Transform<char> : public IFromStringTransform<char> {
 public:
  void transform(const char* data, unsigned int count, const Sink& sink) override;
  void finish(const Sink& sink) override;
  unsigned int output_size(unsigned int count) const override { return count / 4 * 3; }

 private:
  [[noreturn]] void Fail(const Sink& sink);

  std::uint8_t pending_count_ = 0;
  std::uint8_t pending_[4] = {};
};

}  // namespace iostreams
