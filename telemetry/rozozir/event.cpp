/*
 * Stamps the event when it is made, so clientTime records its creation, not when it is pushed or
 * sent.
 */
#include "telemetry/rozozir/event.h"

namespace rozozir {

Event::Event(std::string category, std::string action, std::string view, std::string label)
    : id(libsystem::Guid::generate()),
      clientTime(libsystem::DateTime::now()),
      category(std::move(category)),
      action(std::move(action)),
      view(std::move(view)),
      label(std::move(label)) {}

}  // namespace rozozir
