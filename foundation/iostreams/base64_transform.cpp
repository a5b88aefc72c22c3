#include "foundation/iostreams/base64_transform.h"

#include <array>

#include "foundation/iostreams/iostreams_exception.h"

namespace iostreams {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encoding: the first character of a group from a whole byte, the others from
// a 6-bit index (any byte value, its low six bits taken).
constexpr auto kEncodeHigh = [] {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = kAlphabet[i >> 2];
  return table;
}();
constexpr auto kEncodeLow = [] {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = kAlphabet[i & 0x3F];
  return table;
}();

// Decoding: per position in the group, each character's six bits already in
// place in the three output bytes (the first byte in the lowest eight bits),
// or the invalid marker; one OR and one comparison check a whole group.
constexpr std::uint32_t kInvalid = 0x01FFFFFF;

constexpr int SixBits(int c) {
  for (int i = 0; i < 64; ++i)
    if (kAlphabet[i] == c) return i;
  return -1;
}

constexpr std::array<std::uint32_t, 256> DecodeTable(int position) {
  std::array<std::uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const int v = SixBits(c);
    if (v < 0) {
      table[c] = kInvalid;
      continue;
    }
    const auto u = static_cast<std::uint32_t>(v);
    switch (position) {
      case 0: table[c] = u << 2; break;
      case 1: table[c] = (u >> 4) | ((u & 0xF) << 12); break;
      case 2: table[c] = ((u >> 2) << 8) | ((u & 0x3) << 22); break;
      default: table[c] = u << 16; break;
    }
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kDecode[4] = {DecodeTable(0), DecodeTable(1), DecodeTable(2), DecodeTable(3)};

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

}  // namespace

void ToBase64Transform<std::byte>::transform(const std::byte* data, unsigned int count, const Sink& sink) {
  if (data == nullptr) return;
  for (unsigned int i = 0; i < count; ++i) {
    pending_[pending_count_++] = static_cast<std::uint8_t>(data[i]);
    if (pending_count_ < 3) continue;
    const std::uint8_t a = pending_[0], b = pending_[1], c = pending_[2];
    char* out = buffer_.data() + waiting_;
    out[0] = kEncodeHigh[a];
    out[1] = kEncodeLow[((a & 0x3) << 4) | (b >> 4)];
    out[2] = kEncodeLow[((b & 0xF) << 2) | (c >> 6)];
    out[3] = kEncodeLow[c];
    waiting_ += 4;
    pending_count_ = 0;
    MakeRoom(4, sink);
  }
}

void ToBase64Transform<std::byte>::finish(const Sink& sink) {
  if (pending_count_ > 0) {
    MakeRoom(4, sink);
    const std::uint8_t a = pending_[0], b = pending_count_ == 2 ? pending_[1] : 0;
    char* out = buffer_.data() + waiting_;
    out[0] = kEncodeHigh[a];
    out[1] = kEncodeLow[((a & 0x3) << 4) | (b >> 4)];
    out[2] = pending_count_ == 2 ? kEncodeLow[(b & 0xF) << 2] : '=';
    out[3] = '=';
    waiting_ += 4;
    pending_count_ = 0;
  }
  Flush(sink);
}

void FromBase64Transform<char>::Fail(const Sink& sink) {
  Flush(sink);  // what was decoded before stays with the caller
  pending_count_ = 0;
  throw IOStreamsException(errors::InvalidBase64Character);
}

void FromBase64Transform<char>::transform(const char* data, unsigned int count, const Sink& sink) {
  if (data == nullptr) return;
  while (count > 0 && (data[count - 1] == '=' || IsBlank(data[count - 1]))) --count;
  for (unsigned int i = 0; i < count; ++i) {
    if (IsBlank(data[i])) continue;
    pending_[pending_count_++] = static_cast<std::uint8_t>(data[i]);
    if (pending_count_ < 4) continue;
    pending_count_ = 0;
    MakeRoom(3, sink);
    const std::uint32_t word =
        kDecode[0][pending_[0]] | kDecode[1][pending_[1]] | kDecode[2][pending_[2]] | kDecode[3][pending_[3]];
    if (word >= kInvalid) Fail(sink);
    buffer_[waiting_++] = static_cast<char>(word & 0xFF);
    buffer_[waiting_++] = static_cast<char>((word >> 8) & 0xFF);
    buffer_[waiting_++] = static_cast<char>((word >> 16) & 0xFF);
  }
}

void FromBase64Transform<char>::finish(const Sink& sink) {
  if (pending_count_ > 0) {
    // A final group of two or three characters carries one or two bytes; a
    // single character or one outside the alphabet is an error, not dropped.
    if (pending_count_ == 1) Fail(sink);
    std::uint32_t word = kDecode[0][pending_[0]] | kDecode[1][pending_[1]];
    if (pending_count_ == 3) word |= kDecode[2][pending_[2]];
    if (word >= kInvalid) Fail(sink);
    MakeRoom(2, sink);
    buffer_[waiting_++] = static_cast<char>(word & 0xFF);
    if (pending_count_ == 3) buffer_[waiting_++] = static_cast<char>((word >> 8) & 0xFF);
    pending_count_ = 0;
  }
  Flush(sink);
}

}  // namespace iostreams
