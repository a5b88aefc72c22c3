/*
 * Holds the endpoint table, built from an X-macro include, and builds request targets from
 * templates. A "{}" in a template takes the next value, percent-encoded. A "[...]" piece appears
 * only when its value is not empty, with its own "{}" filled.
 */
#include "core/api/endpoint.h"

#include <array>
#include <stdexcept>

namespace core::zendra::api {
namespace {

using libhttp::HttpMethod;

// EndpointOf indexes this array by the Operation's numeric value, so an entry's position in the
// include is its lookup key.
constexpr std::array kEndpoints = {
#define ZENDRA_ENDPOINT(operation, method, target, body, reply) \
  Endpoint{#operation, HttpMethod::method, target, body, reply},
#include "core/api/endpoint_table.inc"
#undef ZENDRA_ENDPOINT
};

constexpr std::string_view kHole = "{}";

// The RFC 3986 unreserved set; every other byte, including '/' and space, is percent-encoded.
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void AppendEncoded(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : value) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Upper-case hex: space 0x20 becomes "%20", byte 0xD0 becomes "%D0".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

// Appends `piece` with its one hole, if any, filled by `value`.
void AppendPiece(std::string& out, std::string_view piece, std::string_view value) {
  // Only the first "{}" is filled. A piece without a hole is appended verbatim, so its value just
  // switches it on.
  const auto hole = piece.find(kHole);
  if (hole == std::string_view::npos) {
    out.append(piece);
    return;
  }
  out.append(piece.substr(0, hole));
  AppendEncoded(out, value);
  out.append(piece.substr(hole + kHole.size()));
}

}  // namespace

// at() throws std::out_of_range for a value past the table's end.
const Endpoint& EndpointOf(Operation operation) { return kEndpoints.at(static_cast<std::size_t>(operation)); }

std::span<const Endpoint> Endpoints() { return kEndpoints; }

std::string EncodeQueryValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  AppendEncoded(out, value);
  return out;
}

std::string ComposeTarget(std::string_view target, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(target.size() + 48 * values.size());
  auto next = values.begin();
  const auto take = [&]() -> std::string_view {
    if (next == values.end()) throw std::logic_error("too few values for " + std::string(target));
    return *next++;
  };
  std::size_t at = 0;
  while (at < target.size()) {
    // When nothing is found, stop is npos, so substr takes the rest of the target and the loop
    // breaks.
    const auto stop = target.find_first_of("{[", at);
    out.append(target.substr(at, stop - at));
    if (stop == std::string_view::npos) break;
    if (target[stop] == '{') {
      AppendEncoded(out, take());
      // Skips the two characters of "{}".
      at = stop + kHole.size();
    } else {
      // Example: "/docs[?box={}]" with "" gives "/docs", and with "a b" gives "/docs?box=a%20b".
      const auto close = target.find(']', stop);
      const std::string_view piece = target.substr(stop + 1, close - stop - 1);
      const std::string_view value = take();
      if (!value.empty()) AppendPiece(out, piece, value);
      at = close + 1;
    }
  }
  // Every value must be used, so a count mismatch in either direction throws, naming the template.
  if (next != values.end()) throw std::logic_error("too many values for " + std::string(target));
  return out;
}

}  // namespace core::zendra::api
