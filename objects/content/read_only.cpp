/*
 * Converts a set read-only flag into the client read-only error exception.
 */
#include "objects/content/read_only.h"

#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

void ThrowIfReadOnly(bool readOnly) {
  if (readOnly) throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_READ_ONLY);
}
