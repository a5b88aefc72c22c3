#pragma once

// Activation contexts.

#include "platform/win_types.h"
