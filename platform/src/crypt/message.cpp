// CMS messages: detached signing and its verification, envelope decryption
// in one call and through a message handle.

#include <openssl/err.h>
#include <openssl/objects.h>

#include <algorithm>
#include <span>
#include <unordered_set>

#include "crypt_internal.h"
#include "der.h"
#include "signature_frame.h"

namespace zplatform::crypt {

namespace {

// The blobs as one piece of data: the caller's own memory when a single blob
// holds all of it, as it mostly does, else a joined copy kept in `joined`.
std::span<const BYTE> JoinBlobs(DWORD count, const BYTE* blobs[], DWORD sizes[], Bytes& joined) {
  DWORD filled = 0;
  DWORD last = 0;
  for (DWORD i = 0; i < count; ++i)
    if (sizes[i] > 0) {
      ++filled;
      last = i;
    }
  if (filled == 0) return {};
  if (filled == 1) return {blobs[last], sizes[last]};
  for (DWORD i = 0; i < count; ++i)
    if (sizes[i] > 0) joined.insert(joined.end(), blobs[i], blobs[i] + sizes[i]);
  return joined;
}

// The digest of a signature. The platform's providers accept the signer's
// public-key algorithm in place of a digest algorithm and pick the digest
// that goes with it.
const EVP_MD* SigningDigest(std::string_view oid) {
  if (oid == "1.2.643.7.1.1.1.1") return EVP_get_digestbyname("md_gost12_256");
  if (oid == "1.2.643.7.1.1.1.2") return EVP_get_digestbyname("md_gost12_512");
  if (oid == "1.2.643.2.2.19") return EVP_get_digestbyname("md_gost94");
  if (oid == "1.2.840.113549.1.1.1" || oid == "1.2.840.10045.2.1") return EVP_sha256();
  ASN1_OBJECT* object = OBJ_txt2obj(std::string(oid).c_str(), 1);
  if (object == nullptr) return nullptr;
  const EVP_MD* digest = EVP_get_digestbyobj(object);
  ASN1_OBJECT_free(object);
  return digest;
}

// A read-only memory BIO over the data. OpenSSL refuses a null buffer, which
// is what an empty vector holds, so empty data reads from a static byte.
OsslPtr<BIO> ReadOnlyBio(std::span<const BYTE> data) {
  static const BYTE kNothing = 0;
  return OsslPtr<BIO>(BIO_new_mem_buf(data.empty() ? &kNothing : data.data(), static_cast<int>(data.size())));
}

OsslPtr<CMS_ContentInfo> ReadCms(const BYTE* data, std::size_t size) {
  if (data == nullptr || size == 0 || size > 0x7FFFFFFF) return nullptr;
  const unsigned char* cursor = data;
  OsslPtr<CMS_ContentInfo> cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(size)));
  ERR_clear_error();
  return cms;
}

// The key-transport recipients of an envelope, in order.
std::vector<CMS_RecipientInfo*> KeyTransportRecipients(CMS_ContentInfo* cms) {
  std::vector<CMS_RecipientInfo*> result;
  STACK_OF(CMS_RecipientInfo)* recipients = CMS_get0_RecipientInfos(cms);
  for (int i = 0; i < sk_CMS_RecipientInfo_num(recipients); ++i) {
    CMS_RecipientInfo* recipient = sk_CMS_RecipientInfo_value(recipients, i);
    if (CMS_RecipientInfo_type(recipient) == CMS_RECIPINFO_TRANS) result.push_back(recipient);
  }
  return result;
}

// A recipient's issuer (DER) and serial number (little-endian); both empty
// for a recipient named by key identifier.
struct RecipientId {
  Bytes issuer;
  Bytes serial;
};

RecipientId IdOf(CMS_RecipientInfo* recipient) {
  RecipientId id;
  ASN1_OCTET_STRING* keyId = nullptr;
  X509_NAME* issuer = nullptr;
  ASN1_INTEGER* serial = nullptr;
  if (CMS_RecipientInfo_ktri_get0_signer_id(recipient, &keyId, &issuer, &serial) != 1 || issuer == nullptr ||
      serial == nullptr)
    return id;
  const unsigned char* der = nullptr;
  std::size_t size = 0;
  if (X509_NAME_get0_der(issuer, &der, &size) == 1) id.issuer.assign(der, der + size);
  unsigned char* integer = nullptr;
  const int integerSize = i2d_ASN1_INTEGER(serial, &integer);
  DerElement element;
  if (integerSize > 0 && ReadDerElement(integer, static_cast<std::size_t>(integerSize), element))
    id.serial.assign(element.content(), element.content() + element.contentSize);
  OPENSSL_free(integer);
  std::reverse(id.serial.begin(), id.serial.end());
  return id;
}

// Decrypts an envelope for one recipient with a key; the content, or nullopt
// with the last error set.
std::optional<Bytes> DecryptFor(CMS_ContentInfo* cms, CMS_RecipientInfo* recipient, EVP_PKEY* key) {
  // The recipient takes a reference of its own and frees it when cleared.
  EVP_PKEY_up_ref(key);
  CMS_RecipientInfo_set0_pkey(recipient, key);
  const int decrypted = CMS_RecipientInfo_decrypt(cms, recipient);
  CMS_RecipientInfo_set0_pkey(recipient, nullptr);
  if (decrypted != 1) {
    ERR_clear_error();
    Fail(NTE_BAD_KEY);
    return std::nullopt;
  }
  OsslPtr<BIO> out(BIO_new(BIO_s_mem()));
  if (CMS_decrypt(cms, nullptr, nullptr, nullptr, out.get(), CMS_BINARY | CMS_DEBUG_DECRYPT) != 1) {
    ERR_clear_error();
    Fail(NTE_BAD_DATA);
    return std::nullopt;
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  return Bytes(data, data + size);
}

// A message opened to decode.
struct Message {
  Bytes encoded;
  bool final = false;
  OsslPtr<CMS_ContentInfo> cms;
  std::vector<CMS_RecipientInfo*> recipients;
  std::optional<Bytes> content;
  std::vector<HCRYPTPROV> providers;  // handed over with CMSG_CRYPT_RELEASE_CONTEXT_FLAG
};

std::mutex messages_mutex;
std::unordered_set<Message*>& Messages() {
  static auto* messages = new std::unordered_set<Message*>();  // lives as long as the process
  return *messages;
}

Message* FindMessage(HCRYPTMSG handle) {
  std::lock_guard lock(messages_mutex);
  auto* message = static_cast<Message*>(handle);
  return Messages().count(message) != 0 ? message : nullptr;
}

bool IsEnveloped(CMS_ContentInfo* cms) { return OBJ_obj2nid(CMS_get0_type(cms)) == NID_pkcs7_enveloped; }

}  // namespace

}  // namespace zplatform::crypt

using namespace zplatform::crypt;

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptSignMessage(PCRYPT_SIGN_MESSAGE_PARA pSignPara,
                                                             BOOL fDetachedSignature, DWORD cToBeSigned,
                                                             const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[],
                                                             BYTE* pbSignedBlob, DWORD* pcbSignedBlob) {
  if (pSignPara == nullptr || pSignPara->cbSize < sizeof(CRYPT_SIGN_MESSAGE_PARA) ||
      pSignPara->pSigningCert == nullptr || pSignPara->HashAlgorithm.pszObjId == nullptr || pcbSignedBlob == nullptr ||
      (cToBeSigned > 0 && (rgpbToBeSigned == nullptr || rgcbToBeSigned == nullptr)))
    return Fail(E_INVALIDARG);
  // Attributes and CRLs of the caller's own are not supported.
  if (pSignPara->cAuthAttr != 0 || pSignPara->cUnauthAttr != 0 || pSignPara->cMsgCrl != 0)
    return Fail(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  EnsureGostEngine();
  const EVP_MD* digest = SigningDigest(pSignPara->HashAlgorithm.pszObjId);
  if (digest == nullptr) return Fail(CRYPT_E_UNKNOWN_ALGO);
  const CertBody& body = *ObjectOf(pSignPara->pSigningCert)->body;
  if (body.keyFile.empty()) return Fail(CRYPT_E_NO_KEY_PROPERTY);
  const OsslPtr<EVP_PKEY> key = LoadPrivateKey(body.keyFile, nullptr);
  if (!key) return FALSE;
  const OsslPtr<X509> signer = ToX509(pSignPara->pSigningCert);
  Bytes joined;
  const std::span<const BYTE> data = JoinBlobs(cToBeSigned, rgpbToBeSigned, rgcbToBeSigned, joined);
  const SignatureKind kind{{pSignPara->pSigningCert->pbCertEncoded, pSignPara->pSigningCert->cbCertEncoded},
                           {pSignPara->rgpMsgCert, pSignPara->rgpMsgCert != nullptr ? pSignPara->cMsgCert : 0},
                           digest, EVP_PKEY_get_base_id(key.get())};
  // A detached signature of a kind made before is put together around its
  // new value; the first of a kind is made by CMS below, and kept.
  if (fDetachedSignature && signer && kind.carried.size() == pSignPara->cMsgCert) {
    const auto frame = SignatureFrame::Find(kind);
    // The key must be the certificate's, as CMS checks it for a signer.
    if (frame && X509_check_private_key(signer.get(), key.get()) == 1) {
      if (pbSignedBlob == nullptr) {
        *pcbSignedBlob = static_cast<DWORD>(frame->Size(static_cast<std::size_t>(EVP_PKEY_get_size(key.get()))));
        return TRUE;
      }
      Bytes value;
      if (!SignDigestOf(data, digest, key.get(), value)) {
        ERR_clear_error();
        return Fail(NTE_BAD_SIGNATURE);
      }
      if (!CopyOut(nullptr, frame->Size(value.size()), pbSignedBlob, pcbSignedBlob)) return FALSE;
      frame->Write(value, pbSignedBlob);
      return TRUE;
    }
    ERR_clear_error();
  }

  const unsigned flags = CMS_BINARY | CMS_PARTIAL | (fDetachedSignature ? CMS_DETACHED : 0u);
  OsslPtr<CMS_ContentInfo> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!cms || !signer) {
    ERR_clear_error();
    return Fail(NTE_FAIL);
  }
  if (CMS_add1_signer(cms.get(), signer.get(), key.get(), digest, CMS_BINARY | CMS_NOATTR | CMS_NOCERTS) == nullptr) {
    ERR_clear_error();
    return Fail(NTE_BAD_KEY);
  }
  for (DWORD i = 0; i < pSignPara->cMsgCert; ++i) {
    const OsslPtr<X509> certificate = ToX509(pSignPara->rgpMsgCert[i]);
    if (!certificate || CMS_add1_cert(cms.get(), certificate.get()) != 1) {
      ERR_clear_error();
      return Fail(E_INVALIDARG);
    }
  }
  OsslPtr<BIO> content = ReadOnlyBio(data);
  if (!content || CMS_final(cms.get(), content.get(), nullptr, flags) != 1) {
    ERR_clear_error();
    return Fail(NTE_BAD_SIGNATURE);
  }
  unsigned char* der = nullptr;
  const int size = i2d_CMS_ContentInfo(cms.get(), &der);
  if (size <= 0) {
    ERR_clear_error();
    return Fail(CRYPT_E_BAD_ENCODE);
  }
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(der, [](unsigned char* p) { OPENSSL_free(p); });
  if (fDetachedSignature) SignatureFrame::Keep(kind, {der, static_cast<std::size_t>(size)});
  if (pbSignedBlob == nullptr) {
    // Signatures of the same data differ in length from one signing to the
    // next (ECDSA, DER integers): the size asked for first is an upper bound,
    // and the call that signs reports the size it wrote.
    *pcbSignedBlob = static_cast<DWORD>(size) + static_cast<DWORD>(EVP_PKEY_get_size(key.get())) + 16;
    return TRUE;
  }
  return CopyOut(der, static_cast<std::size_t>(size), pbSignedBlob, pcbSignedBlob);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptVerifyDetachedMessageSignature(
    PCRYPT_VERIFY_MESSAGE_PARA pVerifyPara, DWORD dwSignerIndex, const BYTE* pbDetachedSignBlob,
    DWORD cbDetachedSignBlob, DWORD cToBeSigned, const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[],
    PCCERT_CONTEXT* ppSignerCert) {
  if (ppSignerCert != nullptr) *ppSignerCert = nullptr;
  if (pVerifyPara == nullptr || pVerifyPara->cbSize < sizeof(CRYPT_VERIFY_MESSAGE_PARA) ||
      (cToBeSigned > 0 && (rgpbToBeSigned == nullptr || rgcbToBeSigned == nullptr)))
    return Fail(E_INVALIDARG);
  if (pVerifyPara->pfnGetSignerCertificate != nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  EnsureGostEngine();
  OsslPtr<CMS_ContentInfo> cms = ReadCms(pbDetachedSignBlob, cbDetachedSignBlob);
  if (!cms) return Fail(CRYPT_E_ASN1_BADTAG);
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return Fail(CRYPT_E_UNEXPECTED_MSG_TYPE);
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  if (dwSignerIndex >= static_cast<DWORD>(std::max(sk_CMS_SignerInfo_num(signers), 0))) return Fail(CRYPT_E_NO_SIGNER);
  CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, static_cast<int>(dwSignerIndex));

  // The signer's certificate comes from the message.
  STACK_OF(X509)* certificates = CMS_get1_certs(cms.get());
  X509* signerCertificate = nullptr;
  for (int i = 0; i < sk_X509_num(certificates) && signerCertificate == nullptr; ++i)
    if (CMS_SignerInfo_cert_cmp(signer, sk_X509_value(certificates, i)) == 0)
      signerCertificate = sk_X509_value(certificates, i);
  struct CertificatesRelease {
    STACK_OF(X509)* list;
    ~CertificatesRelease() { sk_X509_pop_free(list, X509_free); }
  } certificatesRelease{certificates};
  if (signerCertificate == nullptr) {
    ERR_clear_error();
    return Fail(CRYPT_E_NOT_FOUND);
  }
  CMS_SignerInfo_set1_signer_cert(signer, signerCertificate);
  if (CMS_signed_get_attr_count(signer) >= 0 && CMS_SignerInfo_verify(signer) != 1) {
    ERR_clear_error();
    return Fail(NTE_BAD_SIGNATURE);
  }
  Bytes joined;
  const std::span<const BYTE> data = JoinBlobs(cToBeSigned, rgpbToBeSigned, rgcbToBeSigned, joined);
  // The digest is always taken over the caller's data: without a BIO of its
  // own, OpenSSL would digest the content that an attached signature carries.
  OsslPtr<BIO> content = ReadOnlyBio(data);
  if (!content) {
    ERR_clear_error();
    return Fail(E_OUTOFMEMORY);
  }
  OsslPtr<BIO> chain(CMS_dataInit(cms.get(), content.get()));
  if (!chain) {
    ERR_clear_error();
    return Fail(CRYPT_E_MSG_ERROR);
  }
  content.release();  // the chain owns it now
  char buffer[4096];
  while (BIO_read(chain.get(), buffer, sizeof(buffer)) > 0) {
  }
  const int verified = CMS_SignerInfo_verify_content(signer, chain.get());
  ERR_clear_error();
  if (verified != 1) return Fail(NTE_BAD_SIGNATURE);
  if (ppSignerCert != nullptr) {
    unsigned char* der = nullptr;
    const int size = i2d_X509(signerCertificate, &der);
    if (size > 0) *ppSignerCert = CertCreateCertificateContext(X509_ASN_ENCODING, der, static_cast<DWORD>(size));
    OPENSSL_free(der);
  }
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptDecryptMessage(PCRYPT_DECRYPT_MESSAGE_PARA pDecryptPara,
                                                                const BYTE* pbEncryptedBlob, DWORD cbEncryptedBlob,
                                                                BYTE* pbDecrypted, DWORD* pcbDecrypted,
                                                                PCCERT_CONTEXT* ppXchgCert) {
  if (ppXchgCert != nullptr) *ppXchgCert = nullptr;
  if (pDecryptPara == nullptr || pDecryptPara->cbSize < sizeof(CRYPT_DECRYPT_MESSAGE_PARA) ||
      (pDecryptPara->cCertStore > 0 && pDecryptPara->rghCertStore == nullptr))
    return Fail(E_INVALIDARG);
  EnsureGostEngine();
  OsslPtr<CMS_ContentInfo> cms = ReadCms(pbEncryptedBlob, cbEncryptedBlob);
  if (!cms) return Fail(CRYPT_E_ASN1_BADTAG);
  if (!IsEnveloped(cms.get())) return Fail(CRYPT_E_UNEXPECTED_MSG_TYPE);
  // Only the certificate that a recipient names, by issuer and serial number,
  // and that has a key, is tried for that recipient.
  HRESULT lastError = CRYPT_E_NO_DECRYPT_CERT;
  for (CMS_RecipientInfo* recipient : KeyTransportRecipients(cms.get())) {
    const RecipientId id = IdOf(recipient);
    if (id.issuer.empty()) continue;
    CERT_INFO wanted{};
    wanted.Issuer = CERT_NAME_BLOB{static_cast<DWORD>(id.issuer.size()), const_cast<BYTE*>(id.issuer.data())};
    wanted.SerialNumber = CRYPT_INTEGER_BLOB{static_cast<DWORD>(id.serial.size()), const_cast<BYTE*>(id.serial.data())};
    for (DWORD s = 0; s < pDecryptPara->cCertStore; ++s) {
      PCCERT_CONTEXT found = CertFindCertificateInStore(pDecryptPara->rghCertStore[s], X509_ASN_ENCODING, 0,
                                                        CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
      if (found == nullptr) continue;
      const CertBody& body = *ObjectOf(found)->body;
      std::optional<Bytes> content;
      if (body.keyFile.empty()) {
        // A key that exists but cannot be used says more than a certificate without one.
        if (lastError == CRYPT_E_NO_DECRYPT_CERT) lastError = CRYPT_E_NO_KEY_PROPERTY;
      } else if (const OsslPtr<EVP_PKEY> key = LoadPrivateKey(body.keyFile, nullptr); !key) {
        lastError = static_cast<HRESULT>(GetLastError());
      } else if (!(content = DecryptFor(cms.get(), recipient, key.get()))) {
        lastError = static_cast<HRESULT>(GetLastError());
      }
      if (content) {
        if (ppXchgCert != nullptr)
          *ppXchgCert = found;
        else
          CertFreeCertificateContext(found);
        return CopyOut(content->data(), content->size(), pbDecrypted, pcbDecrypted);
      }
      CertFreeCertificateContext(found);
    }
  }
  return Fail(lastError);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API HCRYPTMSG WINAPI CryptMsgOpenToDecode(DWORD dwMsgEncodingType, DWORD, DWORD dwMsgType,
                                                                      HCRYPTPROV_LEGACY, PCERT_INFO,
                                                                      PCMSG_STREAM_INFO pStreamInfo) {
  if ((dwMsgEncodingType & PKCS_7_ASN_ENCODING) == 0 || pStreamInfo != nullptr ||
      (dwMsgType != 0 && dwMsgType != CMSG_ENVELOPED)) {
    Fail(E_INVALIDARG);
    return nullptr;
  }
  auto* message = new Message();
  std::lock_guard lock(messages_mutex);
  Messages().insert(message);
  return message;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgUpdate(HCRYPTMSG hCryptMsg, const BYTE* pbData, DWORD cbData,
                                                           BOOL fFinal) {
  Message* message = FindMessage(hCryptMsg);
  if (message == nullptr) return Fail(E_HANDLE);
  if (message->final) return Fail(CRYPT_E_MSG_ERROR);
  if (cbData > 0) {
    if (pbData == nullptr) return Fail(E_INVALIDARG);
    message->encoded.insert(message->encoded.end(), pbData, pbData + cbData);
  }
  if (!fFinal) return TRUE;
  message->final = true;
  message->cms = ReadCms(message->encoded.data(), message->encoded.size());
  if (!message->cms) return Fail(CRYPT_E_ASN1_BADTAG);
  if (IsEnveloped(message->cms.get())) message->recipients = KeyTransportRecipients(message->cms.get());
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgGetParam(HCRYPTMSG hCryptMsg, DWORD dwParamType, DWORD dwIndex,
                                                             void* pvData, DWORD* pcbData) {
  Message* message = FindMessage(hCryptMsg);
  if (message == nullptr) return Fail(E_HANDLE);
  if (!message->cms) return Fail(CRYPT_E_STREAM_MSG_NOT_READY);
  const bool enveloped = IsEnveloped(message->cms.get());
  switch (dwParamType) {
    case CMSG_TYPE_PARAM: {
      const int nid = OBJ_obj2nid(CMS_get0_type(message->cms.get()));
      const DWORD type = nid == NID_pkcs7_enveloped ? CMSG_ENVELOPED
                         : nid == NID_pkcs7_signed  ? CMSG_SIGNED
                         : nid == NID_pkcs7_data    ? CMSG_DATA
                                                    : 0;
      return CopyOut(&type, sizeof(type), pvData, pcbData);
    }
    case CMSG_RECIPIENT_COUNT_PARAM: {
      if (!enveloped) return Fail(CRYPT_E_INVALID_MSG_TYPE);
      const DWORD count = static_cast<DWORD>(message->recipients.size());
      return CopyOut(&count, sizeof(count), pvData, pcbData);
    }
    case CMSG_RECIPIENT_INFO_PARAM: {
      if (!enveloped) return Fail(CRYPT_E_INVALID_MSG_TYPE);
      if (dwIndex >= message->recipients.size()) return Fail(CRYPT_E_INVALID_INDEX);
      const RecipientId id = IdOf(message->recipients[dwIndex]);
      // A CERT_INFO with the issuer and the serial number, the bytes after it.
      const std::size_t head = (sizeof(CERT_INFO) + 7) & ~std::size_t{7};
      const std::size_t total = head + id.issuer.size() + id.serial.size();
      if (pvData == nullptr || pcbData == nullptr || *pcbData < total) return CopyOut(nullptr, total, pvData, pcbData);
      auto* base = static_cast<BYTE*>(pvData);
      std::memset(base, 0, total);
      auto* info = reinterpret_cast<CERT_INFO*>(base);
      BYTE* issuer = base + head;
      BYTE* serial = issuer + id.issuer.size();
      if (!id.issuer.empty()) std::memcpy(issuer, id.issuer.data(), id.issuer.size());
      if (!id.serial.empty()) std::memcpy(serial, id.serial.data(), id.serial.size());
      info->Issuer = CERT_NAME_BLOB{static_cast<DWORD>(id.issuer.size()), id.issuer.empty() ? nullptr : issuer};
      info->SerialNumber = CRYPT_INTEGER_BLOB{static_cast<DWORD>(id.serial.size()), id.serial.empty() ? nullptr : serial};
      *pcbData = static_cast<DWORD>(total);
      return TRUE;
    }
    case CMSG_CONTENT_PARAM:
      if (!enveloped) return Fail(CRYPT_E_INVALID_MSG_TYPE);
      if (!message->content) return Fail(CRYPT_E_NOT_DECRYPTED);
      return CopyOut(message->content->data(), message->content->size(), pvData, pcbData);
    default:
      return Fail(CRYPT_E_INVALID_MSG_TYPE);
  }
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgControl(HCRYPTMSG hCryptMsg, DWORD dwFlags, DWORD dwCtrlType,
                                                            const void* pvCtrlPara) {
  Message* message = FindMessage(hCryptMsg);
  if (message == nullptr) return Fail(E_HANDLE);
  if (dwCtrlType != CMSG_CTRL_DECRYPT) return Fail(CRYPT_E_MSG_ERROR);
  const auto* para = static_cast<const CMSG_CTRL_DECRYPT_PARA*>(pvCtrlPara);
  if (para == nullptr || para->cbSize < sizeof(CMSG_CTRL_DECRYPT_PARA)) return Fail(E_INVALIDARG);
  if (!message->cms) return Fail(CRYPT_E_STREAM_MSG_NOT_READY);
  if (!IsEnveloped(message->cms.get())) return Fail(CRYPT_E_INVALID_MSG_TYPE);
  if (message->content) return Fail(static_cast<HRESULT>(0x80091009u));  // CRYPT_E_ALREADY_DECRYPTED
  if (para->dwRecipientIndex >= message->recipients.size()) return Fail(CRYPT_E_INVALID_INDEX);
  Provider* provider = FindProvider(para->hCryptProv);
  if (provider == nullptr || provider->verifyOnly) return Fail(NTE_BAD_UID);
  const OsslPtr<EVP_PKEY> key = LoadPrivateKey(provider->keyFile, provider);
  if (!key) return FALSE;
  auto content = DecryptFor(message->cms.get(), message->recipients[para->dwRecipientIndex], key.get());
  if (!content) return FALSE;
  message->content = std::move(content);
  // The message owns the provider from now on; a failure above leaves it to the caller.
  if ((dwFlags & CMSG_CRYPT_RELEASE_CONTEXT_FLAG) != 0) message->providers.push_back(para->hCryptProv);
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgClose(HCRYPTMSG hCryptMsg) {
  if (hCryptMsg == nullptr) return TRUE;
  std::unique_ptr<Message> message;
  {
    std::lock_guard lock(messages_mutex);
    auto* raw = static_cast<Message*>(hCryptMsg);
    if (Messages().erase(raw) == 0) return Fail(E_HANDLE);
    message.reset(raw);
  }
  for (HCRYPTPROV provider : message->providers) ReleaseProvider(provider);
  if (message->content) OPENSSL_cleanse(message->content->data(), message->content->size());
  return TRUE;
}
