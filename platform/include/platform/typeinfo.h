#pragma once

// Type libraries over compiled type information (the data that the IDL
// compiler writes, platform/typelib_format.h). The generated headers of the
// type libraries include this header.

#include "platform/oaidl.h"

// Our own: the ITypeLib over compiled type information (the data of a
// component's type-library resource), which must stay unchanged while the
// library lives. The library is shared while anyone holds it: a call for the
// same data address gives a new reference to the same object. The data is
// checked as outside input: TYPE_E_UNSUPFORMAT for data that is not a compiled
// type library, TYPE_E_INVDATAREAD for data that is damaged.
ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE LoadTypeLibFromMemory(const void* pvData, SIZE_T cbData,
                                                                              ITypeLib** pptlib);
