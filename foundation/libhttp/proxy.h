#pragma once

// Finding the proxy for one request, and answering a proxy's 407 challenge.
// Nothing is kept from one send to the next.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/libhttp/http_client.h"

namespace libhttp {

struct ProxyConfig {
  std::u16string proxy;
  std::u16string bypass;
  bool auto_detect = false;
  std::shared_ptr<const char16_t> auto_config_url;  // WinHTTP's memory, released with GlobalFree
};

struct ProxyEntry {
  std::int32_t scheme_kind = 0;  // 0 any scheme, 1 "http", 2 "https"
  std::u16string proxy;
};

struct DefaultProxyConfig {
  std::vector<ProxyEntry> entries;
  std::u16string bypass;
};

// The per-send state of the 407 exchange and WinHTTP's resend requests.
struct RetryState {
  std::uint32_t schemes = 0xFFFFFFFF;  // remaining WinHTTP scheme bits; all ones until the proxy is asked
  std::uint32_t target = 0xFFFFFFFF;
  std::uint8_t resends = 0;
};

// The user's settings, the automatic lookup when they ask for it (or cannot
// be read), then WinHTTP's default configuration. Never raises.
std::optional<ProxyConfig> discover_proxy(const std::u16string& url);
std::optional<ProxyConfig> ie_proxy_config();
std::optional<DefaultProxyConfig> default_proxy_config();

std::vector<ProxyEntry> parse_proxy_list(std::u16string_view text);
ProxyEntry parse_proxy_entry(std::u16string_view piece);
// The first entry of the URL's scheme ("http:" anywhere in it means http),
// else the last entry for any scheme, else nothing.
std::u16string select_proxy(std::u16string_view url, const std::vector<ProxyEntry>& entries);

// Sets the credentials for the next scheme (Basic, NTLM, Negotiate, Digest);
// false when none is left. Raises liberror::SystemException when WinHTTP refuses.
bool set_proxy_credentials(const ProxySettings& settings, RetryState& state, void* request);

}  // namespace libhttp
