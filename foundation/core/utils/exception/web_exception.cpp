/*
 * Builds the user text of an unexpected HTTP status from a fixed prefix, the status digits and the
 * combined caller and server text kept in what().
 */
#include "foundation/core/utils/exception/web_exception.h"

#include <utility>

#include "foundation/zn1cutils/encoding.h"

namespace core::utils::exception {

WebException::WebException(const std::string& text, int status, std::string details)
    : std::runtime_error(text + ": " + details), status(status), details(std::move(details)) {}

std::u16string WebException::UserMessage() const {
  std::u16string text = u"##100[Ошибка сервера Зендра]code:";
  // std::to_string yields only ASCII digits, so widening each char gives the same UTF-16 unit.
  for (char c : std::to_string(static_cast<unsigned>(status))) text += static_cast<char16_t>(c);
  text += u", ";
  text += zn1cutils::utf8_to_utf16_replacing(what());  // the server's own bytes
  return text;
}

}  // namespace core::utils::exception
