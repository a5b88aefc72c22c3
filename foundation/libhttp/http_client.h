#pragma once

// One HTTP exchange over WinHTTP, synchronous, on the calling thread. A client
// keeps one WinHTTP session for its proxy configuration, so that its sends
// reuse the connections the session keeps alive (sends that run at once each
// have their own); every send opens its own connection and request handles.
// An HTTP status is never an error; transport failures raise
// liberror::SystemException named after the failing WinHTTP call.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "foundation/iostreams/stream.h"
#include "foundation/libhttp/content.h"
#include "foundation/libhttp/headers.h"
#include "foundation/libhttp/uri.h"

namespace libhttp {

enum class HttpMethod : std::uint8_t { Get = 0, Put = 1, Post = 2, Delete = 3, Head = 4 };

const char16_t* method_verb(HttpMethod method);

struct HttpResponse;

// Where a reply's body goes as it arrives, instead of into memory: a body
// written to a file passes through one small buffer, however large it is.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // Asked once the head of the reply that ends the send is in (status and
  // headers set); a body refused here goes to HttpResponse::body as usual.
  virtual bool accepts(const HttpResponse& response) = 0;
  // The next bytes of an accepted body. An exception ends the send with it.
  virtual void write(std::span<const std::byte> data) = 0;
};

struct HttpRequest {
  HttpRequest(HttpMethod method, Uri uri) : method(method), uri(std::move(uri)) {}

  HttpMethod method;
  Uri uri;  // relative when the client has a base address
  Headers headers;
  std::unique_ptr<HttpContent> content;
  BodySink* sink = nullptr;  // not owned; none keeps every body in memory
};

struct HttpResponse {
  std::int32_t status = 0;
  Headers headers;
  std::unique_ptr<iostreams::IStream> body;  // a MemoryStream at position 0; none without a body
  // The body went to the request's sink whole (then `body` is none); false
  // when the reply had no body at all, as `body` is none then.
  bool sunk = false;
};

// WinHTTP access types: 0 find the proxy for each request, 1 no proxy, any
// other value the named proxy list.
struct ProxySettings {
  std::string user;
  std::string password;
  std::u16string proxy;
  std::u16string bypass;
  std::int32_t access_type = 1;
};

class HttpClient {
 public:
  // Parses and stores the base address; raises LibHttpException 31 when it
  // has no host, a scheme other than http or https (or none), or a query,
  // and the earlier base stays in force.
  void set_base_address(std::string_view text);
  void set_proxy_settings(const ProxySettings& settings) { proxy_ = settings; }
  void set_verify_certificate(bool verify) { verify_certificate_ = verify; }
  void set_autologon_policy(std::int32_t policy) { autologon_policy_ = policy; }

  // Every reader of a reply refuses a body of 2^31 bytes or more; refusing it
  // as it arrives keeps such a reply from filling the memory first.
  static constexpr std::uint64_t kBodyLimit = 0x80000000ull;
  // For tests only: a lower limit, so that refusing a body as it arrives does
  // not take gigabytes on the wire.
  void set_body_limit_for_testing(std::uint64_t limit) { body_limit_ = limit; }

  Headers& headers() { return headers_; }
  const Headers& headers() const { return headers_; }
  const std::optional<Uri>& base() const { return base_; }

  // Resolves the request's address against the base and fills in its port
  // (in place), sends it with the default headers merged into the headers
  // that go out, answers a proxy's 407 with the configured credentials and
  // WinHTTP's resend requests, and fills `response` for any status. A body
  // of 2^31 bytes or more raises iostreams::IOStreamsException 8 as soon as
  // its length is declared or the bytes received reach it.
  void send(HttpResponse& response, HttpRequest& request) const;

 private:
  // The WinHTTP session for `proxy`, opened when the configuration differs
  // from the last send's; a send in flight keeps the one it took.
  std::shared_ptr<void> session(const ProxySettings& proxy) const;

  mutable std::mutex session_lock_;
  mutable std::shared_ptr<void> session_;
  mutable std::u16string session_key_;

  std::optional<Uri> base_;
  Headers headers_;
  bool verify_certificate_ = true;
  ProxySettings proxy_;
  std::int32_t autologon_policy_ = -1;
  std::uint64_t body_limit_ = kBodyLimit;
};

}  // namespace libhttp
