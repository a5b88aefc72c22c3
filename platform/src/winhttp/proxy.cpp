// Proxy configuration: the current user's settings come from the environment,
// the default configuration is a direct connection, and the automatic lookup
// finds nothing (no configuration script is ever fetched or run).

#include <cstdlib>
#include <cstring>
#include <vector>

#include "handles.h"
#include "platform/win_error.h"
#include "text.h"

namespace zplatform::winhttp {
namespace {

// Splits on any of the separator characters and drops empty pieces, so "a;;b;" gives "a" and "b"
// and an empty text gives nothing; the loop runs while start <= size so that the last piece, which
// has no separator after it, is still taken.
std::vector<std::string_view> SplitList(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Backtracking match: after a mismatch, the last '*' is made to swallow one more text character
// and matching resumes after it. For "*.example.com" against "a.example.com", the first try fails
// at 'a' and the retry from mark 1 succeeds. Stars left at the end of the pattern match nothing,
// and an empty pattern matches only an empty text.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // Iterative '*' matching, ASCII case-insensitive.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && EqualsNoCase(pattern.substr(p, 1), text.substr(t, 1))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Bypassed(std::string_view bypass, std::string_view scheme, std::string_view host, int port) {
  for (std::string_view entry : SplitList(bypass, "; \t\r\n,")) {
    // "<local>" covers plain host names only: a dot rules out domain names and IPv4 addresses, and
    // a colon rules out IPv6 literals.
    if (EqualsNoCase(entry, "<local>")) {
      if (host.find('.') == std::string_view::npos && host.find(':') == std::string_view::npos) return true;
      continue;
    }
    if (auto sep = entry.find("://"); sep != std::string_view::npos) {
      if (!EqualsNoCase(entry.substr(0, sep), scheme)) continue;
      entry.remove_prefix(sep + 3);
    }
    std::string_view pattern_host = entry;
    // The port is split off at the last colon unless the entry holds ']'. A bracketed IPv6 entry
    // is therefore matched whole, brackets and any port included, against the host. A port of "*"
    // matches any port; otherwise the decimal text must equal `port`.
    if (auto colon = entry.rfind(':'); colon != std::string_view::npos && entry.find(']') == std::string_view::npos) {
      pattern_host = entry.substr(0, colon);
      const std::string_view pattern_port = entry.substr(colon + 1);
      if (pattern_port != "*" && pattern_port != std::to_string(port)) continue;
    }
    if (WildcardMatch(pattern_host, host)) return true;
  }
  return false;
}

// A proxy entry "[scheme=][scheme://]host[:port]" as a libcurl proxy address.
std::string CurlProxy(std::string_view server) {
  if (auto sep = server.find("://"); sep != std::string_view::npos) server.remove_prefix(sep + 3);
  while (!server.empty() && server.back() == '/') server.remove_suffix(1);
  if (server.empty()) return {};
  const bool bracketed = server.front() == '[';
  const auto colon = server.rfind(':');
  const bool has_port = colon != std::string_view::npos && (!bracketed || colon > server.find(']'));
  return "http://" + std::string(server) + (has_port ? "" : ":80");
}

}  // namespace

std::string ProxyFor(const Session& session, std::string_view scheme, std::string_view host, int port) {
  // Only a named proxy leads anywhere; every other access type connects directly.
  if (session.access_type != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return {};  // the default configuration is direct
  if (Bypassed(session.bypass, scheme, host, port)) return {};
  std::string_view fallback;
  for (std::string_view entry : SplitList(session.proxy, "; \t\r\n")) {
    const auto eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (fallback.empty()) fallback = entry;
    } else if (EqualsNoCase(entry.substr(0, eq), scheme)) {
      return CurlProxy(entry.substr(eq + 1));
    }
  }
  return fallback.empty() ? std::string() : CurlProxy(fallback);
}

LPWSTR GlobalText(std::string_view utf8) {
  // An empty text gives null rather than an empty string, so callers see null for an empty list.
  // Otherwise the caller owns the memory and frees it with GlobalFree.
  if (utf8.empty()) return nullptr;
  const std::u16string wide = ToUtf16(utf8);
  auto* out = static_cast<LPWSTR>(GlobalAlloc(GPTR, (wide.size() + 1) * sizeof(char16_t)));
  if (out != nullptr) std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  return out;
}

}  // namespace zplatform::winhttp

using namespace zplatform::winhttp;

namespace {

std::string Environment(const char* lower, const char* upper) {
  // The lowercase variable wins unless it is unset or empty.
  const char* value = std::getenv(lower);
  if (value == nullptr || *value == 0) value = std::getenv(upper);
  return value != nullptr ? value : "";
}

// "http://user:pw@host:port/" -> "host:port": a WinHTTP list carries no scheme,
// credentials or path.
std::string ProxyServer(std::string_view url) {
  if (auto sep = url.find("://"); sep != std::string_view::npos) url.remove_prefix(sep + 3);
  if (auto slash = url.find('/'); slash != std::string_view::npos) url = url.substr(0, slash);
  // The last '@' is searched only after the path has been cut, so "u:p@proxy:8080" keeps
  // "proxy:8080".
  if (auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  return std::string(url);
}

}  // namespace

BOOL WINAPI WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* pProxyConfig) {
  if (pProxyConfig == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string http = ProxyServer(Environment("http_proxy", "HTTP_PROXY"));
  const std::string https = ProxyServer(Environment("https_proxy", "HTTPS_PROXY"));
  std::string proxy;
  // When both schemes use one server, a single entry without '=' is written, which ProxyFor uses
  // for every scheme. Otherwise each scheme gets its own entry: "http=a:1;https=b:2".
  if (!http.empty() && http == https) {
    proxy = http;
  } else {
    if (!http.empty()) proxy = "http=" + http;
    if (!https.empty()) proxy += (proxy.empty() ? "https=" : ";https=") + https;
  }
  std::string bypass;
  // NO_PROXY is read only when some proxy is set. Its comma-separated entries are trimmed of
  // spaces and tabs, and empty ones are skipped.
  if (!proxy.empty()) {
    const std::string no_proxy = Environment("no_proxy", "NO_PROXY");
    std::size_t start = 0;
    while (start <= no_proxy.size()) {
      std::size_t end = no_proxy.find(',', start);
      if (end == std::string::npos) end = no_proxy.size();
      std::string entry = no_proxy.substr(start, end - start);
      start = end + 1;
      entry.erase(0, entry.find_first_not_of(" \t"));
      entry.erase(entry.find_last_not_of(" \t") + 1);
      if (entry.empty()) continue;
      if (entry.front() == '.') entry.insert(0, 1, '*');  // ".example.com" covers the domain's hosts
      bypass += (bypass.empty() ? "" : ";") + entry;
    }
  }
  pProxyConfig->fAutoDetect = FALSE;
  pProxyConfig->lpszAutoConfigUrl = nullptr;
  pProxyConfig->lpszProxy = GlobalText(proxy);
  pProxyConfig->lpszProxyBypass = GlobalText(bypass);
  return TRUE;
}

BOOL WINAPI WinHttpGetDefaultProxyConfiguration(WINHTTP_PROXY_INFO* pProxyInfo) {
  if (pProxyInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pProxyInfo->dwAccessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
  pProxyInfo->lpszProxy = nullptr;
  pProxyInfo->lpszProxyBypass = nullptr;
  return TRUE;
}

BOOL WINAPI WinHttpGetProxyForUrl(HINTERNET hSession, LPCWSTR lpcwszUrl, WINHTTP_AUTOPROXY_OPTIONS* pAutoProxyOptions,
                                  WINHTTP_PROXY_INFO* pProxyInfo) {
  if (!FindAs<Session>(hSession, Kind::Session)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpcwszUrl == nullptr || pAutoProxyOptions == nullptr || pProxyInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Always fails once the arguments are checked. The error reports a script download failure when
  // a configuration URL was asked for, and an auto-detection failure otherwise.
  SetLastError((pAutoProxyOptions->dwFlags & WINHTTP_AUTOPROXY_CONFIG_URL) ? ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT
                                                                           : ERROR_WINHTTP_AUTODETECTION_FAILED);
  return FALSE;
}

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  // A request for zero bytes still allocates one, so success always returns a pointer that is not
  // null. GMEM_ZEROINIT, part of GPTR, selects calloc so the block starts zeroed.
  void* memory = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1) : std::malloc(dwBytes ? dwBytes : 1);
  if (memory == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return memory;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  // Always reports success by returning null, pairing with GlobalAlloc's malloc or calloc.
  std::free(hMem);
  return nullptr;
}
