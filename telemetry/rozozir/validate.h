#pragma once

#include "telemetry/rozozir/event.h"
#include "telemetry/rozozir/topic.h"

namespace rozozir {

// Whether the collector takes the event: a category and an action that are
// not blank, a view and a label that are empty or not blank, variable names
// that are not blank, an OS name and a semantic or four-part OS version, a
// client name, and a client instance id that is not the nil GUID. Each
// failure writes its DEBUG line; nothing throws for bad data.
bool validate(const Event& event);

// Whether both texts are non-empty runs of ASCII letters, digits and "_".
bool validate(const Topic& topic);

}  // namespace rozozir
