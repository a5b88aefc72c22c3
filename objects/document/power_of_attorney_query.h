#pragma once

// Whether an object the host passed in is one of this component's powers of
// attorney.

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

// The object's IPowerOfAttorney when it is one of ours and answers it; an
// empty pointer for a null or foreign object and for any other of ours (the
// failing HRESULT is dropped). A foreign object is never taken for ours,
// whatever it answers.
ATL::CComPtr<IPowerOfAttorney> QueryPowerOfAttorney(IUnknown* object);
