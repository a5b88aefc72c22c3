/*
 * Builds the full text of an exception that carries a system text: its message, then the system
 * text in brackets when there is one.
 */
#include "foundation/core/utils/exception/custom_exception.h"

namespace core::utils::exception {

std::u16string CustomException::FullMessage() const {
  std::u16string text = Message();
  const std::u16string system = SystemMessage();
  if (system.empty()) return text;
  if (!text.empty()) text += u' ';
  text += u'[';
  text += system;
  text += u']';
  return text;
}

}  // namespace core::utils::exception
