#pragma once

// The error constants: one `core::utils::exception::Error` per entry of
// error_table.inc, named after its code.

#include "foundation/core/utils/exception/error.h"

namespace addin::errors {

#define ZENDRA_ERROR(name, id, message) extern const ::core::utils::exception::Error name;
#define ZENDRA_ERROR_REDECLARED(name, id, message) extern const ::core::utils::exception::Error name;
#include "foundation/errors/error_table.inc"
#undef ZENDRA_ERROR
#undef ZENDRA_ERROR_REDECLARED

}  // namespace addin::errors
