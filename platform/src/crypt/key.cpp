// Providers: verification-only ones for hashing and the key containers of
// certificates, whose keys are PKCS#8 PEM files, encrypted with the PIN when
// they have one. A PIN is kept by the provider it was set on and wiped when
// that provider is released; it is never written anywhere.

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "../file/file_descriptor.h"
#include "crypt_internal.h"

namespace zplatform::crypt {

namespace {

std::mutex providers_mutex;
std::unordered_map<Provider*, std::unique_ptr<Provider>>& Providers() {
  static auto* providers = new std::unordered_map<Provider*, std::unique_ptr<Provider>>();  // lives as long as the process
  return *providers;
}

// What tells one state of a file from another without reading it, once the
// file has rested: a write sets its change time to the file system's clock,
// whose tick may be coarse, so a file changed less than kRest ago could be
// written again within the same tick and keep the same stamp.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};
constexpr time_t kRest = 2;

std::optional<FileStamp> Stamp(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool Rested(const FileStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - stamp.changed.tv_sec > kRest;
}

using file::FileDescriptor;

// Reads a whole file from its start into `text`; `expected` is the size it
// had a moment ago, so that a file of that size takes one read.
bool ReadWhole(int fd, off_t expected, std::string& text) {
  text.resize(static_cast<std::size_t>(expected > 0 ? expected : 0) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) text.resize(text.size() * 2);
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got < text.size()) break;  // a short read of a regular file ends at its end
  }
  text.resize(got);
  return true;
}

// Keys that need no PIN, decoded once per file as a key container stays
// loaded: decoding a key costs many times what a signature does. Other
// content at the same path is decoded again: the file is read each time
// until it has rested, and from then on its stamp stands for its content.
// The file stays open, so that its inode cannot pass to another file while
// the stamp names it, and a file changed in place is read again through it
// without being opened anew.
struct DecodedKey {
  std::size_t size = 0;
  std::size_t digest = 0;
  std::optional<FileStamp> stamp;  // set once the file had rested when it was read
  OsslPtr<EVP_PKEY> key;
  FileDescriptor file;
  dev_t device = 0;
  ino_t inode = 0;
};
std::mutex decoded_mutex;
std::map<std::filesystem::path, DecodedKey>& DecodedKeys() {
  static auto* keys = new std::map<std::filesystem::path, DecodedKey>();  // lives as long as the process
  return *keys;
}

// A copy of a PIN that wipes itself.
struct Secret {
  std::string text;
  ~Secret() {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  }
};

int PasswordCallback(char* buffer, int size, int, void* data) {
  const auto* pin = static_cast<const std::string*>(data);
  if (pin->empty() || pin->size() > static_cast<std::size_t>(size)) return -1;
  std::memcpy(buffer, pin->data(), pin->size());
  return static_cast<int>(pin->size());
}

}  // namespace

Provider::~Provider() {
  if (!pin.empty()) OPENSSL_cleanse(pin.data(), pin.size());
}

Provider* FindProvider(HCRYPTPROV handle) {
  auto* provider = reinterpret_cast<Provider*>(handle);
  std::lock_guard lock(providers_mutex);
  return Providers().count(provider) != 0 ? provider : nullptr;
}

HCRYPTPROV NewProvider(std::unique_ptr<Provider> provider) {
  Provider* raw = provider.get();
  std::lock_guard lock(providers_mutex);
  Providers().emplace(raw, std::move(provider));
  return reinterpret_cast<HCRYPTPROV>(raw);
}

BOOL ReleaseProvider(HCRYPTPROV handle) {
  std::unique_ptr<Provider> owned;
  {
    std::lock_guard lock(providers_mutex);
    const auto it = Providers().find(reinterpret_cast<Provider*>(handle));
    if (it == Providers().end()) return Fail(NTE_BAD_UID);
    owned = std::move(it->second);
    Providers().erase(it);
  }
  return TRUE;
}

OsslPtr<EVP_PKEY> LoadPrivateKey(const std::filesystem::path& keyFile, Provider* provider) {
  Secret pin;
  auto reuse = [](const OsslPtr<EVP_PKEY>& key) {
    EVP_PKEY_up_ref(key.get());
    return OsslPtr<EVP_PKEY>(key.get());
  };
  if (provider != nullptr) {
    std::lock_guard lock(provider->mutex);
    if (provider->key) return reuse(provider->key);
    pin.text = provider->pin;
  }
  if (pin.text.empty()) {
    // Another provider of the same key that is still held may know the PIN.
    std::lock_guard lock(providers_mutex);
    for (const auto& [raw, other] : Providers()) {
      if (other.get() == provider || other->verifyOnly || other->keyFile != keyFile) continue;
      std::lock_guard otherLock(other->mutex);
      if (other->key) return reuse(other->key);
      if (!other->pin.empty()) pin.text = other->pin;
    }
  }

  // Taken before the file is read, so that a change while it is read
  // leaves a stamp that no longer matches.
  const std::optional<FileStamp> seen = Stamp(keyFile);
  const std::optional<FileStamp> stamp = seen && Rested(*seen) ? seen : std::nullopt;
  OsslPtr<EVP_PKEY> key;
  // The content, when the stamp does not stand for it: read through the file
  // the decoded key came from while the path still names it.
  Secret file;
  bool read = false;
  DecodedKey* known = nullptr;  // entries are never removed: it stays valid outside the lock
  if (seen) {
    std::lock_guard lock(decoded_mutex);
    const auto found = DecodedKeys().find(keyFile);
    if (found != DecodedKeys().end()) {
      DecodedKey& decoded = *(known = &found->second);
      if (stamp && decoded.stamp == stamp) {
        key = reuse(decoded.key);
      } else if (decoded.file.get() >= 0 && decoded.device == seen->device && decoded.inode == seen->inode) {
        if (!ReadWhole(decoded.file.get(), seen->size, file.text)) {
          Fail(NTE_BAD_KEYSET);
          return nullptr;
        }
        read = true;
      }
    }
  }
  if (key) {
    if (provider != nullptr) {
      std::lock_guard lock(provider->mutex);
      if (!provider->key) provider->key = reuse(key);
    }
    return key;
  }

  FileDescriptor opened;
  struct stat opened_status {};
  if (!read) {
    opened = FileDescriptor(::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (opened.get() < 0 || ::fstat(opened.get(), &opened_status) != 0 ||
        !ReadWhole(opened.get(), opened_status.st_size, file.text)) {
      Fail(NTE_BAD_KEYSET);
      return nullptr;
    }
  }
  // Keeps the file just opened with the key decoded from it.
  const auto hold = [&](DecodedKey& decoded) {
    if (opened.get() < 0) return;
    decoded.file = std::move(opened);
    decoded.device = opened_status.st_dev;
    decoded.inode = opened_status.st_ino;
  };
  const bool encrypted = file.text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos;
  if (encrypted && pin.text.empty()) {
    Fail(NTE_SILENT_CONTEXT);  // the PIN would have to be asked for
    return nullptr;
  }
  const std::size_t digest = std::hash<std::string>()(file.text);
  if (!encrypted && known != nullptr) {
    std::lock_guard lock(decoded_mutex);
    if (known->size == file.text.size() && known->digest == digest) {
      key = reuse(known->key);
      known->stamp = stamp;
      hold(*known);
    }
  }
  if (!key) {
    EnsureGostEngine();
    OsslPtr<BIO> bio(BIO_new_mem_buf(file.text.data(), static_cast<int>(file.text.size())));
    key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, PasswordCallback, &pin.text));
    ERR_clear_error();
    if (!key) {
      Fail(encrypted ? SCARD_W_WRONG_CHV : NTE_BAD_KEYSET);
      return nullptr;
    }
    if (!encrypted) {
      std::lock_guard lock(decoded_mutex);
      // A file changed in place stays the one held.
      DecodedKey& decoded = DecodedKeys()[keyFile];
      decoded.size = file.text.size();
      decoded.digest = digest;
      decoded.stamp = stamp;
      decoded.key = reuse(key);
      hold(decoded);
    }
  }
  if (provider != nullptr) {
    std::lock_guard lock(provider->mutex);
    if (!provider->key) provider->key = reuse(key);
  }
  return key;
}

}  // namespace zplatform::crypt

using namespace zplatform::crypt;

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptAcquireCertificatePrivateKey(
    PCCERT_CONTEXT pCert, DWORD, void*, HCRYPTPROV_OR_NCRYPT_KEY_HANDLE* phCryptProvOrNCryptKey, DWORD* pdwKeySpec,
    BOOL* pfCallerFreeProvOrNCryptKey) {
  if (pCert == nullptr || phCryptProvOrNCryptKey == nullptr) return Fail(E_INVALIDARG);
  const CertBody& body = *ObjectOf(pCert)->body;
  if (body.keyFile.empty()) return Fail(CRYPT_E_NO_KEY_PROPERTY);
  std::error_code error;
  if (!std::filesystem::is_regular_file(body.keyFile, error)) return Fail(NTE_BAD_KEYSET);
  auto provider = std::make_unique<Provider>();
  provider->keyFile = body.keyFile;
  *phCryptProvOrNCryptKey = NewProvider(std::move(provider));
  if (pdwKeySpec != nullptr) *pdwKeySpec = AT_KEYEXCHANGE;
  if (pfCallerFreeProvOrNCryptKey != nullptr) *pfCallerFreeProvOrNCryptKey = TRUE;
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR,
                                                                 DWORD dwProvType, DWORD dwFlags) {
  if (phProv == nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  switch (dwProvType) {
    case PROV_RSA_FULL:
    case PROV_RSA_AES:
    case PROV_GOST_2001_DH:
    case PROV_GOST_2012_256:
    case PROV_GOST_2012_512:
      break;
    default:
      return Fail(NTE_BAD_PROV_TYPE);
  }
  // Named key containers exist only through certificates.
  if ((dwFlags & CRYPT_VERIFYCONTEXT) == 0 || (szContainer != nullptr && *szContainer != u'\0'))
    return Fail(NTE_BAD_KEYSET);
  auto provider = std::make_unique<Provider>();
  provider->verifyOnly = true;
  *phProv = NewProvider(std::move(provider));
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptSetProvParam(HCRYPTPROV hProv, DWORD dwParam, const BYTE* pbData,
                                                              DWORD) {
  Provider* provider = FindProvider(hProv);
  if (provider == nullptr) return Fail(NTE_BAD_UID);
  if (dwParam != PP_KEYEXCHANGE_PIN && dwParam != PP_SIGNATURE_PIN) return Fail(NTE_BAD_TYPE);
  if (pbData == nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  if (provider->verifyOnly) return Fail(NTE_BAD_KEYSET);
  std::lock_guard lock(provider->mutex);
  if (!provider->pin.empty()) OPENSSL_cleanse(provider->pin.data(), provider->pin.size());
  provider->pin.assign(reinterpret_cast<const char*>(pbData));
  provider->key.reset();  // the next use checks the new PIN
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD) {
  return ReleaseProvider(hProv);
}
