#pragma once

#include <string>

#include "foundation/core/utils/exception/win32_exception.h"

namespace core::utils::exception {

// A failure of the certificate and signing code; its code is the thread's last
// error when it was made.
class CryptoException : public Win32Exception {
 public:
  explicit CryptoException(const Error& error) : Win32Exception(error) {}
  // For a failure that no failing call explains.
  CryptoException(const Error& error, DWORD code) : Win32Exception(error, code) {}

  // "##302[Ошибка CryptoPro]Не найден сертификат" for a certificate that was
  // not found, else "##300[Ошибка CryptoPro]" and the full message.
  std::u16string UserMessage() const;
};

}  // namespace core::utils::exception
