#pragma once

#include "platform/win_types.h"

#include <rpc.h>
