/*
 * Each HashContext pairs a verification-only PROV_RSA_AES provider with one hash object. Open
 * fills both, and the destructor destroys the hash before releasing the provider. ComputeHash
 * hashes a whole buffer in one call through a local HashContext. IncrementalHash keeps its context
 * between Update calls and reads the value in Finish. ReadValue asks for HP_HASHSIZE first, so the
 * digest vector has exactly the algorithm's length.
 */
#include "crypto/hash.h"

#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "platform/win_error.h"

namespace core::utils::crypto {

namespace {

ALG_ID AlgorithmOf(HashType type) {
  switch (type) {
    // Code 1 has no case of its own and reaches SHA-1 through default, as does any other code such
    // as -1 or 7.
    case 0:
      return CALG_MD5;
    case 2:
      return CALG_SHA_256;
    case 3:
      return CALG_SHA_512;
    default:
      return CALG_SHA1;
  }
}

// Acquires the provider and creates an empty hash of the algorithm; a
// failure leaves nothing held.
void Open(HashContext& context, HashType type) {
  using core::utils::exception::Win32Exception;
  if (!CryptAcquireContextW(&context.provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    throw Win32Exception(addin::errors::E_CRYPTO_PROVIDER);
  if (!CryptCreateHash(context.provider, AlgorithmOf(type), 0, 0, &context.hash)) {
    // The error is saved before CryptReleaseContext can overwrite it, and provider is zeroed so
    // that the destructor does not release it again.
    const DWORD error = GetLastError();
    CryptReleaseContext(context.provider, 0);
    context.provider = 0;
    throw Win32Exception(addin::errors::E_CRYPTO_HASH, error);
  }
}

std::vector<std::byte> ReadValue(HCRYPTHASH hash) {
  using core::utils::exception::Win32Exception;
  DWORD hashSize = 0;
  DWORD sizeSize = sizeof(hashSize);
  if (!CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&hashSize), &sizeSize, 0))
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  std::vector<std::byte> digest(hashSize);
  if (!CryptGetHashParam(hash, HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &hashSize, 0))
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  return digest;
}

}  // namespace

HashContext::~HashContext() {
  if (hash != 0) CryptDestroyHash(hash);
  if (provider != 0) CryptReleaseContext(provider, 0);
}

std::vector<std::byte> HashContext::HashData(const void* data, std::size_t size) {
  using core::utils::exception::Win32Exception;
  // CryptHashData takes a DWORD length, so larger sizes are refused; ERROR_INVALID_PARAMETER is
  // set first so that the exception carries it.
  if (size > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  }
  if (!CryptHashData(hash, static_cast<const BYTE*>(data), static_cast<DWORD>(size), 0))
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  return ReadValue(hash);
}

std::vector<std::byte> ComputeHash(const void* data, std::size_t size, HashType type) {
  HashContext context;
  Open(context, type);
  return context.HashData(data, size);
}

IncrementalHash::IncrementalHash(HashType type) { Open(context, type); }

void IncrementalHash::Update(const void* data, std::size_t size) {
  // CryptHashData takes a 32-bit length: a larger piece goes in several calls.
  constexpr std::size_t kMostPerCall = 0x80000000u;
  const auto* bytes = static_cast<const BYTE*>(data);
  // A 5 GiB piece goes in as 2 GiB, 2 GiB and then 1 GiB; a size of zero makes no call.
  while (size > 0) {
    const std::size_t piece = size < kMostPerCall ? size : kMostPerCall;
    if (!CryptHashData(context.hash, bytes, static_cast<DWORD>(piece), 0))
      throw core::utils::exception::Win32Exception(addin::errors::E_CRYPTO_HASH);
    bytes += piece;
    size -= piece;
  }
}

// Reading HP_HASHVAL completes the CryptoAPI hash, so no Update can follow Finish.
std::vector<std::byte> IncrementalHash::Finish() { return ReadValue(context.hash); }

}  // namespace core::utils::crypto
