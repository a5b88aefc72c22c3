#pragma once

// A cursor over DER: reads one element's header at a time and never reads
// past the end it was given; and the header of an element to write.

#include <cstddef>
#include <cstdint>

namespace zplatform::crypt {

struct DerElement {
  const std::uint8_t* start = nullptr;  // the identifier octet
  std::size_t headerSize = 0;
  std::size_t contentSize = 0;
  std::uint8_t firstOctet = 0;
  const std::uint8_t* content() const { return start + headerSize; }
  std::size_t size() const { return headerSize + contentSize; }
};

// Reads the element at the front of [data, data + size). False when the
// header is malformed, uses the indefinite length, or the content runs past
// the end.
inline bool ReadDerElement(const std::uint8_t* data, std::size_t size, DerElement& element) {
  if (size < 2) return false;
  std::size_t pos = 1;
  if ((data[0] & 0x1F) == 0x1F) {  // tag number in further octets
    while (pos < size && (data[pos] & 0x80) != 0) ++pos;
    if (pos >= size) return false;
    ++pos;
  }
  if (pos >= size) return false;
  const std::uint8_t first = data[pos++];
  std::size_t length = 0;
  if (first < 0x80) {
    length = first;
  } else {
    const std::size_t count = first & 0x7F;
    if (count == 0 || count > sizeof(std::size_t) - 1 || size - pos < count) return false;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | data[pos++];
  }
  if (length > size - pos) return false;
  element.start = data;
  element.headerSize = pos;
  element.contentSize = length;
  element.firstOctet = data[0];
  return true;
}

// The size of a one-octet tag and the definite length `length`.
inline std::size_t DerHeaderSize(std::size_t length) {
  std::size_t size = 2;
  if (length >= 0x80)
    for (std::size_t rest = length; rest != 0; rest >>= 8) ++size;
  return size;
}

// Writes `tag` and the definite length `length` (DerHeaderSize octets) at
// `out`; returns where the content goes.
inline std::uint8_t* WriteDerHeader(std::uint8_t tag, std::size_t length, std::uint8_t* out) {
  *out++ = tag;
  if (length < 0x80) {
    *out++ = static_cast<std::uint8_t>(length);
    return out;
  }
  const std::size_t count = DerHeaderSize(length) - 2;
  *out++ = static_cast<std::uint8_t>(0x80 | count);
  for (std::size_t i = count; i-- > 0;) *out++ = static_cast<std::uint8_t>(length >> (8 * i));
  return out;
}

}  // namespace zplatform::crypt
