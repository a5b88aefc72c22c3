// System certificate stores: directories under the platform home.

#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "../system/platform_home.h"
#include "../system/utf16.h"
#include "crypt_internal.h"
#include "trusted_roots.h"

namespace zplatform::crypt {

namespace {

// Files above 1 MiB are not read and are left out of the store. The cap also keeps the later int
// cast for the PEM reader in range.
constexpr std::uintmax_t kLargestCertificateFile = 1 << 20;

// Guards the set of live handles: CertOpenStore inserts, CertCloseStore erases and IsOpenStore
// looks up.
std::mutex stores_mutex;
// Lets handle checks reject pointers that CertOpenStore did not return, or that have already been
// closed.
std::unordered_set<Store*>& OpenStores() {
  static auto* stores = new std::unordered_set<Store*>();  // lives as long as the process
  return *stores;
}

// Folds only ASCII A-Z, so "root" matches "ROOT", but non-ASCII bytes must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// A store name is one plain directory name.
bool IsPlainName(std::string_view name) {
  // Rejecting separators, NUL, "." and ".." keeps the store inside its location directory.
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

// The directory of a store: an existing one whose name matches without
// regard to case, else one of the name as given.
std::filesystem::path StoreDirectory(const std::filesystem::path& location, const std::string& name) {
  // Errors are absorbed: a missing or unreadable location yields no entries, and the name as given
  // is used. If several directories differ only in case, the first one in iteration order wins.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(location, error)) {
    if (EqualIgnoringCase(entry.path().filename().string(), name) && entry.is_directory(error)) return entry.path();
  }
  return location / name;
}

std::optional<Bytes> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  // The size is checked before opening, so an over-large or unstatable file is never read.
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kLargestCertificateFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The DER of a file that holds a certificate, DER or PEM.
std::optional<Bytes> CertificateDer(const Bytes& file) {
  // Leading ASCII whitespace is skipped before looking for the PEM marker; anything else is
  // treated as DER.
  const auto start = std::find_if(file.begin(), file.end(), [](BYTE b) { return b != ' ' && b != '\t' && b != '\r' && b != '\n'; });
  static constexpr std::string_view kPem = "-----BEGIN";
  if (static_cast<std::size_t>(file.end() - start) >= kPem.size() && std::equal(kPem.begin(), kPem.end(), start)) {
    OsslPtr<BIO> bio(BIO_new_mem_buf(file.data(), static_cast<int>(file.size())));
    // Reads the first PEM certificate in the buffer; any further blocks are ignored.
    OsslPtr<X509> x509(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!x509) {
      // Clears the queue so that a failed parse leaves no error behind for later OpenSSL callers
      // on this thread.
      ERR_clear_error();
      return std::nullopt;
    }
    unsigned char* der = nullptr;
    const int size = i2d_X509(x509.get(), &der);
    if (size <= 0) return std::nullopt;
    Bytes result(der, der + size);
    // i2d_X509 allocated the encoding, so it is copied out and released with OPENSSL_free.
    OPENSSL_free(der);
    return result;
  }
  // The bytes are returned unchecked; NewCertificate later drops whatever does not parse.
  return file;
}

// Lowercase, with the high nibble first: the bytes 0x0A 0xFF give "0aff".
std::string HexText(const BYTE* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0xF]);
  }
  return text;
}

// The DER of the certificate files of a store directory, in file name order
// (key files and what does not read as DER or PEM left out).
std::vector<Bytes> StoreCertificates(const std::filesystem::path& directory) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() != ".key") files.push_back(entry.path());
  }
  // Sorting by path makes the certificate order, and so the enumeration order, the same on every
  // open.
  std::sort(files.begin(), files.end());
  std::vector<Bytes> result;
  for (const auto& file : files) {
    const auto content = ReadFile(file);
    if (!content) continue;
    auto der = CertificateDer(*content);
    if (der) result.push_back(std::move(*der));
  }
  return result;
}

// Resolves to PlatformHome()/certstore/<location>/<name>, with the name matched as StoreDirectory
// does.
std::filesystem::path SystemStoreDirectory(const char* location, const std::string& name) {
  return StoreDirectory(zplatform::PlatformHome() / "certstore" / location, name);
}

// Each certificate gets a key file if "<sha1 in hex>.key" sits beside it, points back at the
// store, and adds one memory reference to it. The Store therefore outlives its handle while such
// certificates live.
void LoadCertificates(Store& store, const std::filesystem::path& directory) {
  std::error_code error;
  for (const auto& der : StoreCertificates(directory)) {
    CertObject* object = NewCertificate(der.data(), der.size());
    if (object == nullptr) continue;  // not a certificate: not part of the store
    const auto keyFile = directory / (HexText(object->body->sha1, sizeof(object->body->sha1)) + ".key");
    if (std::filesystem::is_regular_file(keyFile, error)) object->body->keyFile = keyFile;
    object->body->store = &store;
    object->context.hCertStore = &store;
    // Relaxed is enough for an increment; ReleaseStoreMemory orders the final decrement.
    store.memoryReferences.fetch_add(1, std::memory_order_relaxed);
    store.certificates.push_back(object);
  }
}

// The parameter is dereferenced for the SHA-1 and subject searches; CertFindCertificateInStore
// rejects a null parameter before calling this.
bool Matches(const CertObject& object, DWORD type, const void* parameter) {
  switch (type) {
    case CERT_FIND_ANY:
      return true;
    case CERT_FIND_SHA1_HASH: {
      const auto* hash = static_cast<const CRYPT_HASH_BLOB*>(parameter);
      return hash->cbData == sizeof(object.body->sha1) &&
             std::memcmp(hash->pbData, object.body->sha1, sizeof(object.body->sha1)) == 0;
    }
    case CERT_FIND_SUBJECT_CERT: {
      const auto* info = static_cast<const CERT_INFO*>(parameter);
      return MatchesIssuerAndSerial(*object.body, info->Issuer.pbData, info->Issuer.cbData, info->SerialNumber.pbData,
                                    info->SerialNumber.cbData);
    }
    default:
      return false;
  }
}

}  // namespace

// Deletes the store when the count drops from 1 to 0; acq_rel makes every earlier use visible to
// the thread that deletes.
void ReleaseStoreMemory(Store* store) {
  if (store->memoryReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete store;
}

// Only looks the pointer up in the set and never dereferences the handle.
bool IsOpenStore(HCERTSTORE handle) {
  std::lock_guard lock(stores_mutex);
  return OpenStores().count(static_cast<Store*>(handle)) != 0;
}

// Machine certificates come before user ones, and duplicates across the two stores are kept.
std::vector<std::vector<unsigned char>> TrustedRootCertificates() {
  std::vector<std::vector<unsigned char>> result;
  for (const char* location : {"machine", "user"}) {
    for (auto& der : StoreCertificates(SystemStoreDirectory(location, "ROOT"))) result.push_back(std::move(der));
  }
  return result;
}

}  // namespace zplatform::crypt

using namespace zplatform::crypt;

ZPLATFORM_EXTERN_C ZPLATFORM_API HCERTSTORE WINAPI CertOpenStore(LPCSTR lpszStoreProvider, DWORD, HCRYPTPROV_LEGACY,
                                                                DWORD dwFlags, const void* pvPara) {
  // The provider is compared as a pointer value, and pvPara is read as a NUL-terminated UTF-16
  // store name.
  if (lpszStoreProvider != CERT_STORE_PROV_SYSTEM_W || pvPara == nullptr) {
    Fail(E_INVALIDARG);
    return nullptr;
  }
  const char* location = nullptr;
  switch (dwFlags & CERT_SYSTEM_STORE_LOCATION_MASK) {
    case CERT_SYSTEM_STORE_CURRENT_USER: location = "user"; break;
    case CERT_SYSTEM_STORE_LOCAL_MACHINE: location = "machine"; break;
    default:
      Fail(E_INVALIDARG);
      return nullptr;
  }
  const auto* name16 = static_cast<const char16_t*>(pvPara);
  const std::string name = zplatform::ToUtf8(std::u16string_view(name16, zplatform::Utf16Length(name16)));
  if (!IsPlainName(name)) {
    Fail(E_INVALIDARG);
    return nullptr;
  }
  const auto directory = SystemStoreDirectory(location, name);
  std::error_code error;
  const bool exists = std::filesystem::is_directory(directory, error);
  // These names open as empty stores when their directory is absent, even with
  // CERT_STORE_OPEN_EXISTING_FLAG. No directory is ever created.
  static constexpr std::string_view kSystemStores[] = {"My", "Root", "Ca", "AddressBook"};
  const bool known = std::any_of(std::begin(kSystemStores), std::end(kSystemStores),
                                 [&](std::string_view s) { return EqualIgnoringCase(s, name); });
  if (!exists && !known && (dwFlags & CERT_STORE_OPEN_EXISTING_FLAG) != 0) {
    Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    return nullptr;
  }
  auto* store = new Store();
  // Certificates are loaded once at open, so later file changes are not seen through this handle.
  if (exists) LoadCertificates(*store, directory);
  std::lock_guard lock(stores_mutex);
  OpenStores().insert(store);
  return store;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CertCloseStore(HCERTSTORE hCertStore, DWORD) {
  // A null handle is accepted and succeeds.
  if (hCertStore == nullptr) return TRUE;
  auto* store = static_cast<Store*>(hCertStore);
  {
    std::lock_guard lock(stores_mutex);
    // Unknown or already closed handles fail here, before anything is released.
    if (OpenStores().erase(store) == 0) return Fail(E_HANDLE);
  }
  std::vector<CertObject*> certificates;
  // Empties the store's list before releasing, so the store no longer lists certificates it gave
  // up. Contexts that callers still hold keep their own references.
  certificates.swap(store->certificates);
  for (CertObject* object : certificates) Release(object);
  ReleaseStoreMemory(store);
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API PCCERT_CONTEXT WINAPI CertFindCertificateInStore(HCERTSTORE hCertStore,
                                                                                 DWORD dwCertEncodingType, DWORD,
                                                                                 DWORD dwFindType,
                                                                                 const void* pvFindPara,
                                                                                 PCCERT_CONTEXT pPrevCertContext) {
  // The previous context goes in every case, as the platform does.
  struct PreviousRelease {
    PCCERT_CONTEXT context;
    ~PreviousRelease() { CertFreeCertificateContext(context); }
  } previous{pPrevCertContext};
  if (!IsOpenStore(hCertStore)) {
    Fail(E_HANDLE);
    return nullptr;
  }
  if ((dwCertEncodingType & X509_ASN_ENCODING) == 0 ||
      (dwFindType != CERT_FIND_ANY && dwFindType != CERT_FIND_SHA1_HASH && dwFindType != CERT_FIND_SUBJECT_CERT) ||
      (dwFindType != CERT_FIND_ANY && pvFindPara == nullptr)) {
    Fail(E_INVALIDARG);
    return nullptr;
  }
  const auto& certificates = static_cast<Store*>(hCertStore)->certificates;
  std::size_t start = 0;
  if (pPrevCertContext != nullptr) {
    // The previous context must belong to this store, and the search resumes just after its
    // position.
    const auto it = std::find(certificates.begin(), certificates.end(), ObjectOf(pPrevCertContext));
    if (it == certificates.end()) {
      Fail(CRYPT_E_NOT_FOUND);
      return nullptr;
    }
    start = static_cast<std::size_t>(it - certificates.begin()) + 1;
  }
  for (std::size_t i = start; i < certificates.size(); ++i) {
    if (Matches(*certificates[i], dwFindType, pvFindPara)) {
      // The caller owns this reference and must free it, or pass it back as the previous context.
      AddReference(certificates[i]);
      return &certificates[i]->context;
    }
  }
  Fail(CRYPT_E_NOT_FOUND);
  return nullptr;
}
