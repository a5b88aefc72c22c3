/*
 * Builds the exception made from an error-table entry. The code name becomes the standard what()
 * text, while the user message joins the entry's message and the details with a line feed. UTF-8
 * details are converted with replacement before the UTF-16 constructor is used.
 */
#include "foundation/core/utils/exception/exception.h"

#include <utility>

#include "foundation/zn1cutils/encoding.h"

namespace core::utils::exception {

Exception::Exception(const Error& error, std::u16string details)
    : std::runtime_error(error.code),
      message(details.empty() ? error.message : error.message + u"\n" + details),
      id(error.id),
      entryMessage(error.message),
      details(std::move(details)) {}

Exception::Exception(const Error& error, std::string_view details)
    : Exception(error, zn1cutils::utf8_to_utf16_replacing(details)) {}

std::u16string Exception::Message() const {
  // Message is empty only when the entry's message and the details are both empty; then the code
  // name from what() stands in for it.
  if (!message.empty()) return message;
  return zn1cutils::utf8_to_utf16(what());
}

}  // namespace core::utils::exception
