#pragma once

// The loopback test service: a real HTTP/1.1 server on 127.0.0.1 with an
// ephemeral port, scripted per test, recording every request it receives.
//
//   test_support::TestService service;
//   service.Script("GET", "/V2/GetMyUser", test_support::Reply::With(200, "body"));
//   ... send to service.url() + "/V2/GetMyUser" ...
//   EXPECT_EQ(service.requests()[0].Header("User-Agent"), "...");
//
// Routes are matched by method and path (the target up to "?", as sent). A
// scripted route gives its replies in order and then repeats the last; a
// handled route asks its handler, which keeps whatever state it likes across
// calls. Requests without a route get the fallback handler's reply, or 404.
//
// Every connection has a thread of its own, however many a test opens, and
// keeps it for as many requests as the client sends on it. Delays, gates and
// slow bodies wait on the service's condition, so the destructor ends them
// at once: it closes every connection and releases every held reply.
//
// TestProxy is a forward proxy that answers 407 until the request carries the
// expected Basic credentials, and then forwards it to the loopback origin
// named in its absolute target and relays the origin's reply byte for byte.

#include <atomic>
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

// Holds the replies that wait for it until the test opens it; copies share
// one state. Once open it stays open. A service being destroyed releases its
// held replies without sending them.
class Gate {
 public:
  Gate();
  void Open() const;
  bool is_open() const;

  struct State;
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

struct Reply {
  enum class Framing {
    Length,         // Content-Length
    Chunked,        // Transfer-Encoding: chunked, `chunk_size` bytes per chunk (0: one chunk)
    Close,          // neither header: the body ends when the connection closes
    Drop,           // the whole request is read, then the connection closes without any reply
    DropOnArrival,  // the connection closes once the request's header block is in, its body unread
    Raw,            // `body` is written to the socket byte for byte, then the connection closes
    Reset,          // the whole request is read, then the connection is reset without any reply
  };

  static Reply With(int status, std::string body = {}, HeaderPairs headers = {});
  static Reply Chunked(int status, std::string body, std::size_t chunk_size = 0);
  static Reply CloseDelimited(int status, std::string body);
  static Reply Dropped();
  // Only a scripted route can drop before the body: a handler sees the body.
  static Reply DroppedOnArrival();
  static Reply RawBytes(std::string bytes);
  static Reply Reset();

  Reply& Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // Waits this long before the reply is written.
  Reply& After(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
  }
  // Holds the reply (after any delay) until the gate opens.
  Reply& Until(const Gate& g) {
    gate = g;
    return *this;
  }
  // What follows the header block (the framed body, or a raw reply) goes out
  // `bytes` at a time, each piece `every` after the one before.
  Reply& Slowly(std::size_t bytes, std::chrono::milliseconds every) {
    piece_size = bytes;
    piece_interval = every;
    return *this;
  }
  // The connection closes after this many bytes of what follows the header
  // block: with Length framing, a body shorter than its Content-Length.
  Reply& CutAfter(std::size_t bytes) {
    cut_after = bytes;
    return *this;
  }
  // The connection closes right after this reply, which does not announce it,
  // as a server ends a kept-alive connection that it will not keep any longer.
  Reply& ThenClose() {
    close_after = true;
    return *this;
  }

  // The framed body goes out this many times in a row: a long reply without
  // a long string. Not combined with Slowly or CutAfter.
  Reply& Repeat(std::size_t times) {
    repeat = times;
    return *this;
  }

  int status = 200;
  HeaderPairs headers;  // written in this order
  std::string body;
  Framing framing = Framing::Length;
  std::size_t chunk_size = 0;
  std::chrono::milliseconds delay{0};
  std::optional<Gate> gate;
  std::size_t piece_size = 0;  // 0: all at once
  std::chrono::milliseconds piece_interval{0};
  std::optional<std::size_t> cut_after;
  bool close_after = false;
  std::size_t repeat = 1;
};

struct Received {
  std::string method;
  std::string target;   // the request target exactly as sent
  std::string version;  // "HTTP/1.1"
  HeaderPairs headers;  // in wire order, names as sent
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

// Answers one route. `call` counts the route's calls from 1. The calls of one
// handler run one at a time, and never while the route's Sync runs, so the
// handler may keep plain state; what the reply then waits for (a delay, a
// gate, a slow body) happens outside that lock.
using Handler = std::function<Reply(const Received& request, std::size_t call)>;

class Route {
 public:
  std::size_t calls() const;
  // Runs `work` while no call of the handler runs: the test's way to read or
  // change the state the handler keeps.
  void Sync(const std::function<void()>& work) const;

  struct State;
  explicit Route(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

class TestService {
 public:
  TestService();                                             // http
  explicit TestService(const TestCertificate& certificate);  // https
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>" or "https://..."

  // Each call replaces the route, and its count starts again.
  Route Script(std::string method, std::string path, Reply reply);
  Route Script(std::string method, std::string path, std::vector<Reply> replies);
  Route Handle(std::string method, std::string path, Handler handler);
  void Fallback(std::function<Reply(const Received&)> handler);

  std::vector<Received> requests() const;
  // The requests whose target starts with `prefix`, in their order.
  std::vector<Received> requests(std::string_view prefix) const;
  std::size_t request_count() const;
  // How many connections the service has accepted.
  std::size_t connections() const;
  // How many requests have a target that starts with `prefix`.
  std::size_t sent(std::string_view prefix) const;
  // Wait until at least `count` requests have arrived, replies have begun
  // (their header block has gone out; raw replies do not count), or
  // connections have been closed by either end; false on time-out. A passing
  // run returns at once; the bound is for a broken one, generous because a
  // loaded machine can hold a request back for many seconds.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool WaitForReplies(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool WaitForClosed(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A port on 127.0.0.1 that refuses every connection while this lives. It is
// bound but never listened on: nothing else can listen on it, nor connect out
// from it (a connection to a free local port can pick that very port as its
// own and reach itself), as either could on the port of a stopped service.
class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;

  int port() const { return port_; }
  std::string url() const;  // "http://127.0.0.1:<port>"

 private:
  int fd_ = -1;
  int port_ = 0;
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
  std::shared_ptr<std::atomic<bool>> stopping_;  // ends forwarding that waits on an origin
  TestService service_;
};

}  // namespace test_support
