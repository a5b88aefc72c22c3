/*
 * Defines one Error constant per table entry from its id, its name as text and its message.
 */
#include "foundation/errors/errors.h"

namespace addin::errors {

#define ZENDRA_ERROR(name, id, message) const ::core::utils::exception::Error name{id, #name, message};
// Redeclared entries expand to nothing here, so no second definition arises.
#define ZENDRA_ERROR_REDECLARED(name, id, message)
#include "foundation/errors/error_table.inc"
#undef ZENDRA_ERROR
#undef ZENDRA_ERROR_REDECLARED

}  // namespace addin::errors
