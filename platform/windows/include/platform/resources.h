#pragma once

// The module's resources (FindResourceW and its companions).

#include "platform/win_types.h"
