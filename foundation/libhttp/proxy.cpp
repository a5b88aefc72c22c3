/*
 * Reads proxy settings from three sources: the current user's Internet settings, automatic
 * discovery and WinHTTP's default configuration. It also answers a proxy's authentication
 * challenge. discover_proxy tries the sources in that order and returns the first that names a
 * proxy. The default configuration's proxy text is cut into entries by parse_proxy_list and
 * parse_proxy_entry, and select_proxy picks one of them for the URL. set_proxy_credentials is
 * called once per 407 with the same RetryState, which remembers the schemes not yet offered.
 */
#include "foundation/libhttp/proxy.h"

#include <exception>

#include "foundation/liberror/system_exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/win_error.h"
#include "platform/winhttp.h"

namespace libhttp {
namespace {

// Copies a string WinHTTP allocated and frees the original with GlobalFree, so callers own only
// the copy; a null pointer gives an empty string.
std::u16string TakeText(LPWSTR text) {
  std::u16string copy = text != nullptr ? std::u16string(platform::as_u16(text)) : std::u16string();
  if (text != nullptr) GlobalFree(text);
  return copy;
}

struct SessionCloser {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

// Gives nullopt when the settings cannot be read; the auto-config URL is not copied but kept in
// WinHTTP's buffer, freed by the shared pointer's deleter when its last holder lets go.
std::optional<ProxyConfig> ie_proxy_config() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG raw{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&raw)) return std::nullopt;
  ProxyConfig config;
  config.auto_detect = raw.fAutoDetect != FALSE;
  config.proxy = TakeText(raw.lpszProxy);
  config.bypass = TakeText(raw.lpszProxyBypass);
  if (raw.lpszAutoConfigUrl != nullptr)
    config.auto_config_url = std::shared_ptr<const char16_t>(
        platform::as_u16(raw.lpszAutoConfigUrl), [](const char16_t* p) { GlobalFree(const_cast<char16_t*>(p)); });
  return config;
}

std::optional<DefaultProxyConfig> default_proxy_config() {
  WINHTTP_PROXY_INFO raw{};
  if (!WinHttpGetDefaultProxyConfiguration(&raw)) return std::nullopt;
  DefaultProxyConfig config;
  config.entries = parse_proxy_list(TakeText(raw.lpszProxy));
  config.bypass = TakeText(raw.lpszProxyBypass);
  return config;
}

std::vector<ProxyEntry> parse_proxy_list(std::u16string_view text) {
  std::vector<ProxyEntry> entries;
  std::size_t start = 0;
  // Pieces are split at ';' or ' ' and empty ones are skipped; running while start <= size takes
  // the last piece too. "http=a:80;;https=b:443" gives two entries, and an empty text gives none.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"; ", start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) entries.push_back(parse_proxy_entry(text.substr(start, end - start)));
    start = end + 1;
  }
  return entries;
}

ProxyEntry parse_proxy_entry(std::u16string_view piece) {
  const auto eq = piece.find(u'=');
  // An entry without "=" serves any scheme: "a:80" gives {0, "a:80"}. Only the scheme name is
  // trimmed: " https =b:443" gives {2, "b:443"}, and any name other than http or https gives kind
  // 0.
  if (eq == std::u16string_view::npos) return {0, std::u16string(piece)};
  std::u16string_view scheme = piece.substr(0, eq);
  while (!scheme.empty() && IsBlank(scheme.front())) scheme.remove_prefix(1);
  while (!scheme.empty() && IsBlank(scheme.back())) scheme.remove_suffix(1);
  const std::int32_t kind = scheme == u"http" ? 1 : scheme == u"https" ? 2 : 0;
  return {kind, std::u16string(piece.substr(eq + 1))};
}

std::u16string select_proxy(std::u16string_view url, const std::vector<ProxyEntry>& entries) {
  const std::int32_t wanted = url.find(u"http:") != std::u16string_view::npos ? 1 : 2;
  // An exact match returns at once, while the last any-scheme entry seen is kept as the fallback.
  // For an http URL, [{0,"a"},{2,"b"}] gives "a".
  const ProxyEntry* any = nullptr;
  for (const auto& entry : entries) {
    if (entry.scheme_kind == wanted) return entry.proxy;
    if (entry.scheme_kind == 0) any = &entry;
  }
  return any != nullptr ? any->proxy : std::u16string();
}

std::optional<ProxyConfig> discover_proxy(const std::u16string& url) {
  try {
    std::optional<ProxyConfig> config = ie_proxy_config();
    // Automatic lookup runs when the user's settings cannot be read or ask for detection; a
    // non-empty auto-config URL is used in preference to DHCP and DNS detection.
    if (!config || config->auto_detect) {
      WINHTTP_AUTOPROXY_OPTIONS options{};
      if (config && config->auto_config_url && *config->auto_config_url != 0) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = platform::as_wide(config->auto_config_url.get());
      } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
      }
      options.fAutoLogonIfChallenged = TRUE;
      std::unique_ptr<void, SessionCloser> session(
          WinHttpOpen(platform::as_wide(u"ZendraClient AutoProxy"), WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0));
      if (session) {
        WINHTTP_PROXY_INFO answer{};
        if (WinHttpGetProxyForUrl(session.get(), platform::as_wide(url.c_str()), &options, &answer)) {
          std::u16string proxy = TakeText(answer.lpszProxy);
          std::u16string bypass = TakeText(answer.lpszProxyBypass);
          // Only a named-proxy answer replaces the proxy and bypass; a direct answer leaves them
          // as they were.
          if (answer.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
            if (!config) config.emplace();
            config->proxy = std::move(proxy);
            config->bypass = std::move(bypass);
          }
        }
      }
    }
    // With no proxy named yet, one is picked from WinHTTP's default configuration for this URL,
    // and that configuration's bypass list replaces the user's.
    if (config && !config->proxy.empty()) return config;
    if (auto defaults = default_proxy_config()) {
      if (!config) config.emplace();
      config->proxy = select_proxy(url, defaults->entries);
      config->bypass = defaults->bypass;
    }
    if (config && !config->proxy.empty()) return config;
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool set_proxy_credentials(const ProxySettings& settings, RetryState& state, void* request) {
  // The proxy's schemes are queried only on the first call for this RetryState; later calls work
  // from the bits left.
  if (state.schemes == 0xFFFFFFFF) {
    DWORD supported = 0, first = 0, target = 0;
    if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target))
      throw liberror::SystemException(static_cast<int>(GetLastError()), "WinHttpQueryAuthSchemes");
    state.schemes = supported;
    state.target = target;
  }
  static constexpr std::uint32_t kOrder[] = {WINHTTP_AUTH_SCHEME_BASIC, WINHTTP_AUTH_SCHEME_NTLM,
                                             WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_DIGEST};
  std::uint32_t scheme = 0;
  // Takes the first remaining scheme in this fixed order and clears its bit, so each scheme is
  // offered once per send. With NTLM and Negotiate supported, successive calls give NTLM, then
  // Negotiate, then false.
  for (std::uint32_t candidate : kOrder) {
    if (state.schemes & candidate) {
      scheme = candidate;
      break;
    }
  }
  if (scheme == 0) return false;
  state.schemes &= ~scheme;
  const std::u16string user = zn1cutils::utf8_to_utf16(settings.user);
  const std::u16string password = zn1cutils::utf8_to_utf16(settings.password);
  if (!WinHttpSetCredentials(request, state.target, scheme, platform::as_wide(user.c_str()),
                             platform::as_wide(password.c_str()), nullptr))
    throw liberror::SystemException(static_cast<int>(GetLastError()), "WinHttpSetCredentials");
  return true;
}

}  // namespace libhttp
