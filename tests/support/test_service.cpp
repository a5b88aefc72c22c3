#include "support/test_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>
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

// A chunk_size of 0 sends the whole body as one chunk (see ChunkEncode).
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

// Dropped is chosen after the body is read and closes the connection without writing anything;
// DroppedOnArrival closes it before the body is read.
Reply Reply::Dropped() {
  Reply reply;
  reply.framing = Framing::Drop;
  return reply;
}

Reply Reply::DroppedOnArrival() {
  Reply reply;
  reply.framing = Framing::DropOnArrival;
  return reply;
}

Reply Reply::Reset() {
  Reply reply;
  reply.framing = Framing::Reset;
  return reply;
}

// The bytes are written as they are, with no status line or headers added, and the connection then
// closes.
Reply Reply::RawBytes(std::string bytes) {
  Reply reply;
  reply.body = std::move(bytes);
  reply.framing = Framing::Raw;
  return reply;
}

// An ASCII case-insensitive comparison, used for header names and tokens; for example,
// "content-type" matches "Content-Type". Strings of different lengths never match.
static bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

static bool HasHeader(const HeaderPairs& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
}

// Returns the value of the first header with this name; HeaderCount tells how many there are in
// all.
std::optional<std::string> Received::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameName(n, name)) return v;
  return std::nullopt;
}

std::size_t Received::HeaderCount(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); }));
}

// ---- gates and routes ----------------------------------------------------------------------------

struct Gate::State {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
};

Gate::Gate() : state_(std::make_shared<State>()) {}

// The flag is set under the gate's lock, so a waiter in TestService::State::WaitFor that tests
// `open` under the same lock cannot miss this notification.
void Gate::Open() const {
  {
    std::lock_guard guard(state_->lock);
    state_->open = true;
  }
  state_->opened.notify_all();
}

bool Gate::is_open() const {
  std::lock_guard guard(state_->lock);
  return state_->open;
}

struct Route::State {
  std::mutex lock;  // one call at a time, and none during Sync
  std::vector<Reply> replies;  // a scripted route
  Handler handler;             // a handled route
  std::size_t calls = 0;

  // A non-empty reply list takes precedence, so the handler is consulted only when no replies were
  // scripted. A route that has neither is treated by FindRoute as absent, and the fallback answers
  // instead.
  bool scripted() const { return !replies.empty(); }
  bool answers() const { return scripted() || handler != nullptr; }
  Reply Call(const Received& request) {
    std::lock_guard guard(lock);
    ++calls;
    // The last reply repeats once the script runs out. With 3 replies, calls 1, 2 and 3 get
    // indices 0, 1 and 2, and call 5 gets min(5,3)-1 = index 2 again.
    if (scripted()) return replies[std::min(calls, replies.size()) - 1];
    // The handler runs under the route's lock and receives the 1-based count of calls, so
    // concurrent requests to one handled route are served one at a time.
    return handler(request, calls);
  }
};

std::size_t Route::calls() const {
  std::lock_guard guard(state_->lock);
  return state_->calls;
}

// Runs `work` under the route's lock, so no Call can start or be in progress meanwhile.
void Route::Sync(const std::function<void()>& work) const {
  std::lock_guard guard(state_->lock);
  work();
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

// Each OpenSSL step is checked this way, and a failure throws rather than yielding a half-built
// certificate.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// Memory BIO data is not NUL-terminated, so the length returned by BIO_get_mem_data bounds the
// copy.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

// Builds a self-signed P-256 certificate, with the issuer set to the subject name and the
// certificate signed by its own key with SHA-256. It returns both the certificate and the
// unencrypted private key as PEM text.
TestCertificate TestCertificate::Make(const Options& options) {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  CertPtr cert(X509_new());
  Check(cert != nullptr, "certificate");
  // The version field is zero-based, so 2 means an X.509 v3 certificate, which the
  // subject-alternative-name extension requires.
  X509_set_version(cert.get(), 2);
  // The serial number falls between 1 and 100000.
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::rand() % 100000 + 1));
  const long day = 24 * 3600;
  // An expired certificate is valid from 10 days ago until 1 day ago; any other certificate is
  // valid from 1 day ago until 30 days ahead.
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

using Clock = std::chrono::steady_clock;

// Shared by the acceptor, every worker and the public methods; `lock` guards every field declared
// after it except the atomic.
struct TestService::State {
  int listener = -1;
  int wake[2] = {-1, -1};  // a byte here stops the acceptor
  int port = 0;
  SSL_CTX* tls = nullptr;
  std::thread acceptor;

  mutable std::mutex lock;
  mutable std::condition_variable changed;  // a request, a reply begun, a connection closed, or the stop
  bool stopping = false;
  // This copy of `stopping` is read inside a gate's wait, which holds the gate's lock rather than
  // `lock`.
  std::atomic<bool> stopped{false};  // `stopping`, for waits under a gate's lock
  std::vector<Received> received;
  std::map<std::string, std::shared_ptr<Route::State>> routes;  // "METHOD path"
  std::function<Reply(const Received&)> fallback;
  std::set<int> sockets;                               // open connections
  std::size_t accepted = 0;                            // connections ever accepted
  std::size_t closed = 0;                              // connections ever closed
  std::size_t begun = 0;                               // replies whose header block went out
  // This is a multiset because several replies can wait on the same gate at once; each waiter
  // inserts and later erases one entry.
  std::multiset<std::shared_ptr<Gate::State>> held;    // gates that replies wait on
  std::list<std::thread> workers;                      // one per connection
  // Each worker appends its own id as its last step, and the acceptor joins those threads when it
  // accepts the next connection.
  std::vector<std::thread::id> finished;               // workers that can be joined

  ~State() {
    if (tls != nullptr) SSL_CTX_free(tls);
    for (int fd : {listener, wake[0], wake[1]})
      if (fd >= 0) ::close(fd);
  }

  void Record(const Received& request) {
    {
      std::lock_guard guard(lock);
      received.push_back(request);
    }
    changed.notify_all();
  }

  void Begun() {
    {
      std::lock_guard guard(lock);
      ++begun;
    }
    changed.notify_all();
  }

  // The query string is ignored when matching, so "GET /a?x=1" looks up the key "GET /a".
  std::shared_ptr<Route::State> FindRoute(const Received& request) const {
    const std::string path = request.target.substr(0, request.target.find('?'));
    std::lock_guard guard(lock);
    auto it = routes.find(request.method + " " + path);
    return it != routes.end() && it->second->answers() ? it->second : nullptr;
  }

  // Both waits return false when the service stops first.
  bool SleepUntil(Clock::time_point deadline) {
    // wait_until returns the predicate's value, so the result is true when the deadline passed
    // with no stop, and false as soon as the service stops.
    std::unique_lock guard(lock);
    return !changed.wait_until(guard, deadline, [&] { return stopping; });
  }

  // The gate is registered in `held` first, so that Stop can find it and wake this waiter. If the
  // service is already stopping, the wait is skipped.
  bool WaitFor(const std::shared_ptr<Gate::State>& gate) {
    {
      std::lock_guard guard(lock);
      if (stopping) return false;
      held.insert(gate);
    }
    {
      std::unique_lock guard(gate->lock);
      gate->opened.wait(guard, [&] { return gate->open || stopped.load(); });
    }
    std::lock_guard guard(lock);
    // Erasing by iterator removes only this waiter's entry, leaving the entries of other replies
    // held on the same gate.
    held.erase(held.find(gate));
    return !stopping;
  }

  // The order matters. Shutting down the sockets unblocks workers stuck in reads and writes, and
  // `changed` wakes SleepUntil. Each held gate is then woken under its own lock. The pipe byte
  // ends the acceptor's poll, and joining the acceptor before the workers guarantees no new worker
  // is added while `workers` is walked without the lock.
  void Stop() {
    std::vector<std::shared_ptr<Gate::State>> gates;
    {
      std::lock_guard guard(lock);
      stopping = true;
      stopped = true;
      for (int fd : sockets) ::shutdown(fd, SHUT_RDWR);
      gates.assign(held.begin(), held.end());
    }
    changed.notify_all();
    for (const auto& gate : gates) {
      std::lock_guard guard(gate->lock);  // a waiter between its test and its sleep is not missed
      gate->opened.notify_all();
    }
    const char byte = 0;
    if (::write(wake[1], &byte, 1) < 0) {
      // the acceptor polls the pipe; a full pipe means it is already woken
    }
    if (acceptor.joinable()) acceptor.join();
    for (auto& worker : workers) worker.join();
    workers.clear();
  }
};

namespace {

// One accepted connection, plain or TLS, with a read buffer.
class Connection {
 public:
  // A TLS context makes the connection TLS; otherwise reads and writes go straight to the socket.
  Connection(int fd, SSL_CTX* tls) : fd_(fd) {
    if (tls != nullptr) {
      ssl_ = SSL_new(tls);
      if (ssl_ != nullptr) SSL_set_fd(ssl_, fd);
    }
  }
  ~Connection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    ERR_clear_error();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Handshake() {
    if (ssl_ == nullptr) return true;
    return SSL_accept(ssl_) == 1;
  }

  // The header block, up to and including its empty line.
  bool ReadHead(std::string& head) {
    // The head is taken up to a CRLF CRLF or, failing that, an LF LF, and includes the terminator.
    // More than 1 MiB of unconsumed data with no end found fails the read.
    for (;;) {
      std::size_t end = buffer_.find("\r\n\r\n", at_);
      std::size_t size = 4;
      if (end == std::string::npos) {
        end = buffer_.find("\n\n", at_);
        size = 2;
      }
      if (end != std::string::npos) {
        head = buffer_.substr(at_, end + size - at_);
        at_ = end + size;
        return true;
      }
      if (buffer_.size() - at_ > (1u << 20) || !Fill()) return false;
    }
  }

  bool ReadLine(std::string& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos) {
        line = buffer_.substr(at_, end - at_);
        // A trailing CR is dropped, so both CRLF and bare LF line endings give the same line; more
        // than 64 KiB without a newline fails the read.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at_ = end + 1;
        return true;
      }
      if (buffer_.size() - at_ > (1u << 16) || !Fill()) return false;
    }
  }

  bool ReadExact(std::size_t size, std::string& out) {
    while (buffer_.size() - at_ < size)
      if (!Fill()) return false;
    // The bytes are appended, not assigned, so successive chunks accumulate in the request body.
    out.append(buffer_, at_, size);
    at_ += size;
    return true;
  }

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      // SSL_write takes an int length, so each call is capped at 1 GiB. MSG_NOSIGNAL keeps a
      // closed peer from raising SIGPIPE. The loop continues until partial writes have sent
      // everything.
      const ssize_t n = ssl_ != nullptr ? SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30)))
                                        : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Ends a close-delimited body the way TLS clients expect it to end.
  void CloseNotify() {
    if (ssl_ != nullptr) SSL_shutdown(ssl_);
  }

  // Makes the close that follows a reset.
  void ResetOnClose() {
    // Linger enabled with a zero timeout makes the later close() send a TCP reset instead of an
    // orderly FIN.
    const linger abort{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
  }

 private:
  bool Fill() {
    // Once everything buffered has been consumed, the buffer is emptied, so a long keep-alive
    // connection does not keep growing it.
    if (at_ > 0 && at_ == buffer_.size()) {
      buffer_.clear();
      at_ = 0;
    }
    char chunk[64 * 1024];
    const ssize_t n = ssl_ != nullptr ? SSL_read(ssl_, chunk, sizeof(chunk)) : ::recv(fd_, chunk, sizeof(chunk), 0);
    // Zero means the peer closed and a negative value means an error; both end reading on this
    // connection.
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  SSL* ssl_ = nullptr;
  std::string buffer_;
  std::size_t at_ = 0;
};

// Trailing CR is stripped along with spaces and tabs, so a CRLF line split at its LF comes out
// clean.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool Contains(std::string_view text, std::string_view word) {
  // A case-insensitive substring search; for example, a Connection value of "Keep-Alive, Close"
  // contains "close".
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (SameName(text.substr(i, word.size()), word)) return true;
  return false;
}

bool ParseHead(const std::string& head, Received& request) {
  // The request line is split at its first two spaces, so "GET /x HTTP/1.1" gives method GET,
  // target /x and version HTTP/1.1; a line with fewer than two spaces rejects the request. A line
  // starting with a space or tab continues the previous header, joined with one space. Header
  // lines with no colon are ignored, and an empty head returns false.
  std::size_t start = 0;
  bool first = true;
  while (start < head.size()) {
    std::size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    const std::string_view line = Trim(std::string_view(head).substr(start, end - start));
    const bool folded = start < head.size() && (head[start] == ' ' || head[start] == '\t');
    start = end + 1;
    if (first) {
      const std::size_t a = line.find(' ');
      const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
      if (b == std::string_view::npos) return false;
      request.method = std::string(line.substr(0, a));
      request.target = std::string(line.substr(a + 1, b - a - 1));
      request.version = std::string(line.substr(b + 1));
      first = false;
    } else if (line.empty()) {
      continue;
    } else if (folded && !request.headers.empty()) {
      request.headers.back().second += " " + std::string(line);
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
    }
  }
  return !first;
}

bool ReadBody(Connection& connection, Received& request) {
  const auto encoding = request.Header("Transfer-Encoding");
  // Chunked framing is checked before Content-Length, so when both headers are present the
  // Content-Length is ignored.
  if (encoding && Contains(*encoding, "chunked")) {
    for (;;) {
      std::string line;
      if (!connection.ReadLine(line)) return false;
      char* end = nullptr;
      // The chunk size is hexadecimal, and parsing stops at any extension; for example, "1a;x=y"
      // gives 26. A line with no hex digits rejects the request.
      const unsigned long long size = std::strtoull(line.c_str(), &end, 16);
      if (end == line.c_str()) return false;
      if (size == 0) {
        // After the zero-size chunk, trailer lines are read and discarded up to the empty line.
        do {
          if (!connection.ReadLine(line)) return false;
        } while (!line.empty());  // trailers
        return true;
      }
      // Each chunk's data must be followed by an empty line, or the request is rejected.
      if (!connection.ReadExact(static_cast<std::size_t>(size), request.body) || !connection.ReadLine(line) ||
          !line.empty())
        return false;
    }
  }
  // With no Content-Length and no chunked encoding, the body stays empty.
  if (const auto length = request.Header("Content-Length"))
    return connection.ReadExact(static_cast<std::size_t>(std::strtoull(length->c_str(), nullptr, 10)), request.body);
  return true;
}

const char* Reason(int status) {
  static const std::map<int, const char*> reasons = {
      {100, "Continue"},          {200, "OK"},
      {201, "Created"},           {202, "Accepted"},
      {204, "No Content"},        {206, "Partial Content"},
      {301, "Moved Permanently"}, {302, "Found"},
      {303, "See Other"},         {304, "Not Modified"},
      {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"},       {401, "Unauthorized"},
      {403, "Forbidden"},         {404, "Not Found"},
      {405, "Method Not Allowed"}, {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},   {409, "Conflict"},
      {410, "Gone"},              {413, "Payload Too Large"},
      {415, "Unsupported Media Type"}, {422, "Unprocessable Entity"},
      {429, "Too Many Requests"}, {500, "Internal Server Error"},
      {501, "Not Implemented"},   {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"},
  };
  const auto it = reasons.find(status);
  return it != reasons.end() ? it->second : "Unknown";
}

std::string ChunkEncode(const std::string& body, std::size_t chunk_size) {
  // With body "abcde" and chunk size 2, the result is "2\r\nab\r\n2\r\ncd\r\n1\r\ne\r\n0\r\n\r\n".
  // Size 0 gives one chunk, and the max with 1 keeps the step above zero for an empty body, which
  // yields only "0\r\n\r\n".
  const std::size_t size = chunk_size == 0 ? std::max<std::size_t>(body.size(), 1) : chunk_size;
  std::string out;
  char line[32];
  for (std::size_t at = 0; at < body.size(); at += size) {
    const std::size_t n = std::min(size, body.size() - at);
    std::snprintf(line, sizeof(line), "%zx\r\n", n);
    out += line;
    out.append(body, at, n);
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Writes what follows the header block as the reply paces and cuts it.
bool WritePaced(TestService::State& state, Connection& connection, std::string_view bytes, const Reply& reply) {
  // The cut applies to the payload and tail together, counted after the header block. With a piece
  // size of 4 and 10 bytes, three writes of 4, 4 and 2 bytes go out, each preceded by the
  // interval's sleep, including the first.
  if (reply.cut_after) bytes = bytes.substr(0, std::min(*reply.cut_after, bytes.size()));
  if (reply.piece_size == 0) return connection.Write(bytes);
  for (std::size_t at = 0; at < bytes.size(); at += reply.piece_size) {
    if (reply.piece_interval.count() > 0 && !state.SleepUntil(Clock::now() + reply.piece_interval)) return false;
    if (!connection.Write(bytes.substr(at, reply.piece_size))) return false;
  }
  return true;
}

// Sends the reply; false when the connection is to close.
bool Answer(TestService::State& state, Connection& connection, const Received& request, const Reply& reply) {
  // The delay and the gate apply before the framing is looked at, so dropped, reset and raw
  // replies are held back too. A stop during either wait closes the connection unanswered.
  if (reply.delay.count() > 0 && !state.SleepUntil(Clock::now() + reply.delay)) return false;
  if (reply.gate && !state.WaitFor(reply.gate->state())) return false;
  switch (reply.framing) {
    case Reply::Framing::Drop:
    case Reply::Framing::DropOnArrival:
      return false;
    case Reply::Framing::Reset:
      connection.ResetOnClose();
      return false;
    case Reply::Framing::Raw:
      // The result of a raw write does not matter, because the connection closes either way.
      WritePaced(state, connection, reply.body, reply);
      return false;
    default:
      break;
  }

  // Replies with 1xx, 204 or 304 status carry no body and get no automatic Content-Length.
  const bool bodiless = reply.status < 200 || reply.status == 204 || reply.status == 304;
  // The connection closes after this reply for close framing, a cut body, any request version
  // other than HTTP/1.1, or a client that asked for "Connection: close".
  const bool close = reply.framing == Reply::Framing::Close || reply.cut_after.has_value() ||
                     request.version != "HTTP/1.1" || Contains(request.Header("Connection").value_or(""), "close");
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  if (!reply.body.empty() && !HasHeader(reply.headers, "Content-Type")) head += "Content-Type: text/plain\r\n";
  std::string payload, tail;
  switch (reply.framing) {
    case Reply::Framing::Length:
      if (!bodiless && !HasHeader(reply.headers, "Content-Length"))
        head += "Content-Length: " + std::to_string(reply.body.size() * reply.repeat) + "\r\n";
      payload = reply.body;
      break;
    case Reply::Framing::Chunked:
      head += "Transfer-Encoding: chunked\r\n";
      payload = ChunkEncode(reply.body, reply.chunk_size);
      // This strips the 5 bytes of the terminating "0\r\n\r\n", so each repeat carries data chunks
      // only and the terminator is sent once, as the tail.
      payload.resize(payload.size() - 5);  // the last chunk follows the repeats
      tail = "0\r\n\r\n";
      break;
    default:
      payload = reply.body;
      break;
  }
  if (close) head += "Connection: close\r\n";
  head += "\r\n";
  // A HEAD reply keeps its headers, including the Content-Length of the body it does not send.
  if (request.method == "HEAD" || bodiless) {
    payload.clear();
    tail.clear();
  }

  // Repeated replies count as begun once the header block is out, before any payload. A repeat of
  // 0 sends only the head and the tail.
  if (reply.repeat != 1) {
    if (!connection.Write(head)) return false;
    state.Begun();
    for (std::size_t i = 0; i < reply.repeat; ++i)
      if (!connection.Write(payload)) return false;
    if (!connection.Write(tail)) return false;
  } else if (reply.piece_size == 0 && !reply.cut_after) {
    // Sent in one write, so the reply is counted as begun only after the whole reply went out.
    if (!connection.Write(head + payload + tail)) return false;
    state.Begun();
  } else {
    if (!connection.Write(head)) return false;
    state.Begun();
    if (!WritePaced(state, connection, payload + tail, reply)) return false;
  }
  // The TLS close notify is sent only when the whole close-delimited body went out.
  if (reply.framing == Reply::Framing::Close && !reply.cut_after) connection.CloseNotify();
  return !close && !reply.close_after;
}

// Serves one request; false when the connection is to close.
bool ServeOne(TestService::State& state, Connection& connection) {
  // Returns false on a malformed or truncated request, which closes the connection without a
  // reply.
  std::string head;
  if (!connection.ReadHead(head)) return false;
  Received request;
  if (!ParseHead(head, request)) return false;

  // A script's reply does not depend on the request, so it is chosen on
  // arrival, where it may drop the connection before the body is read.
  const auto route = state.FindRoute(request);
  std::optional<Reply> reply;
  // A scripted route's call is counted here, before the body arrives, even when reading the body
  // later fails.
  if (route && route->scripted()) reply = route->Call(request);
  if (reply && reply->framing == Reply::Framing::DropOnArrival) {
    // The recorded request has its head only, since its body was never read.
    state.Record(request);
    return false;
  }
  // The interim 100 Continue is sent before reading the body, so that a client waiting for it
  // sends the body.
  if (Contains(request.Header("Expect").value_or(""), "100-continue") &&
      !connection.Write("HTTP/1.1 100 Continue\r\n\r\n"))
    return false;
  if (!ReadBody(connection, request)) return false;
  state.Record(request);

  // A handled route is called only after the body is read and the request recorded, so the handler
  // sees the full request.
  if (!reply && route) reply = route->Call(request);
  if (!reply) {
    std::function<Reply(const Received&)> fallback;
    {
      std::lock_guard guard(state.lock);
      fallback = state.fallback;
    }
    const std::string path = request.target.substr(0, request.target.find('?'));
    // The fallback is copied under the lock but called outside it, so a slow fallback such as the
    // proxy's forwarding does not block other connections.
    reply = fallback ? fallback(request) : Reply::With(404, "no script for " + request.method + " " + path);
  }
  return Answer(state, connection, request, *reply);
}

void Serve(TestService::State& state, int fd) {
  {
    // The connection is scoped so that its SSL object is freed before the descriptor is closed.
    Connection connection(fd, state.tls);
    if (connection.Handshake())
      while (ServeOne(state, connection)) {
      }
  }
  {
    std::lock_guard guard(state.lock);
    state.sockets.erase(fd);  // before the number can be reused
  }
  ::close(fd);
  {
    std::lock_guard guard(state.lock);
    ++state.closed;
    // This is the worker's last use of the state besides the notification that follows, and it
    // lets the acceptor join this thread.
    state.finished.push_back(std::this_thread::get_id());
  }
  state.changed.notify_all();
}

void Accept(TestService::State& state) {
  for (;;) {
    pollfd fds[2] = {{state.listener, POLLIN, 0}, {state.wake[0], POLLIN, 0}};
    // An interrupted poll is retried; any other poll error ends the acceptor.
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    // Any event on the wake pipe ends the acceptor, even when a connection is also waiting.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept(state.listener, nullptr, nullptr);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));  // paced pieces go out as written

    std::list<std::thread> done;
    {
      std::lock_guard guard(state.lock);
      // A connection accepted while stopping is closed at once, so Stop never has a worker it did
      // not shut down.
      if (state.stopping) {
        ::close(fd);
        return;
      }
      // Finished workers are moved out under the lock and joined after it is released.
      for (const auto id : state.finished) {
        auto it = std::find_if(state.workers.begin(), state.workers.end(), [&](auto& t) { return t.get_id() == id; });
        if (it != state.workers.end()) done.splice(done.end(), state.workers, it);
      }
      state.finished.clear();
      state.sockets.insert(fd);
      ++state.accepted;
      // The worker captures the state by reference and the descriptor by value; the state outlives
      // it because Stop joins every worker.
      state.workers.emplace_back([&state, fd] { Serve(state, fd); });
    }
    for (auto& worker : done) worker.join();
  }
}

void Start(TestService::State& state) {
  // SIGPIPE is ignored for the whole process, so writes to a peer that closed fail with an error
  // instead of killing the test.
  std::signal(SIGPIPE, SIG_IGN);
  state.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // The address keeps port 0, so the kernel picks a free port, and getsockname then reads it back.
  if (state.listener < 0 || ::bind(state.listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(state.listener, SOMAXCONN) != 0 ||
      ::getsockname(state.listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(state.wake, O_CLOEXEC) != 0)
    throw std::runtime_error("test service: cannot listen on 127.0.0.1");
  state.port = ntohs(address.sin_port);
  state.acceptor = std::thread([&state] { Accept(state); });
}

}  // namespace

TestService::TestService() : state_(std::make_shared<State>()) { Start(*state_); }

// Any problem with the certificate or key throws before Start, so no listener or thread exists
// yet.
TestService::TestService(const TestCertificate& certificate) : state_(std::make_shared<State>()) {
  BioPtr cert_bio(BIO_new_mem_buf(certificate.certificate_pem.data(), static_cast<int>(certificate.certificate_pem.size())));
  BioPtr key_bio(BIO_new_mem_buf(certificate.key_pem.data(), static_cast<int>(certificate.key_pem.size())));
  CertPtr cert(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
  KeyPtr key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  Check(cert && key, "cannot read the certificate or its key");
  state_->tls = SSL_CTX_new(TLS_server_method());
  Check(state_->tls != nullptr && SSL_CTX_use_certificate(state_->tls, cert.get()) == 1 &&
            SSL_CTX_use_PrivateKey(state_->tls, key.get()) == 1 && SSL_CTX_check_private_key(state_->tls) == 1,
        "the TLS listener refused the certificate");
  Start(*state_);
}

// The stop joins all threads before the state can be released.
TestService::~TestService() { state_->Stop(); }

int TestService::port() const { return state_->port; }

std::string TestService::url() const {
  return (state_->tls != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(state_->port);
}

Route TestService::Script(std::string method, std::string path, Reply reply) {
  return Script(std::move(method), std::move(path), std::vector<Reply>{std::move(reply)});
}

// Scripting the same method and path again replaces the earlier route. The Route returned shares
// the route state, so its counts reflect the calls made.
Route TestService::Script(std::string method, std::string path, std::vector<Reply> replies) {
  auto route = std::make_shared<Route::State>();
  route->replies = std::move(replies);
  std::lock_guard guard(state_->lock);
  state_->routes[method + " " + path] = route;
  return Route(route);
}

Route TestService::Handle(std::string method, std::string path, Handler handler) {
  auto route = std::make_shared<Route::State>();
  route->handler = std::move(handler);
  std::lock_guard guard(state_->lock);
  state_->routes[method + " " + path] = route;
  return Route(route);
}

void TestService::Fallback(std::function<Reply(const Received&)> handler) {
  std::lock_guard guard(state_->lock);
  state_->fallback = std::move(handler);
}

std::vector<Received> TestService::requests() const {
  std::lock_guard guard(state_->lock);
  return state_->received;
}

// The prefix is compared with the start of the raw target, query included; for example, "/v1"
// matches "/v1/x?a=1".
std::vector<Received> TestService::requests(std::string_view prefix) const {
  std::vector<Received> found;
  for (auto& request : requests())
    if (std::string_view(request.target).substr(0, prefix.size()) == prefix) found.push_back(std::move(request));
  return found;
}

std::size_t TestService::sent(std::string_view prefix) const { return requests(prefix).size(); }

std::size_t TestService::request_count() const {
  std::lock_guard guard(state_->lock);
  return state_->received.size();
}

std::size_t TestService::connections() const {
  std::lock_guard guard(state_->lock);
  return state_->accepted;
}

// Counts are cumulative over the service's life, and the result is false when the timeout passes
// first.
bool TestService::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(state_->lock);
  return state_->changed.wait_for(guard, timeout, [&] { return state_->received.size() >= count; });
}

bool TestService::WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(state_->lock);
  return state_->changed.wait_for(guard, timeout, [&] { return state_->begun >= count; });
}

bool TestService::WaitForClosed(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(state_->lock);
  return state_->changed.wait_for(guard, timeout, [&] { return state_->closed >= count; });
}

// The socket is bound but never listens, so a connection to the port is refused for as long as the
// object lives.
RefusedPort::RefusedPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // No SO_REUSEADDR: with it, another socket that also asked for it could bind here.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("refused port: cannot bind on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
}

RefusedPort::~RefusedPort() { ::close(fd_); }

std::string RefusedPort::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// ---- the proxy -----------------------------------------------------------------------------------

namespace {

std::string Base64(const std::string& text) {
  // EVP_EncodeBlock writes 4 characters for each 3 input bytes, plus a NUL that the resize drops;
  // for example, "user:pw" (7 bytes) gives 12 characters.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Sends the request to its loopback origin with "Connection: close" and
// relays whatever comes back until the origin closes.
Reply Forward(const Received& request, const std::atomic<bool>& stopping) {
  const std::string prefix = "http://127.0.0.1:";
  if (request.target.rfind(prefix, 0) != 0) return Reply::With(502, "the test proxy only reaches 127.0.0.1");
  const std::size_t slash = request.target.find('/', prefix.size());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(request.target.substr(prefix.size(), slash - prefix.size()).c_str())));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Reply::With(502, "the origin did not answer");
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return Reply::With(502, "the origin did not answer");
  }
  std::string out = request.method + " " + (slash == std::string::npos ? "/" : request.target.substr(slash)) + " HTTP/1.1\r\n";
  for (const auto& [name, value] : request.headers) {
    // Proxy and hop-by-hop headers are not passed on. The length is set again from the body
    // already read, so a chunked request reaches the origin with a plain Content-Length.
    if (SameName(name, "Proxy-Authorization") || SameName(name, "Proxy-Connection") ||
        SameName(name, "Content-Length") || SameName(name, "Transfer-Encoding") || SameName(name, "Connection") ||
        SameName(name, "Keep-Alive"))
      continue;
    out += name + ": " + value + "\r\n";
  }
  if (!request.body.empty() || request.Header("Content-Length"))
    out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n" + request.body;
  std::string in;
  bool sent = true;
  for (std::size_t at = 0; sent && at < out.size();) {
    const ssize_t n = ::send(fd, out.data() + at, out.size() - at, MSG_NOSIGNAL);
    sent = n > 0;
    at += sent ? static_cast<std::size_t>(n) : 0;
  }
  // A 50 ms poll lets the loop notice the proxy stopping while the origin stays silent. Reading
  // ends when the origin closes.
  while (sent && !stopping) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char chunk[16 * 1024];
    const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0) break;
    in.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The origin's bytes are relayed raw, so the client sees them exactly as the origin sent them,
  // and the proxy connection closes afterwards.
  return in.empty() ? Reply::With(502, "the origin did not answer") : Reply::RawBytes(std::move(in));
}

}  // namespace

TestProxy::TestProxy(std::string user, std::string password, std::vector<std::string> challenges)
    : stopping_(std::make_shared<std::atomic<bool>>(false)) {
  // Any request without exactly this Proxy-Authorization value gets a 407, with each challenge
  // passed to reply.Header as a Proxy-Authenticate value.
  const std::string expected = "Basic " + Base64(user + ":" + password);
  service_.Fallback([expected, challenges, stopping = stopping_](const Received& request) {
    if (request.Header("Proxy-Authorization") != expected) {
      Reply reply = Reply::With(407, "proxy authentication required");
      for (const auto& challenge : challenges) reply.Header("Proxy-Authenticate", challenge);
      return reply;
    }
    return Forward(request, *stopping);
  });
}

// The flag is set in the destructor body, before the service member is destroyed, so a Forward
// still reading ends within one 50 ms poll and the service can then join its worker.
TestProxy::~TestProxy() { *stopping_ = true; }

int TestProxy::port() const { return service_.port(); }

std::string TestProxy::address() const { return "127.0.0.1:" + std::to_string(service_.port()); }

std::vector<Received> TestProxy::requests() const { return service_.requests(); }

}  // namespace test_support
