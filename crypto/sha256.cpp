/*
 * SHA256Hasher keeps the eight-word chaining state, a 64-byte block for a partial block, and the
 * message byte count split into two 32-bit halves. Update first tops up the partial block, then
 * compresses whole blocks straight from the input, and keeps any remainder in the block. Finish
 * builds the padding and length, feeds them through Update, and writes the state out big-endian.
 * HMACSHA256Hasher stores only its key and builds fresh inner and outer hashers on every Hash
 * call.
 */
#include "crypto/sha256.h"

#include <cstring>

namespace core::utils::crypto {

namespace {

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::size_t kBlockSize = 64;

// Every call site uses a shift between 2 and 25, so neither shift is ever by 32.
inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline std::uint32_t ReadBigEndian(const std::byte* p) {
  return (std::to_integer<std::uint32_t>(p[0]) << 24) | (std::to_integer<std::uint32_t>(p[1]) << 16) |
         (std::to_integer<std::uint32_t>(p[2]) << 8) | std::to_integer<std::uint32_t>(p[3]);
}

}  // namespace

SHA256Hasher::SHA256Hasher() { std::memcpy(state, kInitialState, sizeof(state)); }

void SHA256Hasher::Compress(const std::byte* input) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = ReadBigEndian(input + 4 * i);
  // Words 16 to 63 of the schedule are derived from earlier words; only the first 16 come from the
  // input block.
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the working variables back into the state chains this block onto all the blocks before
  // it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

void SHA256Hasher::Update(const std::byte* data, std::size_t length) {
  if (length == 0) return;
  // Because 64 divides 2^32, the low count word alone gives the number of bytes already buffered,
  // and it is read before the count grows.
  const std::size_t used = totalLow % kBlockSize;
  const std::uint64_t total = ((std::uint64_t{totalHigh} << 32) | totalLow) + length;
  totalLow = static_cast<std::uint32_t>(total);
  totalHigh = static_cast<std::uint32_t>(total >> 32);
  if (used > 0) {
    const std::size_t room = kBlockSize - used;
    // For example, with 10 bytes buffered and 100 arriving, 54 bytes complete the block, and after
    // it is compressed the remaining 46 are buffered.
    if (length < room) {
      std::memcpy(block + used, data, length);
      return;
    }
    std::memcpy(block + used, data, room);
    Compress(block);
    data += room;
    length -= room;
  }
  for (; length >= kBlockSize; data += kBlockSize, length -= kBlockSize) Compress(data);
  if (length > 0) std::memcpy(block, data, length);
}

std::vector<std::byte> SHA256Hasher::Finish() {
  // The bit length is taken before the padding below passes through Update and raises the count.
  const std::uint64_t bits = ((std::uint64_t{totalHigh} << 32) | totalLow) * 8;
  const std::size_t used = totalLow % kBlockSize;
  std::byte padding[kBlockSize + 8] = {std::byte{0x80}};
  // The padding brings the buffered length to 56 modulo 64. With 10 bytes used, 46 bytes of
  // padding plus the 8-byte length complete one block. With 60 used, 60 plus 8 more span two
  // blocks, and index 127 minus 56 (71) is the largest index written.
  const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
  for (int i = 0; i < 8; ++i) padding[padLength + i] = static_cast<std::byte>(bits >> (56 - 8 * i));
  Update(padding, padLength + 8);
  std::vector<std::byte> digest(32);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::byte>(state[i] >> (24 - 8 * j));
  return digest;
}

std::vector<std::byte> SHA256Hasher::Hash(std::span<const std::byte> data) {
  Update(data.data(), data.size());
  return Finish();
}

HMACSHA256Hasher::HMACSHA256Hasher(std::span<const std::byte> key) : key(key.begin(), key.end()) {}

std::vector<std::byte> HMACSHA256Hasher::Hash(std::span<const std::byte> data) {
  std::vector<std::byte> k = key;
  // A key longer than 64 bytes is replaced by its 32-byte digest. A shorter key is zero-filled
  // implicitly, because only its own bytes are XORed into the pads.
  if (k.size() > kBlockSize) k = SHA256Hasher().Hash(k);
  std::byte ipad[kBlockSize], opad[kBlockSize];
  std::memset(ipad, 0x36, kBlockSize);
  std::memset(opad, 0x5C, kBlockSize);
  for (std::size_t i = 0; i < k.size(); ++i) {
    ipad[i] ^= k[i];
    opad[i] ^= k[i];
  }
  SHA256Hasher inner;
  inner.Update(ipad, kBlockSize);
  inner.Update(data.data(), data.size());
  const std::vector<std::byte> innerDigest = inner.Finish();
  SHA256Hasher outer;
  outer.Update(opad, kBlockSize);
  outer.Update(innerDigest.data(), innerDigest.size());
  return outer.Finish();
}

}  // namespace core::utils::crypto
