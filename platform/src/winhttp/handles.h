#pragma once

// The objects behind WinHTTP's handles. A handle is the address of its object,
// registered in a table so that a stale or foreign handle fails with
// ERROR_INVALID_HANDLE instead of being dereferenced. Children keep their
// parents alive, so handles may be closed in any order, as on the platform.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/winhttp.h"

namespace zplatform::winhttp {

enum class Kind { Session, Connect, Request };

struct Timeouts {
  int resolve = 0;
  int connect = 60000;
  int send = 30000;
  int receive = 30000;
};

struct Handle {
  explicit Handle(Kind kind) : kind(kind) {}
  virtual ~Handle() = default;

  Kind kind;
  Timeouts timeouts;
  WINHTTP_STATUS_CALLBACK callback = nullptr;
  DWORD callback_flags = 0;
};

struct Transfer;  // the libcurl side of a request, request.cpp

// The transfers a session keeps between its requests, each with libcurl's
// handles and the connections they keep alive. A request takes one for
// itself, so that requests running at once never share a connection, and
// gives it back when its handle goes; the next request to the same server
// then finds that server's connection open. Connections made under some
// certificate-error exemptions serve only requests with the same ones.
class TransferPool {
 public:
  TransferPool();
  ~TransferPool();
  TransferPool(const TransferPool&) = delete;
  TransferPool& operator=(const TransferPool&) = delete;

  // The idle transfer that last served `origin` under `security_flags`, else
  // any idle one under those flags, else a new one.
  std::unique_ptr<Transfer> Take(DWORD security_flags, const std::string& origin);
  void Give(std::unique_ptr<Transfer> transfer);

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<Transfer>> idle_;  // the most recently given last
};

struct Session : Handle {
  Session() : Handle(Kind::Session) {}

  std::string agent;  // sent as User-Agent when not empty
  DWORD access_type = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::string proxy;   // WinHTTP proxy list, UTF-8
  std::string bypass;  // WinHTTP bypass list, UTF-8
  TransferPool transfers;
};

struct Connect : Handle {
  Connect() : Handle(Kind::Connect) {}

  std::shared_ptr<Session> session;
  std::string host;  // UTF-8
  INTERNET_PORT port = 0;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Credentials {
  DWORD scheme = 0;  // 0 while none are set
  std::string user;
  std::string password;
};

struct Request : Handle {
  Request();
  ~Request() override;

  std::shared_ptr<Connect> connect;
  std::string verb;
  std::string url;   // the address of the next transfer; redirects change it
  std::string host;  // host of `url`, for the certificate's name check
  bool secure = false;
  HeaderList headers;  // added with WinHttpAddRequestHeaders, in order
  DWORD security_flags = 0;
  DWORD autologon_policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_MEDIUM;
  DWORD redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  int redirects = 0;
  Credentials proxy_credentials;
  Credentials server_credentials;
  std::unique_ptr<Transfer> transfer;  // from the session's pool, given back when the handle goes
};

HINTERNET Register(std::shared_ptr<Handle> handle);
std::shared_ptr<Handle> Find(HINTERNET handle);
bool Unregister(HINTERNET handle);

template <typename T>
std::shared_ptr<T> FindAs(HINTERNET handle, Kind kind) {
  auto found = Find(handle);
  if (!found || found->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(found);
}

// The proxy for one address under the session's settings: a libcurl proxy
// address ("http://host:port"), or empty for a direct connection.
std::string ProxyFor(const Session& session, std::string_view scheme, std::string_view host, int port);

// A copy of `text` as UTF-16 in memory from GlobalAlloc, or null for an empty text.
LPWSTR GlobalText(std::string_view utf8);

}  // namespace zplatform::winhttp
