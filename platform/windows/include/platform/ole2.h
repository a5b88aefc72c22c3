#pragma once

// Everything of COM and OLE Automation in one include.

#include "platform/objbase.h"
#include "platform/oleauto.h"
