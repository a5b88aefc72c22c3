#pragma once

// Digests through a CryptoAPI verification-only provider: of whole
// buffers, and of data fed piece by piece.

#include <cstddef>
#include <vector>

#include "platform/wincrypt.h"

namespace core::utils::crypto {

// 0 MD5, 1 SHA-1, 2 SHA-256, 3 SHA-512; any other code is SHA-1.
using HashType = int;

// A provider and a hash, destroyed and released with the object.
class HashContext {
 public:
  HashContext() = default;
  HashContext(const HashContext&) = delete;
  HashContext& operator=(const HashContext&) = delete;
  ~HashContext();

  // Feeds the data in one call and reads the value. Win32Exception(E_CRYPTO_HASH).
  std::vector<std::byte> HashData(const void* data, std::size_t size);

  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
};

// The digest of the buffer: 16, 20, 32 or 64 bytes. Failures are
// Win32Exception(E_CRYPTO_PROVIDER) and Win32Exception(E_CRYPTO_HASH).
std::vector<std::byte> ComputeHash(const void* data, std::size_t size, HashType type);

// A digest of data that is not in one buffer: Update any number of times,
// then Finish once. The same value as ComputeHash of the pieces joined,
// without joining them. Failures as ComputeHash's.
class IncrementalHash {
 public:
  explicit IncrementalHash(HashType type);

  void Update(const void* data, std::size_t size);
  std::vector<std::byte> Finish();

 private:
  HashContext context;
};

}  // namespace core::utils::crypto
