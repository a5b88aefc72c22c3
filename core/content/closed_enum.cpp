/*
 * Keeps the throwing half of ToClosedEnum out of line, so the exception and error headers stay out
 * of the template's header.
 */
#include "core/content/closed_enum.h"

#include <string>

#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::content {

void ThrowUnsupportedEnumInt(std::int32_t value) {
  throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_ENUM_VALUE, std::to_string(value));
}

}  // namespace core::zendra::content
