#pragma once

// Ids that no earlier test of the process has used. The process-wide caches
// (boxes under their three ids, roaming operators, workflow settings, powers
// of attorney and their contents) keep what a test stored for as long as the
// process lives, so a test that checks what is fetched, cached or missed
// keys its entries with these.

#include <atomic>
#include <cstdio>
#include <string>

#include "foundation/libsystem/guid.h"

namespace api_test {

// A new random id in the service's text form: 8-4-4-4-12, lower case.
inline std::string NewId() { return libsystem::Guid::generate().to_string(); }

// 1, 2, 3, ... across the whole process.
inline int NextSerial() {
  static std::atomic<int> next{0};
  return ++next;
}

// Ten digits that no fixed INN of the tests starts with.
inline std::string NewInn() {
  char text[16];
  std::snprintf(text, sizeof text, "59%08d", NextSerial());
  return text;
}

// A workflow id far above the small fixed ones of the tests.
inline int NewWorkflowId() { return 1'000'000 + NextSerial(); }

// Three characters, the part of a participant id that keys its roaming
// operator: a letter from Q to Z, then two of 0-9A-Z.
inline std::string NewOperatorCode() {
  static std::atomic<int> next{0};
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int n = next++ % (10 * 36 * 36);
  return {static_cast<char>('Q' + n / (36 * 36)), kDigits[n / 36 % 36], kDigits[n % 36]};
}

// A participant id under the operator `code`: "<code>-" and eight upper-case
// hex digits, at least one a letter, so that its lower-case text differs.
inline std::string NewParticipantId(const std::string& code = "2BM") {
  std::string id = code + "-" + NewId().substr(0, 7) + "F";
  for (char& c : id)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return id;
}

inline std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace api_test
