#pragma once

#include "platform/win_types.h"

#include <wincrypt.h>

#include "platform/gost_provider.h"
