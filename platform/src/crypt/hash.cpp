// Hash objects of a verification-only provider.

#include <openssl/err.h>

#include <unordered_set>

#include "crypt_internal.h"

namespace zplatform::crypt {

namespace {

// The handle a caller gets is this object's address; it is also put in Hashes() so that every call
// can reject a handle that was never made here or was already destroyed.
struct Hash {
  ALG_ID algorithm = 0;
  OsslPtr<EVP_MD_CTX> context;
  std::optional<Bytes> value;  // set once the value was read; no more data after that
};

std::mutex hashes_mutex;
std::unordered_set<Hash*>& Hashes() {
  static auto* hashes = new std::unordered_set<Hash*>();  // lives as long as the process
  return *hashes;
}

// Returns the pointer only while it is in the set, so a stale or foreign handle gives null instead
// of being used.
Hash* FindHash(HCRYPTHASH handle) {
  auto* hash = reinterpret_cast<Hash*>(handle);
  std::lock_guard lock(hashes_mutex);
  return Hashes().count(hash) != 0 ? hash : nullptr;
}

const EVP_MD* DigestOf(ALG_ID algorithm) {
  switch (algorithm) {
    case CALG_MD5: return EVP_md5();
    case CALG_SHA1: return EVP_sha1();
    case CALG_SHA_256: return EVP_sha256();
    case CALG_SHA_384: return EVP_sha384();
    case CALG_SHA_512: return EVP_sha512();
    default: return nullptr;
  }
}

}  // namespace

}  // namespace zplatform::crypt

using namespace zplatform::crypt;

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey,
                                                            DWORD dwFlags, HCRYPTHASH* phHash) {
  if (FindProvider(hProv) == nullptr) return Fail(NTE_BAD_UID);
  if (phHash == nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  // Only plain hashes are made: a key handle or any flag is refused.
  if (hKey != 0) return Fail(NTE_BAD_KEY);
  if (dwFlags != 0) return Fail(NTE_BAD_FLAGS);
  const EVP_MD* digest = DigestOf(Algid);
  if (digest == nullptr) return Fail(NTE_BAD_ALGID);
  auto hash = std::make_unique<Hash>();
  hash->algorithm = Algid;
  hash->context.reset(EVP_MD_CTX_new());
  // The OpenSSL error queue is cleared on each failure, so it is not left holding errors from this
  // call.
  if (!hash->context || EVP_DigestInit_ex(hash->context.get(), digest, nullptr) != 1) {
    ERR_clear_error();
    return Fail(NTE_FAIL);
  }
  std::lock_guard lock(hashes_mutex);
  // Registered before the handle is handed out, so the handle passes FindHash as soon as the
  // caller has it.
  Hashes().insert(hash.get());
  *phHash = reinterpret_cast<HCRYPTHASH>(hash.release());
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen,
                                                          DWORD dwFlags) {
  Hash* hash = FindHash(hHash);
  if (hash == nullptr) return Fail(NTE_BAD_HASH);
  if (dwFlags != 0) return Fail(NTE_BAD_FLAGS);
  // Once the value has been read, the digest is finished and more data is refused.
  if (hash->value) return Fail(NTE_BAD_HASH_STATE);
  // Zero bytes succeed even with a null pbData.
  if (dwDataLen == 0) return TRUE;
  if (pbData == nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  if (EVP_DigestUpdate(hash->context.get(), pbData, dwDataLen) != 1) {
    ERR_clear_error();
    return Fail(NTE_FAIL);
  }
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData,
                                                              DWORD* pdwDataLen, DWORD dwFlags) {
  Hash* hash = FindHash(hHash);
  if (hash == nullptr) return Fail(NTE_BAD_HASH);
  if (dwFlags != 0) return Fail(NTE_BAD_FLAGS);
  switch (dwParam) {
    case HP_ALGID: {
      const DWORD algorithm = hash->algorithm;
      return CopyOut(&algorithm, sizeof(algorithm), pbData, pdwDataLen);
    }
    case HP_HASHSIZE: {
      // This comes from the digest type, so it does not finish the hash; SHA-256 gives 32.
      const DWORD size = static_cast<DWORD>(EVP_MD_CTX_get_size(hash->context.get()));
      return CopyOut(&size, sizeof(size), pbData, pdwDataLen);
    }
    case HP_HASHVAL: {
      if (pbData == nullptr) {  // the size alone does not finish the hash
        const std::size_t size = static_cast<std::size_t>(EVP_MD_CTX_get_size(hash->context.get()));
        return CopyOut(nullptr, size, nullptr, pdwDataLen);
      }
      if (!hash->value) {
        Bytes value(static_cast<std::size_t>(EVP_MD_CTX_get_size(hash->context.get())));
        unsigned int size = 0;
        // The buffer is checked before finishing. For example, SHA-1 with a 16-byte buffer fails
        // with ERROR_MORE_DATA and 20, and the hash still takes data.
        if (pdwDataLen != nullptr && *pdwDataLen < value.size()) return CopyOut(nullptr, value.size(), pbData, pdwDataLen);
        if (EVP_DigestFinal_ex(hash->context.get(), value.data(), &size) != 1) {
          ERR_clear_error();
          return Fail(NTE_FAIL);
        }
        value.resize(size);
        // The value is kept, so later reads return the same bytes without finishing again.
        hash->value = std::move(value);
      }
      return CopyOut(hash->value->data(), hash->value->size(), pbData, pdwDataLen);
    }
    default:
      return Fail(NTE_BAD_TYPE);
  }
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash) {
  std::unique_ptr<Hash> owned;
  {
    std::lock_guard lock(hashes_mutex);
    auto* hash = reinterpret_cast<Hash*>(hHash);
    // A handle that is unknown or already destroyed fails here, so a second destroy never frees
    // twice.
    if (Hashes().erase(hash) == 0) return Fail(NTE_BAD_HASH);
    // The object is deleted when `owned` goes out of scope, after the lock is released.
    owned.reset(hash);
  }
  return TRUE;
}
