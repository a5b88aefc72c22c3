#pragma once

// CryptoAPI: certificate stores and contexts, private keys, CMS detached
// signatures, envelope decryption and hashing, on OpenSSL.
//
// A system store is a directory under the platform home:
// certstore/user/<name> for CERT_SYSTEM_STORE_CURRENT_USER and
// certstore/machine/<name> for CERT_SYSTEM_STORE_LOCAL_MACHINE, the name
// compared without regard to case. A store is read when it is opened; every
// file in it that holds one DER or PEM certificate is a certificate of the
// store, in the order of the file names. A certificate's private key is the
// PKCS#8 PEM file "<sha1 thumbprint>.key" beside it, encrypted with the key's
// PIN when it has one. GOST R 34.10 keys work when OpenSSL's gost engine is
// installed; it is loaded once, on first use.
//
// No call ever asks the user anything: where a PIN would be asked for, the
// call fails with NTE_SILENT_CONTEXT, and a wrong PIN fails the call that
// uses the key with SCARD_W_WRONG_CHV. Every call that fails sets the
// thread's last error.

#include "platform/gost_provider.h"
#include "platform/win_types.h"

typedef void* HCERTSTORE;
typedef void* HCRYPTMSG;
typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTHASH;
typedef ULONG_PTR HCRYPTKEY;
typedef ULONG_PTR HCRYPTPROV_LEGACY;
typedef ULONG_PTR HCRYPTPROV_OR_NCRYPT_KEY_HANDLE;
typedef UINT ALG_ID;

// Encodings.
#define CRYPT_ASN_ENCODING 0x00000001
#define X509_ASN_ENCODING 0x00000001
#define PKCS_7_ASN_ENCODING 0x00010000

// Blobs.
typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} CRYPT_INTEGER_BLOB, *PCRYPT_INTEGER_BLOB, CRYPT_UINT_BLOB, CRYPT_OBJID_BLOB, CERT_NAME_BLOB, *PCERT_NAME_BLOB,
    CERT_RDN_VALUE_BLOB, *PCERT_RDN_VALUE_BLOB, CERT_BLOB, CRYPT_DATA_BLOB, *PCRYPT_DATA_BLOB, CRYPT_HASH_BLOB,
    *PCRYPT_HASH_BLOB, CRYPT_DER_BLOB, *PCRYPT_DER_BLOB, CRYPT_ATTR_BLOB, *PCRYPT_ATTR_BLOB;

typedef struct _CRYPT_BIT_BLOB {
  DWORD cbData;
  BYTE* pbData;
  DWORD cUnusedBits;
} CRYPT_BIT_BLOB, *PCRYPT_BIT_BLOB;

typedef struct _CRYPT_ALGORITHM_IDENTIFIER {
  LPSTR pszObjId;
  CRYPT_OBJID_BLOB Parameters;  // the DER of the parameters, or empty
} CRYPT_ALGORITHM_IDENTIFIER, *PCRYPT_ALGORITHM_IDENTIFIER;

typedef struct _CERT_PUBLIC_KEY_INFO {
  CRYPT_ALGORITHM_IDENTIFIER Algorithm;
  CRYPT_BIT_BLOB PublicKey;
} CERT_PUBLIC_KEY_INFO, *PCERT_PUBLIC_KEY_INFO;

typedef struct _CERT_EXTENSION {
  LPSTR pszObjId;
  BOOL fCritical;
  CRYPT_OBJID_BLOB Value;  // the extension's DER value (the OCTET STRING's contents)
} CERT_EXTENSION, *PCERT_EXTENSION;
typedef const CERT_EXTENSION* PCCERT_EXTENSION;

// SerialNumber is little-endian: the DER contents octets in reverse order.
// Issuer and Subject are the DER of the names.
typedef struct _CERT_INFO {
  DWORD dwVersion;
  CRYPT_INTEGER_BLOB SerialNumber;
  CRYPT_ALGORITHM_IDENTIFIER SignatureAlgorithm;
  CERT_NAME_BLOB Issuer;
  FILETIME NotBefore;
  FILETIME NotAfter;
  CERT_NAME_BLOB Subject;
  CERT_PUBLIC_KEY_INFO SubjectPublicKeyInfo;
  CRYPT_BIT_BLOB IssuerUniqueId;
  CRYPT_BIT_BLOB SubjectUniqueId;
  DWORD cExtension;
  PCERT_EXTENSION rgExtension;
} CERT_INFO, *PCERT_INFO;

#define CERT_V1 0
#define CERT_V2 1
#define CERT_V3 2

typedef struct _CERT_CONTEXT {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  PCERT_INFO pCertInfo;
  HCERTSTORE hCertStore;
} CERT_CONTEXT, *PCERT_CONTEXT;
typedef const CERT_CONTEXT* PCCERT_CONTEXT;

// Names.
typedef struct _CERT_RDN_ATTR {
  LPSTR pszObjId;
  DWORD dwValueType;
  CERT_RDN_VALUE_BLOB Value;  // UTF-16 for the UTF-8 and BMP string types, else the contents octets
} CERT_RDN_ATTR, *PCERT_RDN_ATTR;

typedef struct _CERT_RDN {
  DWORD cRDNAttr;
  PCERT_RDN_ATTR rgRDNAttr;
} CERT_RDN, *PCERT_RDN;

typedef struct _CERT_NAME_INFO {
  DWORD cRDN;
  PCERT_RDN rgRDN;
} CERT_NAME_INFO, *PCERT_NAME_INFO;

#define CERT_RDN_ANY_TYPE 0
#define CERT_RDN_ENCODED_BLOB 1
#define CERT_RDN_OCTET_STRING 2
#define CERT_RDN_NUMERIC_STRING 3
#define CERT_RDN_PRINTABLE_STRING 4
#define CERT_RDN_TELETEX_STRING 5
#define CERT_RDN_T61_STRING 5
#define CERT_RDN_VIDEOTEX_STRING 6
#define CERT_RDN_IA5_STRING 7
#define CERT_RDN_GRAPHIC_STRING 8
#define CERT_RDN_VISIBLE_STRING 9
#define CERT_RDN_ISO646_STRING 9
#define CERT_RDN_GENERAL_STRING 10
#define CERT_RDN_UNIVERSAL_STRING 11
#define CERT_RDN_INT4_STRING 11
#define CERT_RDN_BMP_STRING 12
#define CERT_RDN_UNICODE_STRING 12
#define CERT_RDN_UTF8_STRING 13

typedef struct _CRYPT_SEQUENCE_OF_ANY {
  DWORD cValue;
  PCRYPT_DER_BLOB rgValue;  // each the whole DER of one element
} CRYPT_SEQUENCE_OF_ANY, *PCRYPT_SEQUENCE_OF_ANY;

// Structure types of CryptDecodeObject.
#define X509_NAME (reinterpret_cast<LPCSTR>(7))
#define X509_SEQUENCE_OF_ANY (reinterpret_cast<LPCSTR>(34))

// CertGetNameString.
#define CERT_NAME_EMAIL_TYPE 1
#define CERT_NAME_RDN_TYPE 2
#define CERT_NAME_ATTR_TYPE 3
#define CERT_NAME_SIMPLE_DISPLAY_TYPE 4
#define CERT_NAME_FRIENDLY_DISPLAY_TYPE 5
#define CERT_NAME_ISSUER_FLAG 0x1

// CryptStringToBinary.
#define CRYPT_STRING_BASE64HEADER 0x00000000
#define CRYPT_STRING_BASE64 0x00000001
#define CRYPT_STRING_BINARY 0x00000002
#define CRYPT_STRING_ANY 0x00000007

// Stores.
#define CERT_STORE_PROV_SYSTEM_W (reinterpret_cast<LPCSTR>(10))
#define CERT_STORE_PROV_SYSTEM CERT_STORE_PROV_SYSTEM_W
#define CERT_SYSTEM_STORE_LOCATION_MASK 0x00FF0000
#define CERT_SYSTEM_STORE_CURRENT_USER 0x00010000
#define CERT_SYSTEM_STORE_LOCAL_MACHINE 0x00020000
#define CERT_STORE_READONLY_FLAG 0x00008000
#define CERT_STORE_OPEN_EXISTING_FLAG 0x00004000
#define CERT_CLOSE_STORE_FORCE_FLAG 0x00000001
#define CERT_CLOSE_STORE_CHECK_FLAG 0x00000002

// Find types.
#define CERT_FIND_ANY 0
#define CERT_FIND_SHA1_HASH 0x00010000
#define CERT_FIND_HASH CERT_FIND_SHA1_HASH
#define CERT_FIND_SUBJECT_CERT 0x000B0000  // pvFindPara: a CERT_INFO's Issuer and SerialNumber

// Properties.
#define CERT_KEY_PROV_INFO_PROP_ID 2
#define CERT_SHA1_HASH_PROP_ID 3
#define CERT_HASH_PROP_ID CERT_SHA1_HASH_PROP_ID

typedef struct _CRYPT_KEY_PROV_PARAM {
  DWORD dwParam;
  BYTE* pbData;
  DWORD cbData;
  DWORD dwFlags;
} CRYPT_KEY_PROV_PARAM, *PCRYPT_KEY_PROV_PARAM;

// The container name is the path of the key file.
typedef struct _CRYPT_KEY_PROV_INFO {
  LPWSTR pwszContainerName;
  LPWSTR pwszProvName;
  DWORD dwProvType;
  DWORD dwFlags;
  DWORD cProvParam;
  PCRYPT_KEY_PROV_PARAM rgProvParam;
  DWORD dwKeySpec;
} CRYPT_KEY_PROV_INFO, *PCRYPT_KEY_PROV_INFO;

// Providers and keys.
#define PROV_RSA_FULL 1
#define PROV_RSA_AES 24
#define CRYPT_VERIFYCONTEXT 0xF0000000u
#define CRYPT_SILENT 0x00000040
#define AT_KEYEXCHANGE 1
#define AT_SIGNATURE 2
#define PP_KEYEXCHANGE_PIN 32
#define PP_SIGNATURE_PIN 33
#define CRYPT_ACQUIRE_CACHE_FLAG 0x00000001
#define CRYPT_ACQUIRE_USE_PROV_INFO_FLAG 0x00000002
#define CRYPT_ACQUIRE_COMPARE_KEY_FLAG 0x00000004
#define CRYPT_ACQUIRE_SILENT_FLAG 0x00000040

// Hashing.
#define CALG_MD5 0x00008003
#define CALG_SHA1 0x00008004
#define CALG_SHA 0x00008004
#define CALG_SHA_256 0x0000800C
#define CALG_SHA_384 0x0000800D
#define CALG_SHA_512 0x0000800E
#define HP_ALGID 0x0001
#define HP_HASHVAL 0x0002
#define HP_HASHSIZE 0x0004

// Messages.
#define CMSG_DATA 1
#define CMSG_SIGNED 2
#define CMSG_ENVELOPED 3
#define CMSG_TYPE_PARAM 1
#define CMSG_CONTENT_PARAM 2
#define CMSG_RECIPIENT_COUNT_PARAM 17
#define CMSG_RECIPIENT_INFO_PARAM 19
#define CMSG_CTRL_DECRYPT 2
#define CMSG_CRYPT_RELEASE_CONTEXT_FLAG 0x00008000

typedef struct _CRYPT_ATTRIBUTE {
  LPSTR pszObjId;
  DWORD cValue;
  PCRYPT_ATTR_BLOB rgValue;
} CRYPT_ATTRIBUTE, *PCRYPT_ATTRIBUTE;

// Without the CMS signer fields; cbSize is sizeof of this layout.
typedef struct _CRYPT_SIGN_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgEncodingType;
  PCCERT_CONTEXT pSigningCert;
  CRYPT_ALGORITHM_IDENTIFIER HashAlgorithm;
  void* pvHashAuxInfo;
  DWORD cMsgCert;
  PCCERT_CONTEXT* rgpMsgCert;
  DWORD cMsgCrl;
  const void** rgpMsgCrl;
  DWORD cAuthAttr;
  PCRYPT_ATTRIBUTE rgAuthAttr;
  DWORD cUnauthAttr;
  PCRYPT_ATTRIBUTE rgUnauthAttr;
  DWORD dwFlags;
  DWORD dwInnerContentType;
} CRYPT_SIGN_MESSAGE_PARA, *PCRYPT_SIGN_MESSAGE_PARA;

typedef PCCERT_CONTEXT(WINAPI* PFN_CRYPT_GET_SIGNER_CERTIFICATE)(void* pvGetArg, DWORD dwCertEncodingType,
                                                                 PCERT_INFO pSignerId, HCERTSTORE hMsgCertStore);

typedef struct _CRYPT_VERIFY_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgAndCertEncodingType;
  HCRYPTPROV_LEGACY hCryptProv;
  PFN_CRYPT_GET_SIGNER_CERTIFICATE pfnGetSignerCertificate;  // must be null: the signer comes from the message
  void* pvGetArg;
} CRYPT_VERIFY_MESSAGE_PARA, *PCRYPT_VERIFY_MESSAGE_PARA;

typedef struct _CRYPT_DECRYPT_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgAndCertEncodingType;
  DWORD cCertStore;
  HCERTSTORE* rghCertStore;
} CRYPT_DECRYPT_MESSAGE_PARA, *PCRYPT_DECRYPT_MESSAGE_PARA;

typedef struct _CMSG_CTRL_DECRYPT_PARA {
  DWORD cbSize;
  HCRYPTPROV_OR_NCRYPT_KEY_HANDLE hCryptProv;
  DWORD dwKeySpec;
  DWORD dwRecipientIndex;
} CMSG_CTRL_DECRYPT_PARA, *PCMSG_CTRL_DECRYPT_PARA;

typedef struct _CMSG_STREAM_INFO CMSG_STREAM_INFO, *PCMSG_STREAM_INFO;

// Error codes of the layer.
#define NTE_BAD_UID static_cast<HRESULT>(0x80090001u)
#define NTE_BAD_HASH static_cast<HRESULT>(0x80090002u)
#define NTE_BAD_KEY static_cast<HRESULT>(0x80090003u)
#define NTE_BAD_DATA static_cast<HRESULT>(0x80090005u)
#define NTE_BAD_SIGNATURE static_cast<HRESULT>(0x80090006u)
#define NTE_BAD_ALGID static_cast<HRESULT>(0x80090008u)
#define NTE_BAD_FLAGS static_cast<HRESULT>(0x80090009u)
#define NTE_BAD_TYPE static_cast<HRESULT>(0x8009000Au)
#define NTE_BAD_HASH_STATE static_cast<HRESULT>(0x8009000Cu)
#define NTE_NO_KEY static_cast<HRESULT>(0x8009000Du)
#define NTE_BAD_PROV_TYPE static_cast<HRESULT>(0x80090014u)
#define NTE_BAD_KEYSET static_cast<HRESULT>(0x80090016u)
#define NTE_BAD_KEYSET_PARAM static_cast<HRESULT>(0x8009001Fu)
#define NTE_FAIL static_cast<HRESULT>(0x80090020u)
#define NTE_SILENT_CONTEXT static_cast<HRESULT>(0x80090022u)
#define CRYPT_E_MSG_ERROR static_cast<HRESULT>(0x80091001u)
#define CRYPT_E_UNKNOWN_ALGO static_cast<HRESULT>(0x80091002u)
#define CRYPT_E_INVALID_MSG_TYPE static_cast<HRESULT>(0x80091004u)
#define CRYPT_E_UNEXPECTED_ENCODING static_cast<HRESULT>(0x80091005u)
#define CRYPT_E_HASH_VALUE static_cast<HRESULT>(0x80091007u)
#define CRYPT_E_INVALID_INDEX static_cast<HRESULT>(0x80091008u)
#define CRYPT_E_NOT_DECRYPTED static_cast<HRESULT>(0x8009100Au)
#define CRYPT_E_RECIPIENT_NOT_FOUND static_cast<HRESULT>(0x8009100Bu)
#define CRYPT_E_SIGNER_NOT_FOUND static_cast<HRESULT>(0x8009100Eu)
#define CRYPT_E_STREAM_MSG_NOT_READY static_cast<HRESULT>(0x80091010u)
#define CRYPT_E_BAD_ENCODE static_cast<HRESULT>(0x80092002u)
#define CRYPT_E_NOT_FOUND static_cast<HRESULT>(0x80092004u)
#define CRYPT_E_UNEXPECTED_MSG_TYPE static_cast<HRESULT>(0x8009200Au)
#define CRYPT_E_NO_KEY_PROPERTY static_cast<HRESULT>(0x8009200Bu)
#define CRYPT_E_NO_DECRYPT_CERT static_cast<HRESULT>(0x8009200Cu)
#define CRYPT_E_NO_SIGNER static_cast<HRESULT>(0x8009200Eu)
#define CRYPT_E_ASN1_EOD static_cast<HRESULT>(0x80093102u)
#define CRYPT_E_ASN1_CORRUPT static_cast<HRESULT>(0x80093103u)
#define CRYPT_E_ASN1_BADTAG static_cast<HRESULT>(0x8009310Bu)
#define SCARD_W_WRONG_CHV static_cast<HRESULT>(0x8010006Bu)

// Certificate contexts. A context is reference-counted: every context that a
// call returns is the caller's reference, released with
// CertFreeCertificateContext.
ZPLATFORM_EXTERN_C ZPLATFORM_API PCCERT_CONTEXT WINAPI CertCreateCertificateContext(DWORD dwCertEncodingType,
                                                                                   const BYTE* pbCertEncoded,
                                                                                   DWORD cbCertEncoded);
ZPLATFORM_EXTERN_C ZPLATFORM_API PCCERT_CONTEXT WINAPI CertDuplicateCertificateContext(PCCERT_CONTEXT pCertContext);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CertFreeCertificateContext(PCCERT_CONTEXT pCertContext);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CertGetCertificateContextProperty(PCCERT_CONTEXT pCertContext,
                                                                              DWORD dwPropId, void* pvData,
                                                                              DWORD* pcbData);
// Returns the number of characters written or needed, the terminating NUL
// included (1 for an empty result).
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI CertGetNameStringW(PCCERT_CONTEXT pCertContext, DWORD dwType,
                                                                DWORD dwFlags, void* pvTypePara, LPWSTR pszNameString,
                                                                DWORD cchNameString);
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI CertRDNValueToStrW(DWORD dwValueType, PCERT_RDN_VALUE_BLOB pValue,
                                                                LPWSTR psz, DWORD csz);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptDecodeObject(DWORD dwCertEncodingType, LPCSTR lpszStructType,
                                                              const BYTE* pbEncoded, DWORD cbEncoded, DWORD dwFlags,
                                                              void* pvStructInfo, DWORD* pcbStructInfo);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptStringToBinaryA(LPCSTR pszString, DWORD cchString, DWORD dwFlags,
                                                                 BYTE* pbBinary, DWORD* pcbBinary, DWORD* pdwSkip,
                                                                 DWORD* pdwFlags);

// Stores.
ZPLATFORM_EXTERN_C ZPLATFORM_API HCERTSTORE WINAPI CertOpenStore(LPCSTR lpszStoreProvider, DWORD dwEncodingType,
                                                                HCRYPTPROV_LEGACY hCryptProv, DWORD dwFlags,
                                                                const void* pvPara);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CertCloseStore(HCERTSTORE hCertStore, DWORD dwFlags);
// Releases pPrevCertContext in every case. Not found: null, CRYPT_E_NOT_FOUND.
ZPLATFORM_EXTERN_C ZPLATFORM_API PCCERT_CONTEXT WINAPI CertFindCertificateInStore(HCERTSTORE hCertStore,
                                                                                 DWORD dwCertEncodingType,
                                                                                 DWORD dwFindFlags, DWORD dwFindType,
                                                                                 const void* pvFindPara,
                                                                                 PCCERT_CONTEXT pPrevCertContext);

// Private keys. The provider holds the key's PIN (set with PP_KEYEXCHANGE_PIN
// or PP_SIGNATURE_PIN) until it is released; CryptSignMessage and
// CryptDecryptMessage use the PIN of a provider of the same key that is still
// held.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptAcquireCertificatePrivateKey(
    PCCERT_CONTEXT pCert, DWORD dwFlags, void* pvParameters, HCRYPTPROV_OR_NCRYPT_KEY_HANDLE* phCryptProvOrNCryptKey,
    DWORD* pdwKeySpec, BOOL* pfCallerFreeProvOrNCryptKey);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer,
                                                                 LPCWSTR szProvider, DWORD dwProvType, DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptSetProvParam(HCRYPTPROV hProv, DWORD dwParam, const BYTE* pbData,
                                                              DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);

// Messages. The signing "hash algorithm" may name the signer's public-key
// algorithm: RSA and EC keys then hash with SHA-256, GOST R 34.10-2012 keys
// with GOST R 34.11-2012 of their size.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptSignMessage(PCRYPT_SIGN_MESSAGE_PARA pSignPara,
                                                             BOOL fDetachedSignature, DWORD cToBeSigned,
                                                             const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[],
                                                             BYTE* pbSignedBlob, DWORD* pcbSignedBlob);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptVerifyDetachedMessageSignature(
    PCRYPT_VERIFY_MESSAGE_PARA pVerifyPara, DWORD dwSignerIndex, const BYTE* pbDetachedSignBlob,
    DWORD cbDetachedSignBlob, DWORD cToBeSigned, const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[],
    PCCERT_CONTEXT* ppSignerCert);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptDecryptMessage(PCRYPT_DECRYPT_MESSAGE_PARA pDecryptPara,
                                                                const BYTE* pbEncryptedBlob, DWORD cbEncryptedBlob,
                                                                BYTE* pbDecrypted, DWORD* pcbDecrypted,
                                                                PCCERT_CONTEXT* ppXchgCert);
ZPLATFORM_EXTERN_C ZPLATFORM_API HCRYPTMSG WINAPI CryptMsgOpenToDecode(DWORD dwMsgEncodingType, DWORD dwFlags,
                                                                      DWORD dwMsgType, HCRYPTPROV_LEGACY hCryptProv,
                                                                      PCERT_INFO pRecipientInfo,
                                                                      PCMSG_STREAM_INFO pStreamInfo);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgUpdate(HCRYPTMSG hCryptMsg, const BYTE* pbData, DWORD cbData,
                                                           BOOL fFinal);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgGetParam(HCRYPTMSG hCryptMsg, DWORD dwParamType, DWORD dwIndex,
                                                             void* pvData, DWORD* pcbData);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgControl(HCRYPTMSG hCryptMsg, DWORD dwFlags, DWORD dwCtrlType,
                                                            const void* pvCtrlPara);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptMsgClose(HCRYPTMSG hCryptMsg);

// Hashing, with a CRYPT_VERIFYCONTEXT provider.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey,
                                                            DWORD dwFlags, HCRYPTHASH* phHash);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen,
                                                          DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData,
                                                              DWORD* pdwDataLen, DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash);
