#include "crypto/hash.h"

#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "platform/win_error.h"

namespace core::utils::crypto {

namespace {

ALG_ID AlgorithmOf(HashType type) {
  switch (type) {
    case 0: return CALG_MD5;
    case 2: return CALG_SHA_256;
    case 3: return CALG_SHA_512;
    default: return CALG_SHA1;
  }
}

}  // namespace

HashContext::~HashContext() {
  if (hash != 0) CryptDestroyHash(hash);
  if (provider != 0) CryptReleaseContext(provider, 0);
}

std::vector<std::byte> HashContext::HashData(const void* data, std::size_t size) {
  using core::utils::exception::Win32Exception;
  if (size > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  }
  if (!CryptHashData(hash, static_cast<const BYTE*>(data), static_cast<DWORD>(size), 0))
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  DWORD hashSize = 0;
  DWORD sizeSize = sizeof(hashSize);
  if (!CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&hashSize), &sizeSize, 0))
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  std::vector<std::byte> digest(hashSize);
  if (!CryptGetHashParam(hash, HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &hashSize, 0))
    throw Win32Exception(addin::errors::E_CRYPTO_HASH);
  return digest;
}

std::vector<std::byte> ComputeHash(const void* data, std::size_t size, HashType type) {
  using core::utils::exception::Win32Exception;
  HashContext context;
  if (!CryptAcquireContextW(&context.provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    throw Win32Exception(addin::errors::E_CRYPTO_PROVIDER);
  if (!CryptCreateHash(context.provider, AlgorithmOf(type), 0, 0, &context.hash)) {
    const DWORD error = GetLastError();
    CryptReleaseContext(context.provider, 0);
    context.provider = 0;
    throw Win32Exception(addin::errors::E_CRYPTO_HASH, error);
  }
  return context.HashData(data, size);
}

}  // namespace core::utils::crypto
