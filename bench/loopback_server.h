#pragma once

// A server on 127.0.0.1 that reads each connection's request (head and body), answers
// with one fixed reply (or the reply a router picks for the head) and closes
// the connection, so that every client pays for a connection per request.
// `workers` threads serve connections at once (one by default); a router
// shared by several must be safe to call from all of them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// A listening socket on 127.0.0.1 with an ephemeral port, written to `port`.
inline int ListenOnLoopback(int backlog, int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t size = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  listen(listener, backlog);
  return listener;
}

class LoopbackServer {
 public:
  // The reply for a request head, sent byte for byte: status line, headers
  // and body. It must stay valid while the server lives.
  using Router = std::function<const std::string&(const std::string& head)>;

  explicit LoopbackServer(std::string reply, int backlog = 16, int workers = 1)
      : reply_(std::move(reply)), router_([this](const std::string&) -> const std::string& { return reply_; }) {
    Start(backlog, workers);
  }
  explicit LoopbackServer(Router router, int backlog = 16, int workers = 1) : router_(std::move(router)) {
    Start(backlog, workers);
  }
  ~LoopbackServer() {
    stop_ = true;
    // Wakes every worker blocked in accept.
    shutdown(listener_, SHUT_RDWR);
    for (auto& thread : threads_) thread.join();
    close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Start(int backlog, int workers) {
    listener_ = ListenOnLoopback(backlog, port_);
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Serve(); });
  }

  // The Content-Length of the head (names without regard to case), or 0.
  static std::size_t ContentLength(const std::string& request) {
    std::string head = request.substr(0, request.find("\r\n\r\n"));
    for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::strtoull(head.c_str() + at + 17, nullptr, 10));
  }

  void Serve() {
    while (!stop_) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      // The body is read too: closing on unread bytes resets the connection,
      // and the client may lose the reply.
      const std::size_t body = request.find("\r\n\r\n") + 4;
      for (const std::size_t length = ContentLength(request); request.size() < body + length;) {
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string& reply = router_(request);
      for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(client);
    }
  }

  std::string reply_;
  Router router_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace bench
