#include "support/test_service.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace test_support {

Reply Reply::With(int status, std::string body, HeaderPairs headers) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

Reply Reply::Chunked(int status, std::string body, std::size_t chunk_size) {
  Reply reply = With(status, std::move(body));
  reply.framing = Framing::Chunked;
  reply.chunk_size = chunk_size;
  return reply;
}

Reply Reply::CloseDelimited(int status, std::string body) {
  Reply reply = With(status, std::move(body));
  reply.framing = Framing::Close;
  return reply;
}

Reply Reply::Dropped() {
  Reply reply;
  reply.framing = Framing::Drop;
  return reply;
}

Reply Reply::RawBytes(std::string bytes) {
  Reply reply;
  reply.body = std::move(bytes);
  reply.framing = Framing::Raw;
  return reply;
}

static bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> Received::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameName(n, name)) return v;
  return std::nullopt;
}

std::size_t Received::HeaderCount(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); }));
}

// ---- certificates ------------------------------------------------------------------------------

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TestCertificate TestCertificate::Make(const Options& options) {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  CertPtr cert(X509_new());
  Check(cert != nullptr, "certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::rand() % 100000 + 1));
  const long day = 24 * 3600;
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), options.expired ? -10 * day : -day);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), options.expired ? -day : 30 * day);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(options.common_name.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), key.get());
  std::string san;
  for (const auto& dns : options.dns_names) san += (san.empty() ? "DNS:" : ",DNS:") + dns;
  for (const auto& ip : options.ip_addresses) san += (san.empty() ? "IP:" : ",IP:") + ip;
  if (!san.empty()) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
    Check(ext != nullptr, "subject alternative name");
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  }
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  TestCertificate out;
  BioPtr cert_bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(cert_bio.get(), cert.get());
  out.certificate_pem = BioText(cert_bio.get());
  BioPtr key_bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  out.key_pem = BioText(key_bio.get());
  return out;
}

// ---- the server ----------------------------------------------------------------------------------

struct TestService::State {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool tls = false;

  mutable std::mutex lock;
  mutable std::condition_variable arrived;
  std::vector<Received> received;
  std::map<std::string, std::pair<std::vector<Reply>, std::size_t>> scripts;  // "METHOD path" -> replies, next
  std::function<Reply(const Received&)> fallback;

  Reply Next(const Received& request) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    std::function<Reply(const Received&)> handler;
    {
      std::lock_guard guard(lock);
      auto it = scripts.find(request.method + " " + path);
      if (it != scripts.end() && !it->second.first.empty()) {
        auto& [replies, next] = it->second;
        const Reply reply = replies[std::min(next, replies.size() - 1)];
        ++next;
        return reply;
      }
      handler = fallback;
    }
    if (handler) return handler(request);
    return Reply::With(404, "no script for " + request.method + " " + path);
  }
};

namespace {

// The accepted socket of one request, found by its two ports: the server
// library does not hand it out, and a drop or a raw reply needs it.
int FindSocket(int local_port, int remote_port) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    sockaddr_storage local{}, peer{};
    socklen_t local_size = sizeof(local), peer_size = sizeof(peer);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 || local.ss_family != AF_INET) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;
    if (ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port) == local_port &&
        ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port) == remote_port) {
      found = fd;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string ContentType(const Reply& reply) {
  for (const auto& [name, value] : reply.headers)
    if (SameName(name, "Content-Type")) return value;
  return "text/plain";
}

void Serve(TestService::State& state, const httplib::Request& request, httplib::Response& response) {
  Received received;
  received.method = request.method;
  received.target = request.target;
  received.version = request.version;
  for (const auto& [name, value] : request.headers) {
    // The server library adds these two of its own.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    received.headers.emplace_back(name, value);
  }
  received.body = request.body;
  {
    std::lock_guard guard(state.lock);
    state.received.push_back(received);
  }
  state.arrived.notify_all();

  const Reply reply = state.Next(received);
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);

  switch (reply.framing) {
    case Reply::Framing::Drop:
    case Reply::Framing::Raw: {
      const int fd = FindSocket(request.local_port, request.remote_port);
      if (fd >= 0) {
        if (reply.framing == Reply::Framing::Raw && !state.tls) {
          std::size_t sent = 0;
          while (sent < reply.body.size()) {
            const ssize_t n = ::send(fd, reply.body.data() + sent, reply.body.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
          }
        }
        ::shutdown(fd, SHUT_RDWR);
      }
      response.status = 500;  // never reaches the client
      return;
    }
    default:
      break;
  }

  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) {
    if (SameName(name, "Content-Type")) continue;
    response.headers.emplace(name, value);
  }
  const std::string type = ContentType(reply);
  auto body = std::make_shared<std::string>(reply.body);
  switch (reply.framing) {
    case Reply::Framing::Length:
      if (!body->empty() || reply.headers.end() != std::find_if(reply.headers.begin(), reply.headers.end(),
                                                                [](auto& h) { return SameName(h.first, "Content-Type"); }))
        response.set_content(*body, type);
      break;
    case Reply::Framing::Chunked: {
      const std::size_t size = reply.chunk_size == 0 ? std::max<std::size_t>(body->size(), 1) : reply.chunk_size;
      response.set_chunked_content_provider(type, [body, size](std::size_t offset, httplib::DataSink& sink) {
        if (offset < body->size()) {
          sink.write(body->data() + offset, std::min(size, body->size() - offset));
        } else {
          sink.done();
        }
        return true;
      });
      break;
    }
    case Reply::Framing::Close:
      response.set_content_provider(type, [body](std::size_t offset, httplib::DataSink& sink) {
        if (offset < body->size()) {
          sink.write(body->data() + offset, body->size() - offset);
        } else {
          sink.done();
        }
        return true;
      });
      break;
    default:
      break;
  }
}

void Start(TestService::State& state, std::unique_ptr<httplib::Server> server) {
  std::signal(SIGPIPE, SIG_IGN);
  state.server = std::move(server);
  state.server->set_keep_alive_timeout(1);
  // Every method and every target, absolute ones (to a proxy) included; the
  // routes run after the body has been read.
  const auto serve = [&state](const httplib::Request& request, httplib::Response& response) {
    Serve(state, request, response);
  };
  state.server->Get(".*", serve);
  state.server->Post(".*", serve);
  state.server->Put(".*", serve);
  state.server->Patch(".*", serve);
  state.server->Delete(".*", serve);
  state.server->Options(".*", serve);
  state.port = state.server->bind_to_any_port("127.0.0.1");
  if (state.port <= 0) throw std::runtime_error("test service: cannot listen on 127.0.0.1");
  state.thread = std::thread([&state] { state.server->listen_after_bind(); });
  while (!state.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TestService::TestService() : state_(std::make_shared<State>()) {
  Start(*state_, std::make_unique<httplib::Server>());
}

TestService::TestService(const TestCertificate& certificate) : state_(std::make_shared<State>()) {
  state_->tls = true;
  BioPtr cert_bio(BIO_new_mem_buf(certificate.certificate_pem.data(), static_cast<int>(certificate.certificate_pem.size())));
  BioPtr key_bio(BIO_new_mem_buf(certificate.key_pem.data(), static_cast<int>(certificate.key_pem.size())));
  CertPtr cert(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
  KeyPtr key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  Check(cert && key, "cannot read the certificate or its key");
  auto server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
  Check(server->is_valid(), "the TLS listener refused the certificate");
  Start(*state_, std::move(server));
}

TestService::~TestService() {
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

int TestService::port() const { return state_->port; }

std::string TestService::url() const {
  return (state_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(state_->port);
}

void TestService::Script(std::string method, std::string path, Reply reply) {
  Script(std::move(method), std::move(path), std::vector<Reply>{std::move(reply)});
}

void TestService::Script(std::string method, std::string path, std::vector<Reply> replies) {
  std::lock_guard guard(state_->lock);
  state_->scripts[method + " " + path] = {std::move(replies), 0};
}

void TestService::Fallback(std::function<Reply(const Received&)> handler) {
  std::lock_guard guard(state_->lock);
  state_->fallback = std::move(handler);
}

std::vector<Received> TestService::requests() const {
  std::lock_guard guard(state_->lock);
  return state_->received;
}

std::size_t TestService::request_count() const {
  std::lock_guard guard(state_->lock);
  return state_->received.size();
}

bool TestService::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(state_->lock);
  return state_->arrived.wait_for(guard, timeout, [&] { return state_->received.size() >= count; });
}

// ---- the proxy -----------------------------------------------------------------------------------

namespace {

std::string Base64(const std::string& text) {
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Reply Forward(const Received& request) {
  // Only loopback origins: "http://127.0.0.1:<port>/path?query".
  const std::string prefix = "http://127.0.0.1:";
  if (request.target.rfind(prefix, 0) != 0) return Reply::With(502, "the test proxy only reaches 127.0.0.1");
  const std::size_t slash = request.target.find('/', prefix.size());
  const int port = std::atoi(request.target.substr(prefix.size(), slash - prefix.size()).c_str());
  httplib::Client client("127.0.0.1", port);
  client.set_url_encode(false);
  client.set_keep_alive(false);
  httplib::Request out;
  out.method = request.method;
  out.path = slash == std::string::npos ? "/" : request.target.substr(slash);
  for (const auto& [name, value] : request.headers) {
    if (SameName(name, "Proxy-Authorization") || SameName(name, "Proxy-Connection") ||
        SameName(name, "Content-Length") || SameName(name, "Transfer-Encoding") || SameName(name, "Connection"))
      continue;
    out.headers.emplace(name, value);
  }
  out.body = request.body;
  if (!out.body.empty() || request.Header("Content-Length")) out.headers.emplace("Content-Length", std::to_string(out.body.size()));
  httplib::Response in;
  httplib::Error error = httplib::Error::Success;
  if (!client.send(out, in, error)) return Reply::With(502, "the origin did not answer");
  Reply reply = Reply::With(in.status, in.body);
  for (const auto& [name, value] : in.headers) {
    if (SameName(name, "Content-Length") || SameName(name, "Transfer-Encoding") || SameName(name, "Connection") ||
        SameName(name, "Keep-Alive"))
      continue;
    reply.headers.emplace_back(name, value);
  }
  return reply;
}

}  // namespace

TestProxy::TestProxy(std::string user, std::string password, std::vector<std::string> challenges) {
  const std::string expected = "Basic " + Base64(user + ":" + password);
  service_.Fallback([expected, challenges](const Received& request) {
    if (request.Header("Proxy-Authorization") != expected) {
      Reply reply = Reply::With(407, "proxy authentication required");
      for (const auto& challenge : challenges) reply.Header("Proxy-Authenticate", challenge);
      return reply;
    }
    return Forward(request);
  });
}

TestProxy::~TestProxy() = default;

int TestProxy::port() const { return service_.port(); }

std::string TestProxy::address() const { return "127.0.0.1:" + std::to_string(service_.port()); }

std::vector<Received> TestProxy::requests() const { return service_.requests(); }

}  // namespace test_support
