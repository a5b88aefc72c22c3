/*
 * Includes the SDK's IUnknown and IClassFactory and pairs each with its IID through
 * ZPLATFORM_INTERFACE_ID.
 */
#pragma once

// IUnknown and IClassFactory.

#include "platform/win_types.h"

#include <unknwn.h>

#include "platform/com_error.h"
#include "platform/guid.h"
#include "platform/interface_id.h"

ZPLATFORM_INTERFACE_ID(IUnknown, IID_IUnknown)
ZPLATFORM_INTERFACE_ID(IClassFactory, IID_IClassFactory)
