#pragma once

// OLE Automation types and interfaces.

#include "platform/unknwn.h"

#include <oaidl.h>

#include "platform/automation_interface_ids.h"

#include "platform/automation_layout.h"
