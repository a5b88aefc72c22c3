#pragma once

// The interface ids of the automation interfaces, for helpers that query by
// type; included by oaidl.h once the interfaces are declared (by our own
// declarations, or by the SDK's on Windows).

#include "platform/interface_id.h"

ZPLATFORM_INTERFACE_ID(IDispatch, IID_IDispatch)
ZPLATFORM_INTERFACE_ID(ITypeComp, IID_ITypeComp)
ZPLATFORM_INTERFACE_ID(ITypeInfo, IID_ITypeInfo)
ZPLATFORM_INTERFACE_ID(ITypeLib, IID_ITypeLib)
ZPLATFORM_INTERFACE_ID(ICreateTypeInfo, IID_ICreateTypeInfo)
ZPLATFORM_INTERFACE_ID(ICreateTypeLib, IID_ICreateTypeLib)
ZPLATFORM_INTERFACE_ID(ICreateTypeLib2, IID_ICreateTypeLib2)
ZPLATFORM_INTERFACE_ID(IErrorInfo, IID_IErrorInfo)
ZPLATFORM_INTERFACE_ID(ICreateErrorInfo, IID_ICreateErrorInfo)
ZPLATFORM_INTERFACE_ID(ISupportErrorInfo, IID_ISupportErrorInfo)
ZPLATFORM_INTERFACE_ID(IEnumVARIANT, IID_IEnumVARIANT)
ZPLATFORM_INTERFACE_ID(IErrorLog, IID_IErrorLog)
