/*
 * Maps a caught exception to an HRESULT by rethrowing it and trying the handlers in order, most
 * specific first.
 */
#include "addin/reflection/failure.h"

#include <new>

#include "addin/details/errors/com_exception.h"
#include "platform/atl/atlcomcli.h"

namespace addin::details {

HRESULT FailureOf(std::exception_ptr error) noexcept {
  try {
    // Rethrowing is the only way to inspect the type held by an exception_ptr.
    std::rethrow_exception(error);
  } catch (const errors::ComException& e) {
    return e.GetHresult();
  } catch (const ATL::CAtlException& e) {
    return e.m_hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace addin::details
