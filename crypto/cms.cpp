#include "crypto/cms.h"

#include <cstring>
#include <optional>

#include "crypto/bytes_to_hex.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/errors/errors.h"
#include "platform/win_error.h"

namespace core::utils::crypto {

namespace {

using core::utils::exception::CryptoException;

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

bool SameIssuer(const CERT_NAME_BLOB& a, const CERT_NAME_BLOB& b) {
  return a.cbData == b.cbData && (a.cbData == 0 || std::memcmp(a.pbData, b.pbData, a.cbData) == 0);
}

}  // namespace

std::vector<PCCERT_CONTEXT> ToContextList(const std::vector<std::shared_ptr<Certificate>>& certificates) {
  std::vector<PCCERT_CONTEXT> contexts;
  contexts.reserve(certificates.size());
  for (const auto& certificate : certificates) contexts.push_back(certificate->GetContext());
  return contexts;
}

std::vector<HCERTSTORE> ToStoreHandles(const std::vector<std::shared_ptr<CertificateStorage>>& stores) {
  std::vector<HCERTSTORE> handles;
  handles.reserve(stores.size());
  for (const auto& store : stores) handles.push_back(store->GetHandle());
  return handles;
}

std::vector<std::byte> SignDetached(const std::shared_ptr<Certificate>& certificate, const std::vector<std::byte>& data) {
  if (!certificate) throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
  std::vector<PCCERT_CONTEXT> messageCertificates = ToContextList({certificate});
  CRYPT_SIGN_MESSAGE_PARA parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.dwMsgEncodingType = kEncoding;
  parameters.pSigningCert = certificate->GetContext();
  // The public-key algorithm stands for the digest: the provider picks the one that goes with it.
  parameters.HashAlgorithm.pszObjId = const_cast<char*>(certificate->GetAlgorithm().oid.data());
  parameters.cMsgCert = static_cast<DWORD>(messageCertificates.size());
  parameters.rgpMsgCert = messageCertificates.data();

  CryptProvPtr provider(AcquirePrivateKey(parameters.pSigningCert, CRYPT_ACQUIRE_SILENT_FLAG).second);
  const SecretText pin = certificate->GetPin();
  SetKeyExchangePin(provider.get(), pin.get());
  return SignMessage(parameters, data);
}

bool VerifyDetachedSignature(const std::vector<std::byte>& signature, const std::vector<std::byte>& data) {
  CRYPT_VERIFY_MESSAGE_PARA parameters{sizeof(CRYPT_VERIFY_MESSAGE_PARA), kEncoding, 0, nullptr, nullptr};
  const BYTE* blobs[] = {reinterpret_cast<const BYTE*>(data.data())};
  DWORD sizes[] = {static_cast<DWORD>(data.size())};
  DWORD index = 0;
  while (CryptVerifyDetachedMessageSignature(&parameters, index, reinterpret_cast<const BYTE*>(signature.data()),
                                             static_cast<DWORD>(signature.size()), 1, blobs, sizes, nullptr))
    ++index;
  // Every signer verified when the index ran past the last one; a message
  // without any signer proves nothing.
  return index > 0 && GetLastError() == static_cast<DWORD>(CRYPT_E_NO_SIGNER);
}

bool DecryptForRecipient(HCRYPTMSG message, DWORD recipientIndex, const std::shared_ptr<Certificate>& certificate,
                         std::vector<std::byte>& output) {
  // One copy for both steps, so that a PIN set meanwhile cannot split them.
  const SecretText pin = certificate->GetPin();
  const DWORD flags = pin.get().empty() ? 0 : CRYPT_ACQUIRE_SILENT_FLAG;
  const auto [keySpec, handle] = AcquirePrivateKey(certificate->GetContext(), flags);
  CryptProvPtr provider(handle);
  SetKeyExchangePin(provider.get(), pin.get());
  CMSG_CTRL_DECRYPT_PARA parameters{sizeof(CMSG_CTRL_DECRYPT_PARA), provider.get(), keySpec, recipientIndex};
  if (CryptMsgControl(message, CMSG_CRYPT_RELEASE_CONTEXT_FLAG, CMSG_CTRL_DECRYPT, &parameters)) {
    provider.release();  // the message owns it now
    output = GetMessageParam(message, CMSG_CONTENT_PARAM, 0);
    return true;
  }
  // Releasing the provider may change the thread's last error; the caller
  // reads the failing call's.
  const DWORD failure = GetLastError();
  CryptReleaseContext(provider.release(), 0);
  SetLastError(failure);
  return false;
}

std::vector<std::byte> DecryptEnveloped(const std::vector<std::byte>& enveloped,
                                        const std::shared_ptr<Certificate>& certificate) {
  if (!certificate) {
    const auto stores = OpenAllStores(kAllLocations, true);
    std::vector<HCERTSTORE> handles = ToStoreHandles(stores);
    CRYPT_DECRYPT_MESSAGE_PARA parameters{sizeof(CRYPT_DECRYPT_MESSAGE_PARA), kEncoding,
                                          static_cast<DWORD>(handles.size()), handles.data()};
    return DecryptMessage(parameters, enveloped);
  }

  CryptMsgPtr message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
  if (message.get() == nullptr ||
      !CryptMsgUpdate(message.get(), reinterpret_cast<const BYTE*>(enveloped.data()),
                      static_cast<DWORD>(enveloped.size()), TRUE))
    throw CryptoException(addin::errors::E_CRYPTO_DECRYPT);
  DWORD count = 0;
  DWORD countSize = sizeof(count);
  if (!CryptMsgGetParam(message.get(), CMSG_RECIPIENT_COUNT_PARAM, 0, &count, &countSize))
    throw CryptoException(addin::errors::E_CRYPTO_DECRYPT);

  std::vector<std::byte> output;
  // The code of the first decryption that failed, kept for the error: the
  // calls that follow it (the stores' searches and closes) overwrite it. The
  // first is the given certificate's, with its PIN, where it is a recipient;
  // the stores' certificates after it carry none.
  std::optional<DWORD> failure;
  const auto decrypt = [&](DWORD index, const std::shared_ptr<Certificate>& with) {
    if (DecryptForRecipient(message.get(), index, with, output)) return true;
    if (!failure) failure = GetLastError();
    return false;
  };
  // The given certificate, for the recipient it is: same issuer and serial number.
  const CERT_INFO* own = certificate->GetContext()->pCertInfo;
  for (DWORD i = 0; i < count; ++i) {
    const std::vector<std::byte> buffer = GetMessageParam(message.get(), CMSG_RECIPIENT_INFO_PARAM, i);
    const auto* recipient = reinterpret_cast<const CERT_INFO*>(buffer.data());
    const std::vector<std::byte> serial = IntegerBlobToBigEndian(recipient->SerialNumber);
    if (core::utils::BytesToHex(serial.data(), serial.size()) == certificate->GetSerialNumber() &&
        SameIssuer(recipient->Issuer, own->Issuer) && decrypt(i, certificate))
      return output;
  }
  // The stores' certificates that the recipients name.
  const auto stores = OpenAllStores(kAllLocations, true);
  for (DWORD i = 0; i < count; ++i) {
    const std::vector<std::byte> buffer = GetMessageParam(message.get(), CMSG_RECIPIENT_INFO_PARAM, i);
    const auto* recipient = reinterpret_cast<const CERT_INFO*>(buffer.data());
    for (const auto& store : stores) {
      if (auto found = store->FindByCertInfo(recipient)) {
        if (decrypt(i, found)) return output;
        break;
      }
    }
  }
  // Where no key was tried (no key-transport recipient, or none whose
  // certificate a store has), no call failed: the code is the one the
  // one-call decryption gives when it finds no certificate and key.
  throw CryptoException(addin::errors::E_CRYPTO_DECRYPT,
                        failure.value_or(static_cast<DWORD>(CRYPT_E_NO_DECRYPT_CERT)));
}

}  // namespace core::utils::crypto
