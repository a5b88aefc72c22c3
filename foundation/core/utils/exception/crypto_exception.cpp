#include "foundation/core/utils/exception/crypto_exception.h"

namespace core::utils::exception {
namespace {
// The id of E_CRYPTO_CERT_STORE_FIND in the error table.
constexpr int kCertificateNotFoundId = 106;
}  // namespace

std::u16string CryptoException::UserMessage() const {
  if (id == kCertificateNotFoundId) return u"##302[Ошибка CryptoPro]Не найден сертификат";
  return u"##300[Ошибка CryptoPro]" + FullMessage();
}

}  // namespace core::utils::exception
