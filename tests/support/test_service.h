#pragma once

// The loopback test service: a real HTTP server on 127.0.0.1 with an ephemeral
// port, scripted per test, recording every request it receives.
//
//   test_support::TestService service;
//   service.Script("GET", "/V2/GetMyUser", test_support::Reply::With(200, "body"));
//   ... send to service.url() + "/V2/GetMyUser" ...
//   EXPECT_EQ(service.requests()[0].Header("User-Agent"), "...");
//
// Scripts are matched by method and path (the target up to "?", as sent).
// A script with several replies gives them in order and then repeats the last.
// Requests without a script get the fallback handler's reply, or 404.
//
// TestProxy is a forward proxy that answers 407 until the request carries the
// expected Basic credentials, and then forwards it to the loopback origin
// named in its absolute target.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  enum class Framing {
    Length,   // Content-Length
    Chunked,  // Transfer-Encoding: chunked, `chunk_size` bytes per chunk (0: one chunk)
    Close,    // neither header: the body ends when the connection closes
    Drop,     // the connection closes without any reply
    Raw,      // `body` is written to the socket byte for byte, then the connection closes
  };

  static Reply With(int status, std::string body = {}, HeaderPairs headers = {});
  static Reply Chunked(int status, std::string body, std::size_t chunk_size = 0);
  static Reply CloseDelimited(int status, std::string body);
  static Reply Dropped();
  static Reply RawBytes(std::string bytes);

  Reply& Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  Reply& After(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
  }

  int status = 200;
  HeaderPairs headers;
  std::string body;
  Framing framing = Framing::Length;
  std::size_t chunk_size = 0;
  std::chrono::milliseconds delay{0};  // waited before the reply is written
};

struct Received {
  std::string method;
  std::string target;   // the request target exactly as sent
  std::string version;  // "HTTP/1.1"
  HeaderPairs headers;  // grouped by name, each name's values in the order received
  std::string body;     // after chunked framing is removed

  // The first value of a header (names compare without regard to case).
  std::optional<std::string> Header(std::string_view name) const;
  std::size_t HeaderCount(std::string_view name) const;
};

// A self-signed certificate and its key, made when the test runs.
struct TestCertificate {
  struct Options {
    std::string common_name = "localhost";
    std::vector<std::string> dns_names{"localhost"};
    std::vector<std::string> ip_addresses{"127.0.0.1"};
    bool expired = false;
  };
  static TestCertificate Make(const Options& options);
  static TestCertificate Make() { return Make(Options{}); }

  std::string certificate_pem;
  std::string key_pem;
};

class TestService {
 public:
  TestService();                                          // http
  explicit TestService(const TestCertificate& certificate);  // https
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>" or "https://..."

  void Script(std::string method, std::string path, Reply reply);
  void Script(std::string method, std::string path, std::vector<Reply> replies);
  void Fallback(std::function<Reply(const Received&)> handler);

  std::vector<Received> requests() const;
  std::size_t request_count() const;
  // Waits until at least `count` requests have arrived; false on time-out.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class TestProxy {
 public:
  explicit TestProxy(std::string user = "proxy-user", std::string password = "proxy-password",
                     std::vector<std::string> challenges = {"Basic realm=\"zendra-test\""});
  ~TestProxy();

  int port() const;
  std::string address() const;  // "127.0.0.1:<port>", as a WinHTTP proxy list names it
  std::vector<Received> requests() const;

 private:
  TestService service_;
};

}  // namespace test_support
