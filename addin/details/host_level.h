#pragma once

#include <cstdint>

// What the process knows of its host: 0 the host probe never ran, 1 the probe
// started (booleans go to the host as 1, error descriptions are cut to 300
// units), 2 the probe read the host's version. Read on any thread, without a
// lock; written only by the host probe, and never lowered.
std::uint32_t GetHostLevel();
void SetHostLevel(std::uint32_t level);
