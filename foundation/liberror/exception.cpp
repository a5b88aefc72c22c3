/*
 * Both constructors end in the five-string one. It stores the parts and then builds the `what()`
 * text from the stored members. The descriptor form first copies the descriptor's text into the
 * message.
 */
#include "foundation/liberror/exception.h"

#include <cstdint>
#include <utility>

namespace liberror {
namespace {

std::string Compose(const std::string& library, int code, const std::string& context, const std::string& message,
                    const std::string& details) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(context.size() + message.size() + details.size() + 100);
  text += library;
  text += "[0x";
  // The cast to unsigned keeps a negative code, such as a failed HRESULT, as its 32 bits. For
  // example, -1 prints as FFFFFFFF.
  const auto bits = static_cast<std::uint32_t>(code);
  // Nibbles go from the top down, always eight of them. Code 26 gives "0000001A".
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(bits >> shift) & 0xF];
  text += ']';
  text += context;
  if (!message.empty()) {
    text += ' ';
    text += message;
  }
  if (!details.empty()) {
    text += ": ";
    text += details;
  }
  return text;
}

}  // namespace

Exception::Exception(std::string library, const ErrorDescriptor& error, std::string context, std::string details)
    : Exception(std::move(library), error.code, std::move(context), std::string(error.text()), std::move(details)) {}

Exception::Exception(std::string library, int code, std::string context, std::string message, std::string details)
    : library(std::move(library)),
      code(code),
      context(std::move(context)),
      message(std::move(message)),
      details(std::move(details)),
      text(Compose(this->library, code, this->context, this->message, this->details)) {}

}  // namespace liberror
