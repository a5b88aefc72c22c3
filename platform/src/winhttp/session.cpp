// Handles, options, headers and credentials: everything that does not touch the wire.

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "handles.h"
#include "platform/win_error.h"
#include "text.h"

namespace zplatform::winhttp {
namespace {

// Guards every use of the map from Table(); Register, Find and Unregister each hold it for the
// whole lookup or change.
std::mutex table_lock;
// Keys are the addresses of the Handle objects themselves, so the HINTERNET a caller holds is that
// address, and the map's shared_ptr is what keeps the object alive.
std::unordered_map<void*, std::shared_ptr<Handle>>& Table() {
  static auto* table = new std::unordered_map<void*, std::shared_ptr<Handle>>();  // outlives static destruction
  return *table;
}

// Sets the thread's last error and returns FALSE, so a BOOL entry point can fail in a single
// return statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Strips only spaces and tabs at both ends: " Accept\t" gives "Accept", and text made only of
// blanks gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Bytes that may not stand in a request target as they are.
std::string EscapeTarget(std::string_view target) {
  // Bytes 0x21 to 0x7E pass unless listed; space, control bytes and every byte of 0x80 or above
  // become %XX with uppercase hex. '%' itself is kept, so an already escaped "%20" stays as it is.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The output is never shorter than the input, so its length is reserved up front.
  out.reserve(target.size());
  for (unsigned char c : target) {
    const bool plain = c > 0x20 && c < 0x7F && std::string_view("\"<>\\^`{|}#").find(static_cast<char>(c)) ==
                                                   std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble comes first, then the low one: '#' (0x23) gives "%23" and space gives
      // "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

HINTERNET Register(std::shared_ptr<Handle> handle) {
  // The address is taken before the move empties the pointer. While the table owns the object, no
  // other live Handle can share that address.
  void* key = handle.get();
  std::lock_guard lock(table_lock);
  Table().emplace(key, std::move(handle));
  return key;
}

// Returns a shared_ptr copy, so the handle stays alive for this caller even if another thread
// closes it meanwhile. Null and unknown handles give nullptr.
std::shared_ptr<Handle> Find(HINTERNET handle) {
  std::lock_guard lock(table_lock);
  auto it = Table().find(handle);
  return it == Table().end() ? nullptr : it->second;
}

bool Unregister(HINTERNET handle) {
  // Locals are destroyed in reverse order, so declaring this before the lock_guard makes the
  // Handle's release run after the mutex is unlocked. A destructor that came back into the table
  // would otherwise block on this non-recursive mutex.
  std::shared_ptr<Handle> doomed;  // destroyed outside the lock
  std::lock_guard lock(table_lock);
  auto it = Table().find(handle);
  // A second close of the same handle lands here and fails.
  if (it == Table().end()) return false;
  doomed = std::move(it->second);
  Table().erase(it);
  return true;
}

}  // namespace zplatform::winhttp

using namespace zplatform::winhttp;

HINTERNET WINAPI WinHttpOpen(LPCWSTR pszAgentW, DWORD dwAccessType, LPCWSTR pszProxyW, LPCWSTR pszProxyBypassW,
                             DWORD dwFlags) {
  // Flags are checked before anything is allocated, so a rejected call leaves nothing registered.
  if (dwFlags & WINHTTP_FLAG_ASYNC) {  // only the synchronous mode is served
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A named proxy needs a non-empty proxy string. The other access types never read the proxy
  // arguments.
  if (dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && (pszProxyW == nullptr || *pszProxyW == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  // WideView turns a null agent into an empty view, so the agent becomes an empty string.
  session->agent = ToUtf8(WideView(pszAgentW));
  session->access_type = dwAccessType;
  if (dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    session->proxy = ToUtf8(WideView(pszProxyW));
    // A null bypass list likewise becomes an empty string.
    session->bypass = ToUtf8(WideView(pszProxyBypassW));
  }
  return Register(std::move(session));
}

HINTERNET WINAPI WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName, INTERNET_PORT nServerPort,
                                DWORD dwReserved) {
  auto session = FindAs<Session>(hSession, Kind::Session);
  if (!session) {
    // FindAs fails both for unknown handles and for handles of another kind. A second lookup tells
    // the two apart: a live handle of the wrong kind gives INCORRECT_HANDLE_TYPE.
    SetLastError(Find(hSession) ? ERROR_WINHTTP_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (pswzServerName == nullptr || *pswzServerName == 0 || dwReserved != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connect = std::make_shared<Connect>();
  connect->session = session;
  connect->host = ToUtf8(WideView(pswzServerName));
  // INTERNET_DEFAULT_PORT is kept as it is here and only resolved to 80 or 443 in
  // WinHttpOpenRequest, once the secure flag is known.
  connect->port = nServerPort;
  // Timeouts and the callback are copied at creation, so later changes on the session do not reach
  // connects that already exist.
  connect->timeouts = session->timeouts;
  connect->callback = session->callback;
  connect->callback_flags = session->callback_flags;
  return Register(std::move(connect));
}

HINTERNET WINAPI WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb, LPCWSTR pwszObjectName,
                                    LPCWSTR pwszVersion, LPCWSTR /*pwszReferrer*/, LPCWSTR* /*ppwszAcceptTypes*/,
                                    DWORD dwFlags) {
  auto connect = FindAs<Connect>(hConnect, Kind::Connect);
  if (!connect) {
    SetLastError(Find(hConnect) ? ERROR_WINHTTP_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const std::string version = ToUtf8(WideView(pwszVersion));
  // A null or empty version is accepted; any other text must be exactly HTTP/1.1 or HTTP/1.0.
  if (!version.empty() && version != "HTTP/1.1" && version != "HTTP/1.0") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto request = std::make_shared<Request>();
  request->connect = connect;
  // Only null and empty verbs are replaced; any other verb text is taken as written.
  request->verb = pwszVerb != nullptr && *pwszVerb != 0 ? ToUtf8(WideView(pwszVerb)) : "GET";
  request->secure = (dwFlags & WINHTTP_FLAG_SECURE) != 0;
  std::string target = pwszObjectName != nullptr && *pwszObjectName != 0 ? ToUtf8(WideView(pwszObjectName)) : "/";
  // "index.html" becomes "/index.html".
  if (target.front() != '/') target.insert(0, 1, '/');
  std::string host = connect->host;
  // A host with a colon is taken as an IPv6 literal and bracketed unless it already starts with
  // '[': "::1" becomes "[::1]".
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";  // IPv6 literal
  INTERNET_PORT port = connect->port;
  if (port == INTERNET_DEFAULT_PORT) port = request->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  request->url = (request->secure ? "https://" : "http://") + host + ":" + std::to_string(port) + EscapeTarget(target);
  // Keeps the host unbracketed, as the caller gave it, apart from the bracketed form used in url.
  request->host = connect->host;
  request->timeouts = connect->timeouts;
  request->callback = connect->callback;
  request->callback_flags = connect->callback_flags;
  return Register(std::move(request));
}

// Any kind of handle is closed the same way, by dropping the table's reference to it.
BOOL WINAPI WinHttpCloseHandle(HINTERNET hInternet) {
  return Unregister(hInternet) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL WINAPI WinHttpSetTimeouts(HINTERNET hInternet, int nResolveTimeout, int nConnectTimeout, int nSendTimeout,
                               int nReceiveTimeout) {
  auto handle = Find(hInternet);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  // Values below -1 are rejected before any field changes, so a failed call leaves all four
  // timeouts as they were.
  if (nResolveTimeout < -1 || nConnectTimeout < -1 || nSendTimeout < -1 || nReceiveTimeout < -1)
    return Fail(ERROR_INVALID_PARAMETER);
  // -1 and 0 both mean no limit.
  auto limit = [](int ms) { return ms < 0 ? 0 : ms; };
  // (-1, 5000, 0, 30000) is stored as 0, 5000, 0, 30000. Only this handle changes; children
  // created earlier keep their own copies.
  handle->timeouts = {limit(nResolveTimeout), limit(nConnectTimeout), limit(nSendTimeout), limit(nReceiveTimeout)};
  return TRUE;
}

BOOL WINAPI WinHttpSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  auto handle = Find(hInternet);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  auto dword = [&](DWORD& out) {
    // Only the first DWORD of the buffer is read; a null or shorter buffer makes the caller report
    // ERROR_INSUFFICIENT_BUFFER.
    if (lpBuffer == nullptr || dwBufferLength < sizeof(DWORD)) return false;
    out = *static_cast<const DWORD*>(lpBuffer);
    return true;
  };
  DWORD value = 0;
  switch (dwOption) {
    case WINHTTP_OPTION_RESOLVE_TIMEOUT:
    case WINHTTP_OPTION_CONNECT_TIMEOUT:
    case WINHTTP_OPTION_SEND_TIMEOUT:
    case WINHTTP_OPTION_RECEIVE_TIMEOUT:
    // RECEIVE_RESPONSE_TIMEOUT falls through to the last branch below, so it sets the same receive
    // field as RECEIVE_TIMEOUT.
    case WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT: {
      if (!dword(value)) return Fail(ERROR_INSUFFICIENT_BUFFER);
      // Values above INT_MAX become 0, which means no limit, as in WinHttpSetTimeouts: 0xFFFFFFFF
      // stores 0.
      const int ms = value > 0x7FFFFFFF ? 0 : static_cast<int>(value);
      auto& t = handle->timeouts;
      (dwOption == WINHTTP_OPTION_RESOLVE_TIMEOUT   ? t.resolve
       : dwOption == WINHTTP_OPTION_CONNECT_TIMEOUT ? t.connect
       : dwOption == WINHTTP_OPTION_SEND_TIMEOUT    ? t.send
                                                    : t.receive) = ms;
      return TRUE;
    }
    case WINHTTP_OPTION_SECURITY_FLAGS:
    case WINHTTP_OPTION_AUTOLOGON_POLICY:
    case WINHTTP_OPTION_REDIRECT_POLICY: {
      // The handle kind is checked before the buffer, so a wrong handle gives
      // INCORRECT_HANDLE_TYPE even when the buffer is also bad.
      if (handle->kind != Kind::Request) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
      if (!dword(value)) return Fail(ERROR_INSUFFICIENT_BUFFER);
      // The static_cast is only reached after the kind check above.
      auto& request = static_cast<Request&>(*handle);
      if (dwOption == WINHTTP_OPTION_SECURITY_FLAGS) {
        // Any bit outside the IGNORE_ALL_CERT_ERRORS mask is rejected. An accepted value replaces
        // the earlier flags rather than being OR-ed in.
        if (value & ~static_cast<DWORD>(SECURITY_FLAG_IGNORE_ALL_CERT_ERRORS)) return Fail(ERROR_INVALID_PARAMETER);
        request.security_flags = value;
      } else if (dwOption == WINHTTP_OPTION_AUTOLOGON_POLICY) {
        if (value > WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH) return Fail(ERROR_INVALID_PARAMETER);
        request.autologon_policy = value;
      } else {
        if (value > WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS) return Fail(ERROR_INVALID_PARAMETER);
        request.redirect_policy = value;
      }
      return TRUE;
    }
    default:
      // Every option not named above is refused, whatever handle it is set on.
      return Fail(ERROR_WINHTTP_INVALID_OPTION);
  }
}

WINHTTP_STATUS_CALLBACK WINAPI WinHttpSetStatusCallback(HINTERNET hInternet,
                                                        WINHTTP_STATUS_CALLBACK lpfnInternetCallback,
                                                        DWORD dwNotificationFlags, DWORD_PTR /*dwReserved*/) {
  auto handle = Find(hInternet);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WINHTTP_INVALID_STATUS_CALLBACK;
  }
  WINHTTP_STATUS_CALLBACK previous = handle->callback;
  handle->callback = lpfnInternetCallback;
  // Clearing the callback also clears its flags. Handles created later from this one copy both;
  // existing children keep what they copied.
  handle->callback_flags = lpfnInternetCallback != nullptr ? dwNotificationFlags : 0;
  return previous;
}

BOOL WINAPI WinHttpAddRequestHeaders(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                                     DWORD dwModifiers) {
  auto request = FindAs<Request>(hRequest, Kind::Request);
  if (!request) return Fail(Find(hRequest) ? ERROR_WINHTTP_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
  if (lpszHeaders == nullptr || dwHeadersLength == 0) return Fail(ERROR_INVALID_PARAMETER);
  // A length of (DWORD)-1 reads up to the NUL. The block owns the bytes that every view in lines
  // points into, so it must outlive them.
  const std::string block = ToUtf8(WideView(lpszHeaders, dwHeadersLength));

  // Check every line before changing anything; the checked lines are views
  // of the block until they are taken.
  std::vector<std::pair<std::string_view, std::string_view>> lines;
  std::size_t start = 0;
  // "A: 1\r\nB:2" yields ("A","1") and ("B","2"): a final line without '\n' still counts, and
  // blank lines are skipped.
  while (start < block.size()) {
    std::size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    std::string_view line(block.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.empty()) continue;
    const auto colon = line.find(':');
    // A line with no colon, or only blanks before it, fails before any header has been changed.
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)).empty()) return Fail(ERROR_WINHTTP_INVALID_HEADER);
    const std::string_view name = Trim(line.substr(0, colon));
    // Blanks inside a name are refused: "X Y: 1" is invalid, while " X : 1" trims to "X".
    if (name.find_first_of(" \t\r\n") != std::string_view::npos) return Fail(ERROR_WINHTTP_INVALID_HEADER);
    // Leading blanks go; the value keeps its end as the caller wrote it.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // "A:  x " stores the value "x ", with its trailing blank.
    lines.emplace_back(name, value);
  }

  auto& headers = request->headers;
  headers.reserve(headers.size() + lines.size());
  // A linear, case-insensitive search that returns only the first match, so any duplicates added
  // with ADD stay out of reach.
  auto find = [&](std::string_view name) {
    for (auto it = headers.begin(); it != headers.end(); ++it)
      if (EqualsNoCase(it->first, name)) return it;
    return headers.end();
  };
  // Lines are applied in order, so a later line sees headers added by earlier ones. An
  // already-exists failure returns after the earlier lines have been applied. REPLACE is tested
  // first, then ADD_IF_NEW, then the coalesce flags, then ADD.
  for (const auto& [name, value] : lines) {
    auto existing = find(name);
    if (dwModifiers & WINHTTP_ADDREQ_FLAG_REPLACE) {
      if (existing != headers.end()) headers.erase(existing);
      // An empty value with REPLACE only removes: "A:" deletes the first header named A.
      if (!value.empty()) headers.emplace_back(std::string(name), std::string(value));
    } else if (dwModifiers & WINHTTP_ADDREQ_FLAG_ADD_IF_NEW) {
      if (existing != headers.end()) return Fail(ERROR_WINHTTP_HEADER_ALREADY_EXISTS);
      headers.emplace_back(std::string(name), std::string(value));
    } else if (dwModifiers & (WINHTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA | WINHTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON)) {
      if (existing == headers.end()) {
        headers.emplace_back(std::string(name), std::string(value));
      } else {
        // If both coalesce flags are set, the comma wins: "Accept: a" then "Accept: b" gives "a,
        // b".
        existing->second += (dwModifiers & WINHTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA) ? ", " : "; ";
        existing->second += value;
      }
    } else if (dwModifiers & WINHTTP_ADDREQ_FLAG_ADD) {
      headers.emplace_back(std::string(name), std::string(value));
    } else {
      // Without a modifier a header is only added when it is new.
      if (existing != headers.end()) return Fail(ERROR_WINHTTP_HEADER_ALREADY_EXISTS);
      headers.emplace_back(std::string(name), std::string(value));
    }
  }
  return TRUE;
}

BOOL WINAPI WinHttpSetCredentials(HINTERNET hRequest, DWORD AuthTargets, DWORD AuthScheme, LPCWSTR pwszUserName,
                                  LPCWSTR pwszPassword, LPVOID /*pAuthParams*/) {
  auto request = FindAs<Request>(hRequest, Kind::Request);
  if (!request) return Fail(Find(hRequest) ? ERROR_WINHTTP_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
  // The scheme is checked before the target, so a call with both wrong reports the scheme first.
  switch (AuthScheme) {
    case WINHTTP_AUTH_SCHEME_BASIC:
    case WINHTTP_AUTH_SCHEME_NTLM:
    case WINHTTP_AUTH_SCHEME_DIGEST:
    case WINHTTP_AUTH_SCHEME_NEGOTIATE:
      break;
    default:  // Passport is not served
      return Fail(ERROR_INVALID_PARAMETER);
  }
  // The target must be exactly one of the two values; a combination of both bits is refused.
  if (AuthTargets != WINHTTP_AUTH_TARGET_SERVER && AuthTargets != WINHTTP_AUTH_TARGET_PROXY)
    return Fail(ERROR_INVALID_PARAMETER);
  // Null user names and passwords become empty strings, and the slot chosen by the target is
  // replaced as a whole.
  Credentials credentials{AuthScheme, ToUtf8(WideView(pwszUserName)), ToUtf8(WideView(pwszPassword))};
  (AuthTargets == WINHTTP_AUTH_TARGET_PROXY ? request->proxy_credentials : request->server_credentials) =
      std::move(credentials);
  return TRUE;
}
