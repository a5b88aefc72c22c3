/*
 * Decides whether an event or a topic can be accepted and logs a DEBUG line for each failed check.
 * The four text fields of an event are all checked, so every blank one is logged before it
 * returns. Variable names stop at the first blank one. The OS name and version come next, then the
 * client name and the instance id. Character classes are written out for ASCII so that the host's
 * locale cannot change them.
 */
#include "telemetry/rozozir/validate.h"

#include <algorithm>
#include <locale>
#include <regex>
#include <string_view>

#include "foundation/liblog/logger.h"

namespace rozozir {
namespace {

constexpr const char* kFunction = "rozozir::validate";

// The C locale's classes, byte by byte; bytes from 0x80 up are in neither.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Empty text counts as blank, because all_of holds on an empty range. This is why optional fields
// are tested for emptiness first.
bool Blank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }
// Empty text is refused explicitly here, unlike Blank.
bool Words(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsWord); }

void Fail(const char* message) {
  LIBLOG(liblog::kDebug, kFunction) << "Rozozir event validation failed: " << message;
}

// Semantic versions and four-part Windows versions. The classic locale keeps
// \d to ASCII digits whatever locale the host set.
bool IsSemanticVersion(const std::string& text) {
  // Built once, with thread-safe static initialization. imbue comes before assign because
  // std::regex::imbue leaves the pattern empty. "10.0.19045.1234" matches through the fourth-part
  // branch, "1.2.3-rc.1+b" matches through the suffixes, and text without a leading digit fails.
  static const std::regex pattern = [] {
    std::regex made;
    made.imbue(std::locale::classic());
    made.assign(R"(^\d+(\.\d+)?(\.\d+)?(\.\d+|(\-[0-9A-Za-z\-\.]+)?(\+[0-9A-Za-z\-\.]+)?)?$)",
                std::regex::ECMAScript | std::regex::optimize);
    return made;
  }();
  // Every event of a process carries the same text: the last answer of this
  // thread is kept.
  thread_local std::string last_text;
  thread_local bool last_answer = false;
  thread_local bool known = false;
  // known guards the first call of each thread. After that, the regex runs only when the text
  // differs from the last one seen.
  if (!known || text != last_text) {
    last_answer = std::regex_match(text, pattern);
    last_text = text;
    known = true;
  }
  return last_answer;
}

}  // namespace

bool validate(const Event& event) {
  bool path_valid = true;
  if (Blank(event.category)) {
    Fail("event category can't be empty or contain only whitespaces");
    path_valid = false;
  }
  if (Blank(event.action)) {
    Fail("event action can't be empty or contain only whitespaces");
    path_valid = false;
  }
  // An empty view or label is allowed; only a non-empty blank one is refused.
  if (!event.view.empty() && Blank(event.view)) {
    Fail("event path can be empty, but it can't contain only whitespaces");
    path_valid = false;
  }
  if (!event.label.empty() && Blank(event.label)) {
    Fail("event label can be empty, but it can't contain only whitespaces");
    path_valid = false;
  }
  // Variable names are not checked once a text field has failed.
  if (!path_valid) return false;

  for (const Variable& variable : event.variables) {
    if (Blank(variable.name)) {
      Fail("variable name can't be empty or contain only whitespaces");
      return false;
    }
  }

  bool context_valid = true;
  if (event.appContext.os.name.empty()) {
    Fail("application context can't have empty os name");
    context_valid = false;
  }
  if (event.appContext.os.version.empty()) {
    Fail("application context can't have empty os release");
    context_valid = false;
  }
  // An empty version fails here too, so it logs both lines and returns before the os-name result
  // is used.
  if (!IsSemanticVersion(event.appContext.os.version)) {
    Fail("application context can't have non-semantic and non-Windows version os release");
    return false;
  }
  if (!context_valid) return false;

  if (event.clientInfo.clientName.empty()) {
    Fail("client name can't be empty");
    return false;
  }
  // Only an id that is present is checked; an absent one passes.
  if (event.clientInstanceId && *event.clientInstanceId == libsystem::Guid()) {
    Fail("guid can't be empty");
    return false;
  }
  return true;
}

bool validate(const Topic& topic) {
  bool valid = true;
  // Both parts are checked before returning, so both lines can appear.
  if (!Words(topic.topicKey)) {
    LIBLOG(liblog::kDebug, kFunction)
        << "Rozozir event validation failed: event topic key can't be empty and it can contain only \"word\" characters";
    valid = false;
  }
  if (!Words(topic.sourceId)) {
    LIBLOG(liblog::kDebug, kFunction)
        << "Rozozir event validation failed: event source id can't be empty and it can contain only \"word\" characters";
    valid = false;
  }
  return valid;
}

}  // namespace rozozir
