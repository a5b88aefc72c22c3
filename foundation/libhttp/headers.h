#pragma once

// HTTP headers as an ordered list of (name, value) pairs. Names compare by
// length and ASCII letters without regard to case; built through add and set
// a name occurs once, and every lookup sees the first pair of a name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace libhttp {

class Headers : public std::vector<std::pair<std::string, std::string>> {
 public:
  // Appends ", " + value to the first pair of that name, or appends the pair.
  void add(std::string_view name, std::string_view value);
  // Replaces the first pair's value, or appends the pair.
  void set(std::string_view name, std::string_view value);
  std::optional<std::string> get(std::string_view name) const;
  void merge(const Headers& other);
  // One raw line ending in CR LF (parse_header_value); an empty line adds nothing.
  void add_line(const char* text, std::size_t length);

 private:
  iterator find_name(std::string_view name);
};

bool header_names_equal(std::string_view a, std::string_view b);

// (name, value) of one raw line ending in CR LF: the name is everything before
// the first ":", the value loses its leading and trailing blanks (folds
// included). Length 0 gives an empty pair; a malformed line raises
// LibHttpException 1.
std::pair<std::string, std::string> parse_header_value(const char* text, std::size_t length);

// "Name: value\r\n" for each pair, in order.
std::string format_headers(const Headers& headers);

// The headers of a raw response block as WinHTTP gives it for
// WINHTTP_QUERY_RAW_HEADERS_CRLF (`size` in bytes): the status line is
// skipped and repeated names are joined with ", ".
Headers parse_raw_headers(const char16_t* block, std::size_t size);

}  // namespace libhttp
