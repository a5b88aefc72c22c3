#pragma once
// The one entry of the URI fuzz target, shared with the test that replays the
// seeds. The input is an address, parsed encoded and not; only the parser's
// documented errors may come out, and the encoding stays idempotent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/libhttp/libhttp_exception.h"
#include "foundation/libhttp/uri.h"

namespace uri_fuzz {

inline void expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "uri: %s\n", what);
    std::abort();
  }
}

inline void check_encoding(std::string_view text) {
  using libhttp::UriComponent;
  for (UriComponent component :
       {UriComponent::Host, UriComponent::Path, UriComponent::Query, UriComponent::Fragment}) {
    const std::string once = libhttp::percent_encode(text, component);
    expect(libhttp::percent_encode(once, component) == once, "encoding twice changes the text");
    for (unsigned char c : once) expect(c > 0x20 && c < 0x7F, "an encoded component holds a byte outside visible ASCII");
  }
}

inline void run_one(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_encoding(text);
  static const libhttp::Uri base = libhttp::Uri::parse("https://api.example.test:8443/v1/", true);
  for (bool encoded : {true, false}) {
    libhttp::Uri uri;
    try {
      uri = libhttp::Uri::parse(text, encoded);
    } catch (const libhttp::LibHttpException&) {
      continue;
    } catch (const std::out_of_range&) {  // a port above the int range, as stoi reports it
      continue;
    }
    expect(!uri.blank, "a parsed address is blank");
    if (uri.host.empty()) expect(uri.user_info.empty() && (uri.port == -1 || uri.port == 0), "a relative address with an authority");
    if (!encoded) check_encoding(uri.path);
    const std::string pathAndQuery = uri.path_and_query();
    expect(!pathAndQuery.empty() && pathAndQuery.front() == '/', "path and query without its slash");
    const libhttp::Uri resolved = libhttp::resolve_uri(base, uri);
    expect(resolved.host == (uri.host.empty() ? base.host : uri.host), "resolving lost the host");
    (void)libhttp::resolve_uri(uri, uri);
  }
}

}  // namespace uri_fuzz
