/*
 * Tests the exception types built from error-table entries. Exception carries an entry's id,
 * returns the entry's code name from what(), and builds a UTF-16 message with optional details
 * after a newline. Win32Exception, which CryptoException derives from, adds a system code and the
 * system's text for it. CryptoException and WebException build user messages that start with a
 * tagged prefix. Several tests set the thread's last error just before construction, because the
 * expected code is taken from it at that point.
 */
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "platform/win_error.h"

namespace {

using namespace core::utils::exception;
using namespace addin::errors;

TEST(CoreException, CarriesTheEntryAndItsDetails) {
  // The message text comes from the entry, and what() returns the entry's code name.
  Exception plain(E_ZENDRA_CLIENT_READ_ONLY);
  EXPECT_STREQ(plain.what(), "E_ZENDRA_CLIENT_READ_ONLY");
  EXPECT_EQ(plain.GetId(), 1202);
  EXPECT_EQ(plain.Message(), u"Объект доступен только для чтения");

  // Narrow details are read as UTF-8 and u16string details are used as given; both are appended
  // after a newline.
  Exception with_details(E_ZENDRA_CLIENT_READ_ONLY, "Name");
  EXPECT_EQ(with_details.Message(), u"Объект доступен только для чтения\nName");
  Exception cyrillic(E_UNSUPPORTED_ENUM_VALUE, "Счёт-фактура");
  EXPECT_EQ(cyrillic.Message(), u"Неверное значение перечисления\nСчёт-фактура");
  Exception wide(E_UNSUPPORTED_ENUM_VALUE, std::u16string(u"Акт"));
  EXPECT_EQ(wide.Message(), u"Неверное значение перечисления\nАкт");
}

// Details often hold outside bytes: what is not UTF-8 in them is replaced,
// and the exception raised is still the one asked for.
TEST(CoreException, DetailsThatAreNotUtf8AreReplacedNotRefused) {
  const struct {
    const char* bytes;
    std::u16string details;
  } cases[] = {
      {"\xff\xfe box", u"\uFFFD\uFFFD box"},     // bytes that begin nothing
      {"box \xd0", u"box \uFFFD"},                // cut inside a sequence
      {"\xc0\xaf \xed\xa0\x80", u"\uFFFD \uFFFD"},  // an overlong form, a surrogate
      {"\xd0\x90\x80\xd0\x91", u"А\uFFFDБ"},      // a stray continuation between letters
  };
  // Construction must not throw on bad bytes, and the id check confirms the entry asked for is
  // still the one raised.
  for (const auto& c : cases) {
    const Exception e(E_INVALID_GUID, c.bytes);
    EXPECT_EQ(e.GetId(), 664) << c.bytes;
    EXPECT_EQ(e.Message(), u"Строка не является GUID'ом\n" + c.details) << c.bytes;
  }
  // The server's text of an HTTP failure likewise.
  EXPECT_EQ(WebException("HTTP error", 400, "bad \xff").UserMessage(),
            u"##100[Ошибка сервера Зендра]code:400, HTTP error: bad \uFFFD");
}

TEST(CoreException, EmptyMessageAnswersWithTheCode) {
  // An entry with an empty message, so Message falls back to the entry's code name.
  const Error bare{7, "E_BARE", u""};
  EXPECT_EQ(Exception(bare).Message(), u"E_BARE");
}

TEST(CoreException, CopiesKeepEveryMember) {
  std::exception_ptr held;
  try {
    // Set before the throw so the captured code is 5; catching as Win32Exception after the
    // exception_ptr rethrow shows the derived object kept its base members.
    SetLastError(ERROR_ACCESS_DENIED);
    throw CryptoException(E_CRYPTO_SIGN);
  } catch (...) {
    held = std::current_exception();
  }
  try {
    std::rethrow_exception(held);
  } catch (const Win32Exception& e) {
    EXPECT_EQ(e.code, 5u);
    EXPECT_EQ(e.GetId(), 101);
    EXPECT_STREQ(e.what(), "E_CRYPTO_SIGN");
  }
}

TEST(Win32Exception, FullMessageAddsTheSystemText) {
  // Set right before construction, since the constructor without a code takes it from the last
  // error.
  SetLastError(ERROR_FILE_NOT_FOUND);
  Win32Exception from_last_error(E_SYSTEM_FILE_NOT_FOUND);
  EXPECT_EQ(from_last_error.code, 2u);
  // The system text is the decimal code, a colon, then the system's message; FullMessage puts it
  // in brackets after the entry's message.
  EXPECT_EQ(from_last_error.SystemMessage(), u"2:The system cannot find the file specified.");
  EXPECT_EQ(from_last_error.FullMessage(), u"Указанный файл не найден [2:The system cannot find the file specified.]");

  // An HRESULT given explicitly is also shown in decimal.
  Win32Exception hresult(E_COM_ERROR, 0x80004005u);
  EXPECT_EQ(hresult.SystemMessage(), u"2147500037:Unspecified error");

  // A code the system has no text for gives an empty system message, and FullMessage then leaves
  // out the bracketed part.
  Win32Exception no_text(E_COM_ERROR, 0x12345);
  EXPECT_EQ(no_text.SystemMessage(), u"");
  EXPECT_EQ(no_text.FullMessage(), u"Ошибка при работе с инфраструктурой COM");
}

TEST(CryptoException, UserMessages) {
  SetLastError(ERROR_ACCESS_DENIED);
  // This entry gets no system text despite the last error; the signing entry below appends it, and
  // drops it again for a code with no text.
  EXPECT_EQ(CryptoException(E_CRYPTO_CERT_STORE_FIND).UserMessage(), u"##302[Ошибка CryptoPro]Не найден сертификат");
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(CryptoException(E_CRYPTO_SIGN).UserMessage(),
            u"##300[Ошибка CryptoPro]Ошибка при подписывании данных [5:Access is denied.]");
  SetLastError(0x12345);
  EXPECT_EQ(CryptoException(E_CRYPTO_SIGN).UserMessage(), u"##300[Ошибка CryptoPro]Ошибка при подписывании данных");
}

TEST(WebException, UserMessage) {
  WebException empty("HTTP error", 500, "");
  // With empty details what() still ends in the colon and blank, and the user message keeps them
  // too.
  EXPECT_STREQ(empty.what(), "HTTP error: ");
  EXPECT_EQ(empty.UserMessage(), u"##100[Ошибка сервера Зендра]code:500, HTTP error: ");

  WebException full("HTTP error", 404, "Ящик не найден");
  // Status and details stay readable as public members.
  EXPECT_EQ(full.status, 404);
  EXPECT_EQ(full.details, "Ящик не найден");
  EXPECT_EQ(full.UserMessage(), u"##100[Ошибка сервера Зендра]code:404, HTTP error: Ящик не найден");
}

}  // namespace
