#pragma once

// An address split into its components, which stay percent-encoded; nothing
// is ever decoded. An address is absolute exactly when it has a host.

#include <cstdint>
#include <string>
#include <string_view>

namespace libhttp {

enum class UriComponent { Host, Path, Query, Fragment };

struct Uri {
  // Cuts the text into components (fragment after the last "#", query after
  // the first "?", scheme before "://", authority up to the first "/", user
  // information before "@", port after the last ":"); with `encoded` false the
  // components are percent-encoded. A relative path must begin with "/".
  // Raises LibHttpException 20, 22, 23 or 24, or std::out_of_range for a port
  // above 2147483647.
  static Uri parse(std::string_view text, bool encoded);

  void set_host(std::string_view text, bool encoded);
  void set_path(std::string_view text, bool encoded);  // one leading "/" is dropped
  void set_query(std::string_view text, bool encoded);
  void set_fragment(std::string_view text, bool encoded);

  // "/" + path, then "?" + query when there is one.
  std::string path_and_query() const;
  bool is_https() const { return scheme == "https"; }

  std::string scheme;  // lower case
  std::string user_info;
  std::string host;
  std::int32_t port = -1;
  std::string path;  // without its leading "/"
  std::string query;
  std::string fragment;
  bool blank = true;  // nothing was ever set
};

// Bytes outside the component's set become "%XX"; "%" always passes, so
// encoding twice changes nothing.
std::string percent_encode(std::string_view text, UriComponent component);

// The address a request goes to: the reference when it has a host, else the
// base with the reference's path appended to its path and the reference's
// query. A blank base raises LibHttpException 25.
Uri resolve_uri(const Uri& base, const Uri& reference);

}  // namespace libhttp
