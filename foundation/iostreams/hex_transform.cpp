/*
 * Turns each byte into two lower-case hexadecimal digits in the shared output buffer and passes
 * them on when the buffer fills or on finish.
 */
#include "foundation/iostreams/hex_transform.h"

namespace iostreams {

void ToHexTransform<std::byte>::transform(const std::byte* data, unsigned int count, const Sink& sink) {
  if (data == nullptr) return;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < count; ++i) {
    // Room for both digits is made before writing, so a byte's pair never straddles a flush.
    MakeRoom(2, sink);
    const auto b = static_cast<unsigned char>(data[i]);
    buffer_[waiting_++] = kDigits[b >> 4];
    buffer_[waiting_++] = kDigits[b & 0xF];
  }
}

void ToHexTransform<std::byte>::finish(const Sink& sink) { Flush(sink); }

}  // namespace iostreams
