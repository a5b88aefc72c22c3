/*
 * Splits address text into components, percent-encodes each component against its own set of
 * allowed bytes, and resolves a relative address against a base. parse cuts the text from the
 * outside in, fragment first. It hands each piece to a setter, which encodes it unless the text is
 * marked as already encoded. resolve_uri reuses set_path and set_query in the same way.
 */
#include "foundation/libhttp/uri.h"

#include <stdexcept>

#include "foundation/libhttp/libhttp_exception.h"

namespace libhttp {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool SubDelim(unsigned char c) { return std::string_view("!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos; }

// '%' passes in every component, so already-encoded text keeps its escapes; in a query or fragment
// a '+' goes out as %2B.
bool Passes(unsigned char c, UriComponent component) {
  if (c == '%' || Unreserved(c)) return true;
  switch (component) {
    case UriComponent::Host:
      return SubDelim(c) || c == ':';
    case UriComponent::Path:
      return SubDelim(c) || c == ':' || c == '@' || c == '/';
    case UriComponent::Query:
    case UriComponent::Fragment:
      return (SubDelim(c) && c != '+') || c == ':' || c == '@' || c == '/' || c == '?';
  }
  return false;
}

// With `encoded` true the text is taken as it is, unchecked.
std::string Encoded(std::string_view text, bool encoded, UriComponent component) {
  return encoded ? std::string(text) : percent_encode(text, component);
}

// Digits only, else error 20; the 64-bit sum is checked after each digit, so "2147483648" raises
// std::out_of_range at its last digit. An empty port never gets here.
std::int32_t ParsePort(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw LibHttpException(errors::InvalidUriPart);
    value = value * 10 + (c - '0');
    if (value > 2147483647) throw std::out_of_range("stoi argument out of range");
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::string percent_encode(std::string_view text, UriComponent component) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Each byte outside the set becomes '%' and two upper-case hex digits: a space in a path gives
  // "%20".
  for (unsigned char c : text) {
    if (Passes(c, component)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

void Uri::set_host(std::string_view text, bool encoded) {
  host = Encoded(text, encoded, UriComponent::Host);
  blank = false;
}

void Uri::set_path(std::string_view text, bool encoded) {
  // Only one slash is dropped because path_and_query puts one back; "//a" keeps "/a".
  if (!text.empty() && text.front() == '/') text.remove_prefix(1);
  path = Encoded(text, encoded, UriComponent::Path);
  blank = false;
}

void Uri::set_query(std::string_view text, bool encoded) {
  query = Encoded(text, encoded, UriComponent::Query);
  blank = false;
}

void Uri::set_fragment(std::string_view text, bool encoded) {
  fragment = Encoded(text, encoded, UriComponent::Fragment);
  blank = false;
}

std::string Uri::path_and_query() const { return "/" + path + (query.empty() ? "" : "?" + query); }

Uri Uri::parse(std::string_view text, bool encoded) {
  std::string_view rest = text, fragment, query, scheme, user_info, port_text;
  // The fragment is cut at the last '#' and the query at the first '?' of what is left, so a '?'
  // inside the fragment stays in it.
  if (const auto hash = rest.rfind('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  bool has_scheme = false;
  if (const auto sep = rest.find("://"); sep != std::string_view::npos) {
    has_scheme = true;
    scheme = rest.substr(0, sep);
    rest = rest.substr(sep + 3);
  }
  // A leading "//" without a scheme introduces an authority; the size test leaves a bare "//" as
  // it is.
  if (!has_scheme && rest.size() > 2 && rest.starts_with("//")) rest.remove_prefix(2);
  std::string_view authority = rest, path;
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    authority = rest.substr(0, slash);
    path = rest.substr(slash + 1);
  }
  if (const auto at = authority.find('@'); at != std::string_view::npos) {
    user_info = authority.substr(0, at);
    authority = authority.substr(at + 1);
  }
  if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    port_text = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }

  Uri uri;
  uri.scheme.reserve(scheme.size());
  for (char c : scheme) uri.scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  uri.user_info = std::string(user_info);
  uri.set_host(authority, encoded);
  if (!port_text.empty()) uri.port = ParsePort(port_text);
  uri.set_path(path, encoded);
  uri.set_query(query, encoded);
  uri.set_fragment(fragment, encoded);

  // A relative address may have port 0, and a scheme only when both path and query are empty.
  if (uri.host.empty()) {
    if (uri.port != -1 && uri.port != 0) throw LibHttpException(errors::RelativeUriWithPort);
    if (!uri.user_info.empty()) throw LibHttpException(errors::RelativeUriWithUserInfo);
    if (!uri.scheme.empty() && !(uri.path.empty() && uri.query.empty()))
      throw LibHttpException(errors::RelativeUriWithScheme);
  }
  return uri;
}

Uri resolve_uri(const Uri& base, const Uri& reference) {
  if (!reference.host.empty()) return reference;
  if (base.blank) throw LibHttpException(errors::RelativeUriOnly);
  Uri result = base;
  std::string path = base.path;
  // Exactly one '/' joins the paths: base "api" and reference "v1/x" give "api/v1/x". The base's
  // fragment is kept and the reference's is dropped. Re-encoding through set_path leaves
  // already-encoded text as it was, since '%' and '/' pass.
  if (!base.path.empty() && base.path.back() != '/' && !reference.path.empty()) path += '/';
  path += reference.path;
  result.set_path(path, false);
  result.set_query(reference.query, false);
  return result;
}

}  // namespace libhttp
