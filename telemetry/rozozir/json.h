#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "telemetry/rozozir/event.h"

namespace rozozir {

// The collector's JSON object of one event; keys come out in ascending byte
// order. A variable without a value kind raises RozozirException 1.
nlohmann::json to_json(const Event& event);

// The compact text of a JSON value as the collector receives it: no spaces,
// UTF-8 as it is, and any byte that is not valid UTF-8 written as U+FFFD.
std::string dump(const nlohmann::json& value);

// "major.minor.build", then "+revision" when asked: 5.52.4+991.
std::string version_to_string(const libsystem::Version& version, bool withRevision);

// 5381, then h * 33 + FNV-1a of each of action, category, view, label and
// each variable's value as text (names left out). Equal hashes merge events.
// A variable without a value kind raises std::bad_variant_access.
std::uint32_t event_hash(const Event& event);

}  // namespace rozozir
