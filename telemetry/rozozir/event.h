#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/libsystem/datetime.h"
#include "foundation/libsystem/guid.h"
#include "foundation/libsystem/os_version.h"
#include "foundation/libsystem/version.h"

namespace rozozir {

// One named value of an event: a text ("string"), a GUID ("uuid") or any JSON
// value ("json"). A value left without a kind by a failed assignment cannot
// be written.
struct Variable {
  using Value = std::variant<std::string, libsystem::Guid, nlohmann::json>;

  Variable(std::string name, Value value) : name(std::move(name)), value(std::move(value)) {}

  std::string name;
  Value value;
};

// The running application.
struct AppContext {
  libsystem::environment::OsVersion os;
  libsystem::Version appVersion;
};

// The metrics library itself.
struct ClientInfo {
  std::string clientName;
  libsystem::Version clientVersion;
};

// One usage or error event, copied and moved by value. The client fills in
// the instance id, the application context and the client information when
// the event is pushed; the serializer stamps sendFromClientTime.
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
  AppContext appContext;
  ClientInfo clientInfo;
};

}  // namespace rozozir
