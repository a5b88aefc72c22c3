#pragma once

#include "platform/win_types.h"

#include <winver.h>
