#pragma once
// The one entry of the certificate and CMS fuzz target, shared with the test
// that replays the seeds. The input is read as a certificate (DER, PEM or
// Base64), as a signature whose signer and times are read, as a message
// decoded through the message handle (fed whole and in two pieces), as an
// envelope to decrypt without any store, and as a detached signature to
// verify. Only the system's own exceptions may come out, and only where the
// call documents one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "crypto/asn1/asn1_exception.h"
#include "crypto/certificate.h"
#include "crypto/cms.h"
#include "crypto/signature_info.h"
#include "foundation/core/utils/exception/exception.h"

namespace cms_fuzz {

inline void read_certificate(const core::utils::crypto::Certificate& certificate) {
  namespace crypto = core::utils::crypto;
  if (certificate.GetContext() == nullptr) return;
  (void)certificate.GetRawData();
  (void)certificate.GetSubject().attributes.size();
  (void)certificate.GetIssuer().displayName.size();
  (void)certificate.CanEncrypt();
  (void)crypto::IsQualified(certificate);
  (void)crypto::ComputeOwnerType(certificate);
}

inline void decode_message(const uint8_t* data, size_t size, size_t split) {
  constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  core::utils::crypto::CryptMsgPtr message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
  if (message.get() == nullptr) return;
  if (!CryptMsgUpdate(message.get(), data, static_cast<DWORD>(split), FALSE) ||
      !CryptMsgUpdate(message.get(), data + split, static_cast<DWORD>(size - split), TRUE))
    return;
  DWORD value = 0;
  DWORD valueSize = sizeof(value);
  CryptMsgGetParam(message.get(), CMSG_TYPE_PARAM, 0, &value, &valueSize);
  valueSize = sizeof(value);
  DWORD count = 0;
  if (CryptMsgGetParam(message.get(), CMSG_RECIPIENT_COUNT_PARAM, 0, &value, &valueSize)) count = value;
  std::vector<BYTE> buffer;
  for (DWORD i = 0; i <= count && i < 64; ++i) {  // one index past the last as well
    DWORD needed = 0;
    if (!CryptMsgGetParam(message.get(), CMSG_RECIPIENT_INFO_PARAM, i, nullptr, &needed)) continue;
    buffer.assign(needed, 0);
    CryptMsgGetParam(message.get(), CMSG_RECIPIENT_INFO_PARAM, i, buffer.data(), &needed);
  }
  DWORD needed = 0;
  CryptMsgGetParam(message.get(), CMSG_CONTENT_PARAM, 0, nullptr, &needed);
}

inline void run_one(const uint8_t* data, size_t size) {
  namespace crypto = core::utils::crypto;
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  const size_t split = size == 0 ? 0 : (static_cast<size_t>(data[0]) * 7919u) % (size + 1);

  try {
    const crypto::Certificate certificate(data, size);
    read_certificate(certificate);
  } catch (const core::utils::exception::Exception&) {
  }

  try {
    if (const auto info = crypto::ParseSignature(size, bytes)) {
      if (info->signerCertificate) read_certificate(*info->signerCertificate);
      (void)info->GetTimeStampTime();
    }
  } catch (const asn1::Asn1Exception&) {
  } catch (const core::utils::exception::Exception&) {
  }

  decode_message(data, size, split);

  CRYPT_DECRYPT_MESSAGE_PARA decrypt{sizeof(CRYPT_DECRYPT_MESSAGE_PARA), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                     nullptr};
  DWORD decryptedSize = 0;
  CryptDecryptMessage(&decrypt, data, static_cast<DWORD>(size), nullptr, &decryptedSize, nullptr);

  // Never throws; the data is a piece of the input itself.
  const std::vector<std::byte> signature(bytes, bytes + size);
  (void)crypto::VerifyDetachedSignature(signature, {});
  (void)crypto::VerifyDetachedSignature(signature, std::vector<std::byte>(bytes, bytes + split));
}

}  // namespace cms_fuzz
