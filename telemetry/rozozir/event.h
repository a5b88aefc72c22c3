#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/libsystem/datetime.h"
#include "foundation/libsystem/guid.h"

namespace rozozir {

// One named value of an event: a text, a GUID or any JSON value.
struct Variable {
  Variable(std::string name, std::variant<std::string, libsystem::Guid, nlohmann::json> value)
      : name(std::move(name)), value(std::move(value)) {}

  std::string name;
  std::variant<std::string, libsystem::Guid, nlohmann::json> value;
};

// One usage or error event, copied and moved by value.
struct Event {
  // A new random id and the current UTC time; everything else empty.
  Event(std::string category, std::string action, std::string view, std::string label);

  libsystem::Guid id;
  std::optional<libsystem::Guid> clientInstanceId;
  std::string traceId;
  libsystem::DateTime clientTime;
  libsystem::DateTime sendFromClientTime{0, 0};
  std::string category;
  std::string action;
  std::string view;
  std::string label;
  std::vector<Variable> variables;
};

}  // namespace rozozir
