/*
 * Headers keep pairs in arrival order and match names with header_names_equal. add, add_line and
 * merge join a repeated name's values onto its first pair, while set overwrites it.
 * parse_raw_headers narrows each line of a WinHTTP block and passes it through add_line.
 */
#include "foundation/libhttp/headers.h"

#include <algorithm>

#include "foundation/libhttp/libhttp_exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace libhttp {
namespace {

// Only ASCII letters are folded, so other bytes must match exactly.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool header_names_equal(std::string_view a, std::string_view b) {
  // Sizes are checked first, so "Host" and "Host " never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

Headers::iterator Headers::find_name(std::string_view name) {
  for (auto it = begin(); it != end(); ++it)
    if (header_names_equal(it->first, name)) return it;
  return end();
}

void Headers::add(std::string_view name, std::string_view value) {
  if (const auto found = find_name(name); found != end()) {
    // add("Accept","a") then add("accept","b") leaves one pair "Accept: a, b", keeping the first
    // spelling.
    found->second.append(", ").append(value);
    return;
  }
  emplace_back(std::string(name), std::string(value));
}

void Headers::set(std::string_view name, std::string_view value) {
  for (auto& [n, v] : *this) {
    if (header_names_equal(n, name)) {
      // Only the first matching pair changes; later pairs pushed straight into the vector stay.
      v = std::string(value);
      return;
    }
  }
  emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> Headers::get(std::string_view name) const {
  for (const auto& [n, v] : *this)
    if (header_names_equal(n, name)) return v;
  return std::nullopt;
}

void Headers::merge(const Headers& other) {
  for (const auto& [n, v] : other) add(n, v);
}

void Headers::add_line(const char* text, std::size_t length) {
  auto [name, value] = parse_header_value(text, length);
  // Only length 0 yields an empty name, because every other malformed line has already thrown.
  if (name.empty()) return;
  if (const auto found = find_name(name); found != end()) {
    found->second.append(", ").append(value);
    return;
  }
  emplace_back(std::move(name), std::move(value));
}

std::pair<std::string, std::string> parse_header_value(const char* text, std::size_t length) {
  if (length == 0) return {};
  if (length < 2 || text[length - 1] != '\n' || text[length - 2] != '\r') throw LibHttpException(errors::WrongHeader);
  const std::string_view line(text, length - 2);
  const auto colon = line.find(':');
  // A colon at index 0 means an empty name, which is rejected.
  if (colon == std::string_view::npos || colon == 0) throw LibHttpException(errors::WrongHeader);

  std::size_t begin = colon + 1;
  while (begin < line.size()) {
    const char c = line[begin];
    if (Blank(c)) {
      ++begin;
    } else if (c == '\r' && begin + 2 < line.size() && line[begin + 1] == '\n' && Blank(line[begin + 2])) {
      begin += 3;  // a folded line
    } else if (c == '\r' || c == '\n') {
      throw LibHttpException(errors::WrongHeader);
    } else {
      break;
    }
  }
  std::size_t end = line.size();
  // Trailing trimming starts only after a blank. "X: v\r\n \r\n" drops the space, then the CR LF,
  // and gives "v".
  if (end > begin && Blank(line[end - 1])) {
    while (end > begin) {
      const char c = line[end - 1];
      if (Blank(c)) {
        --end;
      } else if (c == '\n') {
        if (end < begin + 2 || line[end - 2] != '\r') throw LibHttpException(errors::WrongHeader);
        end -= 2;
      } else {
        break;
      }
    }
  }
  // The name is not trimmed: "X : v" gives the name "X ".
  return {std::string(line.substr(0, colon)), std::string(line.substr(begin, end - begin))};
}

std::string format_headers(const Headers& headers) {
  std::string block;
  for (const auto& [name, value] : headers) block.append(name).append(": ").append(value).append("\r\n");
  return block;
}

Headers parse_raw_headers(const char16_t* block, std::size_t size) {
  Headers headers;
  // `size` is in bytes; halving it gives UTF-16 units.
  const std::u16string_view text(block, size / 2);
  bool first = true;
  std::size_t start = 0;
  std::string line;
  while (start < text.size()) {
    // Lines are split at LF only, so each piece keeps its CR.
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    if (first) {  // the status line
      first = false;
      continue;
    }
    // A one-unit piece, such as the lone CR of the closing blank line, is skipped. As "\r\n" it
    // would make add_line throw for lacking a colon.
    if (piece.size() <= 1) continue;
    // Header lines are mostly ASCII, which needs no converter.
    const bool ascii = std::all_of(piece.begin(), piece.end(), [](char16_t unit) { return unit < 0x80; });
    if (ascii) {
      line.resize(piece.size());
      std::transform(piece.begin(), piece.end(), line.begin(), [](char16_t unit) { return static_cast<char>(unit); });
    } else {
      line = zn1cutils::utf16_to_utf8(piece);
    }
    // The LF removed by the split is put back, so add_line sees CR LF.
    line += '\n';
    headers.add_line(line.data(), line.size());
  }
  return headers;
}

}  // namespace libhttp
