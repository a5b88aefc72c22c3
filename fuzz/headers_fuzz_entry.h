#pragma once
// The one entry of the HTTP header fuzz target, shared with the test that
// replays the seeds. The input is read as one raw header line, as a block of
// lines, and as the UTF-16 header block that WinHTTP hands over; only the
// libraries' own errors may come out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/libhttp/headers.h"
#include "foundation/libhttp/libhttp_exception.h"
#include "foundation/liberror/exception.h"

namespace headers_fuzz {

inline void expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "headers: %s\n", what);
    std::abort();
  }
}

inline bool blank(char c) { return c == ' ' || c == '\t'; }

inline void check_name(const std::string& name) {
  expect(!name.empty() && name.find(':') == std::string::npos, "a name is empty or holds a colon");
}

// One parsed line (not a joined value: joining an empty value leaves ", ").
inline void check_line(const std::pair<std::string, std::string>& pair) {
  if (pair.first.empty() && pair.second.empty()) return;
  check_name(pair.first);
  expect(pair.second.empty() || (!blank(pair.second.front()) && !blank(pair.second.back())),
         "a value keeps blanks at its ends");
}

inline void run_one(const uint8_t* data, size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  try {
    check_line(libhttp::parse_header_value(text, size));
  } catch (const libhttp::LibHttpException&) {
  }

  // Line by line, each cut after its LF, into one list.
  libhttp::Headers headers;
  const std::string_view block(text, size);
  for (size_t start = 0; start < block.size();) {
    size_t end = block.find('\n', start);
    end = end == std::string_view::npos ? block.size() : end + 1;
    try {
      headers.add_line(text + start, end - start);
    } catch (const libhttp::LibHttpException&) {
    }
    start = end;
  }
  for (const auto& pair : headers) {
    check_name(pair.first);
    expect(headers.get(pair.first) == pair.second, "a lookup misses the first pair of a name");
  }
  (void)libhttp::format_headers(headers);

  // The same bytes as WinHTTP's UTF-16 block (an odd byte at the end is not a unit).
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  try {
    for (const auto& pair : libhttp::parse_raw_headers(units.data(), size)) check_name(pair.first);
  } catch (const liberror::Exception&) {  // a malformed line, or text that is not UTF-16
  }
}

}  // namespace headers_fuzz
