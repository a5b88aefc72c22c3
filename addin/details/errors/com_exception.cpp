/*
 * Defines the out-of-line thrower that builds a ComException from an HRESULT and an error
 * constant.
 */
#include "addin/details/errors/com_exception.h"

namespace addin::details::errors {

void ThrowComException(HRESULT hr, const core::utils::exception::Error& error) { throw ComException(hr, error); }

}  // namespace addin::details::errors
