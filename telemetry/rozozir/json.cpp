/*
 * Turns events into the collector's JSON and computes the hash by which equal events are merged.
 * to_json nests the application context, client information, path, times and variables, and leaves
 * out optional fields that are empty. A four-number OS version such as "10.0.19045.3803" is sent
 * as "10.0.19045+3803", and the result is cached per thread. event_hash folds the FNV-1a of each
 * field and each variable value into a running value, reusing one scratch string for JSON texts.
 */
#include "telemetry/rozozir/json.h"

#include <charconv>
#include <locale>
#include <regex>

#include "telemetry/rozozir/exception.h"

namespace rozozir {
namespace {

std::string OsVersionText(const std::string& text) {
  // Built once under the classic locale, so the process's global locale takes no part in matching.
  static const std::regex pattern = [] {
    std::regex made;
    made.imbue(std::locale::classic());
    made.assign(R"(\d+\.\d+\.\d+\.\d+)", std::regex::ECMAScript | std::regex::optimize);
    return made;
  }();
  // Every event of a process carries the same text: the last answer of this
  // thread is kept.
  thread_local std::string last_text;
  thread_local std::string last_answer;
  thread_local bool known = false;
  // Three-number versions such as "6.1.0" fail the match and pass through unchanged.
  if (!known || text != last_text) {
    last_answer = std::regex_match(text, pattern) ? version_to_string(libsystem::Version::parse(text), true) : text;
    last_text = text;
    known = true;
  }
  return last_answer;
}

std::string TimeText(const libsystem::DateTime& time) {
  return time.to_string(libsystem::DateTime::Format::iso8601);
}

nlohmann::json VariableJson(const Variable& variable) {
  nlohmann::json member = nlohmann::json::object();
  // A valueless variant reports variant_npos and lands in the default branch.
  switch (variable.value.index()) {
    case 0:
      member["type"] = "string";
      member["value"] = std::get<0>(variable.value);
      break;
    case 1:
      member["type"] = "uuid";
      member["value"] = std::get<1>(variable.value).to_string(false);
      break;
    case 2:
      member["type"] = "json";
      member["value"] = std::get<2>(variable.value);
      break;
    default:
      throw RozozirException(errors::kUnknownValueType, "", "");
  }
  return member;
}

std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t hash = 0x811C9DC5u;
  for (const char c : text) {
    // The cast keeps bytes above 0x7F from being sign-extended before the xor.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// The compact dump of a JSON value; booleans and integers, the values events
// carry most, are written without the serializer.
std::string_view JsonText(const nlohmann::json& value, std::string& scratch) {
  // Leaves room for the 20 digits of the largest uint64, or for a sign and the 19 digits of an
  // int64.
  char digits[24];
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::number_unsigned: {
      const auto end = std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>()).ptr;
      // The returned view points into scratch and stays valid only until scratch is next written.
      return scratch.assign(digits, end);
    }
    case nlohmann::json::value_t::number_integer: {
      const auto end = std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>()).ptr;
      return scratch.assign(digits, end);
    }
    default:
      // JSON strings are dumped with their quotes, so a json variable holding "a" hashes
      // differently from a string variable holding a.
      return scratch = dump(value);
  }
}

}  // namespace

std::string version_to_string(const libsystem::Version& version, bool withRevision) {
  std::string text = std::to_string(version.major);
  text += '.';
  text += std::to_string(version.minor);
  text += '.';
  text += std::to_string(version.build);
  if (withRevision) {
    text += '+';
    text += std::to_string(version.revision);
  }
  return text;
}

std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json to_json(const Event& event) {
  nlohmann::json json = nlohmann::json::object();
  const auto& os = event.appContext.os;
  // Reports "x86" only for a bitness of exactly 32; any other value, 0 included, reports "x64".
  json["appContext"] = {
      {"appVersion", version_to_string(event.appContext.appVersion, true)},
      {"os", {{"bitset", os.bitness == 32 ? "x86" : "x64"}, {"name", os.name}, {"version", OsVersionText(os.version)}}},
  };
  json["clientInfo"] = {
      {"clientName", event.clientInfo.clientName},
      {"clientVersion", version_to_string(event.clientInfo.clientVersion, false)},
  };
  if (event.clientInstanceId) json["clientInstanceId"] = event.clientInstanceId->to_string(false);
  json["id"] = event.id.to_string(false);
  nlohmann::json path = {{"action", event.action}, {"category", event.category}};
  // Action and category are always written, even when empty; label and view only when not empty.
  if (!event.label.empty()) path["label"] = event.label;
  if (!event.view.empty()) path["view"] = event.view;
  json["path"] = std::move(path);
  json["time"] = {
      {"clientTime", TimeText(event.clientTime)},
      {"sendFromClientTime", TimeText(event.sendFromClientTime)},
  };
  if (!event.traceId.empty()) json["traceId"] = event.traceId;
  if (!event.variables.empty()) {
    nlohmann::json variables = nlohmann::json::object();
    // A repeated name keeps only its last value.
    for (const Variable& variable : event.variables) variables[variable.name] = VariableJson(variable);
    json["variables"] = std::move(variables);
  }
  return json;
}

std::uint32_t event_hash(const Event& event) {
  std::uint32_t hash = 5381;
  std::string scratch;
  // Multiplication wraps modulo 2^32, and the fields are folded in a fixed order, so a text moved
  // from label to view generally gives another hash.
  const auto add = [&hash](std::string_view text) { hash = hash * 33 + Fnv1a(text); };
  add(event.action);
  add(event.category);
  add(event.view);
  add(event.label);
  for (const Variable& variable : event.variables) {
    // Checked first because a valueless variant's index would otherwise fall into the JSON branch.
    if (variable.value.valueless_by_exception()) throw std::bad_variant_access();
    switch (variable.value.index()) {
      case 0:
        add(std::get<0>(variable.value));
        break;
      case 1:
        add(std::get<1>(variable.value).to_string(false));
        break;
      default:
        add(JsonText(std::get<2>(variable.value), scratch));
        break;
    }
  }
  return hash;
}

}  // namespace rozozir
