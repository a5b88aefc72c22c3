#pragma once

// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104) of our own, with no
// CryptoAPI behind them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace core::utils::crypto {

class IHasher {
 public:
  // The digest or MAC of the data.
  virtual std::vector<std::byte> Hash(std::span<const std::byte> data) = 0;
  virtual ~IHasher() = default;
};

// One object hashes one message: Hash (or Update, then Finish) once.
class SHA256Hasher : public IHasher {
 public:
  SHA256Hasher();
  std::vector<std::byte> Hash(std::span<const std::byte> data) override;
  void Update(const std::byte* data, std::size_t length);
  std::vector<std::byte> Finish();

 private:
  void Compress(const std::byte* block);

  std::uint32_t totalLow = 0;
  std::uint32_t totalHigh = 0;
  std::uint32_t state[8];
  std::byte block[64];
};

// May hash any number of messages under its key.
class HMACSHA256Hasher : public IHasher {
 public:
  explicit HMACSHA256Hasher(std::span<const std::byte> key);
  std::vector<std::byte> Hash(std::span<const std::byte> data) override;

 private:
  std::vector<std::byte> key;
};

}  // namespace core::utils::crypto
