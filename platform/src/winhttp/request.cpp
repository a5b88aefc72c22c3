// One request on the wire: libcurl's multi interface driven from the calling
// thread, so that each WinHTTP call runs the transfer just as far as it must.
// Request bodies go from the caller's buffer straight into libcurl's; response
// bodies wait in one buffer until the caller reads them, and libcurl is paused
// while that buffer is full. A transfer's multi handle keeps the connections
// it used alive, and the session's pool hands the transfer to its next request.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "handles.h"
#include "platform/win_error.h"
#include "text.h"
#include "tls.h"

namespace zplatform::winhttp {
namespace {

// Response bytes held before libcurl is paused: enough for a few of its
// reads, small enough that this buffer and the caller's read buffer stay
// in cache instead of growing to fresh memory for every response.
constexpr std::size_t kMaxBuffered = 64 << 10;
// A sized body's bytes are gathered from the caller's writes up to this much
// (libcurl's upload buffer) before libcurl runs: callers write in small
// pieces, and each run of libcurl costs a turn of its state machine and a
// send of its own.
constexpr std::size_t kGatheredBody = 64 << 10;
// A sized body that the caller hands over whole with the request and that is
// smaller than this goes out in the same write as the head (libcurl's limit
// for putting a body in the request's own buffer): one send, and the server
// finds the whole request at once.
constexpr std::size_t kBodyWithHead = 64 << 10;
constexpr int kMaxRedirects = 10;

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Strips the framing of a chunked body that the caller writes itself, so that
// libcurl frames each payload piece again as one chunk.
class Deframer {
 public:
  enum class State { Size, Extension, SizeLf, Data, DataCr, DataLf, TrailerLine, TrailerLf, LastLf, Done, Bad };

  // Consumes framing bytes from [data, data+size) up to the next payload byte.
  // Returns the number of framing bytes consumed; payload() then tells how many
  // payload bytes follow.
  std::size_t SkipFraming(const char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i < size && state_ != State::Data && state_ != State::Done && state_ != State::Bad; ++i) Step(data[i]);
    return i;
  }
  std::uint64_t payload() const { return state_ == State::Data ? remaining_ : 0; }
  void Consumed(std::size_t n) {
    remaining_ -= n;
    if (remaining_ == 0) state_ = State::DataCr;
  }
  bool done() const { return state_ == State::Done; }
  bool bad() const { return state_ == State::Bad; }
  void Finish() {
    if (state_ != State::Bad) state_ = State::Done;
  }
  void Reset() {
    state_ = State::Size;
    remaining_ = 0;
    digits_ = 0;
  }

 private:
  void Step(char c) {
    switch (state_) {
      case State::Size: {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit >= 0 && digits_ < 15) {
          remaining_ = remaining_ * 16 + static_cast<unsigned>(digit);
          ++digits_;
        } else if (digits_ > 0 && (c == ';' || c == ' ' || c == '\t')) {
          state_ = State::Extension;
        } else if (digits_ > 0 && c == '\r') {
          state_ = State::SizeLf;
        } else {
          state_ = State::Bad;
        }
        break;
      }
      case State::Extension:
        if (c == '\r') state_ = State::SizeLf;
        break;
      case State::SizeLf:
        state_ = c != '\n' ? State::Bad : remaining_ == 0 ? State::TrailerLine : State::Data;
        digits_ = 0;
        break;
      case State::DataCr:
        state_ = c == '\r' ? State::DataLf : State::Bad;
        break;
      case State::DataLf:
        state_ = c == '\n' ? State::Size : State::Bad;
        break;
      case State::TrailerLine:  // at the start of a trailer line
        state_ = c == '\r' ? State::LastLf : State::TrailerLf;
        break;
      case State::TrailerLf:
        if (c == '\n') state_ = State::TrailerLine;
        break;
      case State::LastLf:
        state_ = c == '\n' ? State::Done : State::Bad;
        break;
      default:
        break;
    }
  }

  State state_ = State::Size;
  std::uint64_t remaining_ = 0;
  int digits_ = 0;
};

}  // namespace

struct Transfer {
  Transfer() {
    EnsureCurl();
    multi = curl_multi_init();
    easy = curl_easy_init();
  }
  ~Transfer() {
    Detach();
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    curl_slist_free_all(slist);
  }

  void Detach() {
    if (attached) curl_multi_remove_handle(multi, easy);
    attached = false;
  }

  void ResetState() {
    done = false;
    awaiting_reply = false;
    result = CURLE_OK;
    error = 0;
    error_text[0] = '\0';
    started = prereq = upload = chunked = body_with_head = send_paused = recv_paused = false;
    upload_size = supplied = accepted = 0;
    gathered.clear();
    pending = nullptr;
    pending_size = 0;
    deframer.Reset();
    ResetResponse();
    tls.failure_flags = 0;
  }
  void ResetResponse() {
    headers_complete = response_ready = body_started = false;
    status = 0;
    status_line.clear();
    header_lines.clear();
    body.clear();
    body_offset = 0;
  }
  std::size_t buffered() const { return body.size() - body_offset; }

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* slist = nullptr;
  bool attached = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  DWORD error = 0;  // our own verdict (a time-out), taking precedence over `result`
  char error_text[CURL_ERROR_SIZE] = {};

  DWORD security_flags = 0;  // the exemptions every connection of this transfer was checked under
  std::string origin;        // where its last request went

  bool started = false;  // WinHttpSendRequest succeeded and the exchange is open
  bool prereq = false;   // connected, the request is going out
  bool awaiting_reply = false;  // the request went out on a connection that has not answered yet
  bool idempotent = false;      // the method may be sent again, as long as no body went out
  bool upload = false;
  bool chunked = false;
  bool body_with_head = false;  // the whole body went to libcurl with the request (kBodyWithHead)
  std::uint64_t upload_size = 0;
  std::uint64_t supplied = 0;  // body bytes libcurl took
  std::uint64_t accepted = 0;  // body bytes the caller handed over (sized bodies)
  std::vector<char> gathered;  // accepted bytes of a sized body not yet given to libcurl
  const char* pending = nullptr;  // the caller's body bytes not yet taken by libcurl
  std::size_t pending_size = 0;
  bool send_paused = false;
  bool recv_paused = false;
  Deframer deframer;
  DWORD_PTR context = 0;

  bool headers_complete = false;
  bool response_ready = false;
  bool body_started = false;
  int status = 0;
  std::string status_line;
  std::string header_lines;  // the response's header lines, each ending in CRLF
  std::string body;
  std::size_t body_offset = 0;

  std::uint64_t activity = 0;  // grows with every callback; a still value means an idle connection
  TlsCheck tls;
};

Request::Request() : Handle(Kind::Request) {}
Request::~Request() {
  if (transfer && connect) connect->session->transfers.Give(std::move(transfer));
}

TransferPool::TransferPool() = default;
TransferPool::~TransferPool() = default;

std::unique_ptr<Transfer> TransferPool::Take(DWORD security_flags, const std::string& origin) {
  {
    std::lock_guard guard(lock_);
    std::size_t found = idle_.size();
    for (std::size_t i = idle_.size(); i-- > 0;) {
      if (idle_[i]->security_flags != security_flags) continue;
      if (found == idle_.size()) found = i;
      if (idle_[i]->origin == origin) {
        found = i;
        break;
      }
    }
    if (found != idle_.size()) {
      auto taken = std::move(idle_[found]);
      idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(found));
      return taken;
    }
  }
  auto fresh = std::make_unique<Transfer>();
  fresh->security_flags = security_flags;
  return fresh;
}

void TransferPool::Give(std::unique_ptr<Transfer> transfer) {
  if (transfer->multi == nullptr || transfer->easy == nullptr) return;
  // A response not read to its end closes its connection here; the transfer
  // then has none to offer its origin.
  if (!transfer->done) transfer->origin.clear();
  transfer->Detach();
  transfer->pending = nullptr;
  transfer->pending_size = 0;
  std::lock_guard guard(lock_);
  idle_.push_back(std::move(transfer));
}

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

DWORD MapCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return ERROR_SUCCESS;
    case CURLE_URL_MALFORMAT:
      return ERROR_WINHTTP_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_WINHTTP_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return ERROR_WINHTTP_SECURE_FAILURE;
    // Every address handed to libcurl is http or https (the scheme was checked
    // when the request was opened), so an unsupported protocol is a reply
    // that does not begin with a status line: libcurl takes it for HTTP/0.9.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
      return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_PROXY:
      return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_WINHTTP_OPERATION_CANCELLED;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_WINHTTP_REDIRECT_FAILED;
    case CURLE_LOGIN_DENIED:
      return ERROR_WINHTTP_LOGIN_FAILURE;
    default:
      return ERROR_WINHTTP_INTERNAL_ERROR;
  }
}

// libcurl refuses a response header line longer than its header buffer
// holds as an allocation failure, with no error text (later versions say
// CURLE_TOO_LARGE, or name a header block too large in the error text). An
// allocation failure while the response head comes in is taken for that
// refusal: on this path nothing else of libcurl's fails that way in practice.
bool HeaderOverflow(const Transfer& t) {
  if (std::string_view(t.error_text).rfind("Too large response headers", 0) == 0) return true;
#if LIBCURL_VERSION_NUM >= 0x080600
  if (t.result == CURLE_TOO_LARGE) return true;
#endif
  return t.result == CURLE_OUT_OF_MEMORY && t.prereq && !t.headers_complete;
}

// libcurl sends a request again on a new connection when the kept-alive one
// broke before any reply. One that is not safe to send again stops there (the
// prerequest callback refuses it, or libcurl cannot rewind its body) and fails
// as it would have on a connection of its own: a reset as a connection error,
// an empty reply as an invalid response.
DWORD KeptConnectionBroke(const Transfer& t) {
  return std::string_view(t.error_text).rfind("Recv failure", 0) == 0 ? ERROR_WINHTTP_CONNECTION_ERROR
                                                                       : ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
}

DWORD TransferError(const Transfer& t) {
  if (t.error != 0) return t.error;
  if (t.result == CURLE_SEND_FAIL_REWIND && t.awaiting_reply) return KeptConnectionBroke(t);
  return HeaderOverflow(t) ? ERROR_WINHTTP_HEADER_SIZE_OVERFLOW : MapCurl(t.result);
}

long CurlScheme(DWORD scheme) {
  switch (scheme) {
    case WINHTTP_AUTH_SCHEME_BASIC:
      return CURLAUTH_BASIC;
    case WINHTTP_AUTH_SCHEME_NTLM:
      return CURLAUTH_NTLM;
    case WINHTTP_AUTH_SCHEME_DIGEST:
      return CURLAUTH_DIGEST;
    case WINHTTP_AUTH_SCHEME_NEGOTIATE:
      return CURLAUTH_NEGOTIATE;
    default:
      return CURLAUTH_NONE;
  }
}

const std::string* FindHeader(const HeaderList& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (EqualsNoCase(n, name)) return &v;
  return nullptr;
}

HeaderList ParseResponseHeaders(const std::string& lines) {
  HeaderList headers;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string_view line(lines.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return headers;
}

// ---- libcurl callbacks -----------------------------------------------------------------------

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  ++t.activity;
  std::string_view line(data, n);
  if (line.substr(0, 5) == "HTTP/") {
    t.awaiting_reply = false;
    t.ResetResponse();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t.status_line = std::string(line);
    const auto sp = line.find(' ');
    t.status = 0;
    for (std::size_t i = sp == std::string_view::npos ? line.size() : sp + 1; i < line.size() && line[i] >= '0' &&
                                                                              line[i] <= '9';
         ++i)
      t.status = t.status * 10 + (line[i] - '0');
  } else if (line == "\r\n" || line == "\n") {
    if (t.status >= 100 && t.status < 200) {
      t.ResetResponse();  // an interim response
    } else if (!t.status_line.empty()) {
      t.headers_complete = true;
    }
  } else if (!t.headers_complete && !t.status_line.empty()) {
    t.header_lines.append(line);
    if (t.header_lines.back() != '\n') t.header_lines += "\r\n";
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  ++t.activity;
  if (t.buffered() >= kMaxBuffered) {
    t.recv_paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  t.body_started = true;
  if (t.body_offset == t.body.size()) {
    t.body.clear();
    t.body_offset = 0;
  }
  t.body.append(data, n);
  return n;
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t room = size * count;
  ++t.activity;
  if (!t.chunked) {
    if (t.pending_size == 0) {
      t.send_paused = true;
      return CURL_READFUNC_PAUSE;
    }
    const std::size_t n = std::min(room, t.pending_size);
    std::memcpy(buffer, t.pending, n);
    t.pending += n;
    t.pending_size -= n;
    t.supplied += n;
    return n;
  }
  for (;;) {
    if (t.deframer.payload() > 0 && t.pending_size > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({room, t.pending_size, t.deframer.payload()}));
      std::memcpy(buffer, t.pending, n);
      t.pending += n;
      t.pending_size -= n;
      t.supplied += n;
      t.deframer.Consumed(n);
      return n;
    }
    if (t.deframer.done()) return 0;  // libcurl writes the last chunk itself
    if (t.deframer.bad()) return CURL_READFUNC_ABORT;
    if (t.pending_size == 0) {
      t.send_paused = true;
      return CURL_READFUNC_PAUSE;
    }
    const std::size_t skipped = t.deframer.SkipFraming(t.pending, t.pending_size);
    t.pending += skipped;
    t.pending_size -= skipped;
  }
}

int OnPrereq(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  ++t.activity;
  if (t.awaiting_reply && !(t.idempotent && t.supplied == 0)) {
    t.error = KeptConnectionBroke(t);  // the server may have acted on it
    return CURL_PREREQFUNC_ABORT;
  }
  t.awaiting_reply = true;
  t.prereq = true;
  // The body goes out with the head from here on: sent, as far as sending
  // it again is concerned.
  if (t.body_with_head) t.supplied = t.upload_size;
  t.ResetResponse();  // what came before was a proxy's answer to CONNECT
  return CURL_PREREQFUNC_OK;
}

CURLcode OnSslContext(CURL*, void* ssl_ctx, void* user) {
  InstallCertificateCheck(ssl_ctx, static_cast<TlsCheck*>(user));
  return CURLE_OK;
}

// ---- driving the transfer ------------------------------------------------------------------

// Runs libcurl until `ready` holds or the transfer ends. `idle_limit` gives the
// milliseconds of silence allowed at the moment (0: no limit); when they pass,
// the transfer ends with ERROR_WINHTTP_TIMEOUT.
void Drive(Transfer& t, const std::function<bool()>& ready, const std::function<int()>& idle_limit) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  std::uint64_t seen = t.activity;
  while (!t.done) {
    int running = 0;
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) {
      t.done = true;
      t.result = CURLE_OUT_OF_MEMORY;
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(t.multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == t.easy) {
        t.done = true;
        t.result = message->data.result;
      }
    }
    if (t.done || ready()) break;
    const auto now = Clock::now();
    if (t.activity != seen) {
      seen = t.activity;
      last = now;
    }
    const int limit = idle_limit();
    int wait = 200;
    if (limit > 0) {
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
      if (idle >= limit) {
        t.done = true;
        t.error = ERROR_WINHTTP_TIMEOUT;
        t.Detach();
        break;
      }
      wait = static_cast<int>(std::min<long long>(wait, limit - idle));
    }
    curl_multi_poll(t.multi, nullptr, 0, wait, nullptr);
  }
}

bool SecureFailure(const Transfer& t) {
  return t.tls.failure_flags != 0 || (t.error == 0 && MapCurl(t.result) == ERROR_WINHTTP_SECURE_FAILURE);
}

void Resume(Transfer& t) {
  if (t.send_paused || t.recv_paused) {
    t.send_paused = t.recv_paused = false;
    curl_easy_pause(t.easy, CURLPAUSE_CONT);
  }
}

std::string Origin(const std::string& url) {
  const auto start = url.find("://");
  const auto end = url.find('/', start == std::string::npos ? 0 : start + 3);
  return LowerAscii(url.substr(0, end));
}

// The request's transfer from its session's pool. One whose connections were
// checked under other exemptions than the request's goes back first.
Transfer& Acquire(Request& r) {
  TransferPool& pool = r.connect->session->transfers;
  if (r.transfer && r.transfer->security_flags != r.security_flags) pool.Give(std::move(r.transfer));
  if (!r.transfer) r.transfer = pool.Take(r.security_flags, Origin(r.url));
  return *r.transfer;
}

bool IdempotentVerb(std::string_view verb) {
  for (std::string_view known : {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"})
    if (verb == known) return true;
  return false;
}

bool Start(HINTERNET handle, Request& r, const void* optional, DWORD optional_size, DWORD total) {
  Transfer& t = Acquire(r);
  if (t.multi == nullptr || t.easy == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  t.Detach();
  t.ResetState();
  t.origin = Origin(r.url);
  t.idempotent = IdempotentVerb(r.verb);
  CURL* e = t.easy;
  curl_easy_reset(e);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error_text);

  const Session& session = *r.connect->session;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.timeouts.connect));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, OnRead);
  curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kGatheredBody));
  curl_easy_setopt(e, CURLOPT_READDATA, &t);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrereq);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
  if (!session.agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, session.agent.c_str());

  // Proxy: the session's list and bypass decide; the environment never does.
  // Only a named proxy needs the address taken apart.
  std::string proxy;
  if (session.access_type == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    CURLU* url = curl_url();
    int port = r.secure ? 443 : 80;
    if (url != nullptr && curl_url_set(url, CURLUPART_URL, r.url.c_str(), 0) == CURLUE_OK) {
      char* part = nullptr;
      if (curl_url_get(url, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) port = std::atoi(part);
      curl_free(part);
    }
    curl_url_cleanup(url);
    proxy = ProxyFor(session, r.secure ? "https" : "http", r.host, port);
  }
  curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
  if (r.proxy_credentials.scheme != 0) {
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, r.proxy_credentials.user.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, r.proxy_credentials.password.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, CurlScheme(r.proxy_credentials.scheme));
  }
  if (r.server_credentials.scheme != 0) {
    curl_easy_setopt(e, CURLOPT_USERNAME, r.server_credentials.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, r.server_credentials.password.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, CurlScheme(r.server_credentials.scheme));
  }

  if (r.secure) {
    t.tls.host = r.host;
    t.tls.security_flags = r.security_flags;
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);  // the certificate check looks at the name itself
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t.tls);
    curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }

  // The body: its length from the call, else from a Content-Length header; a
  // "chunked" Transfer-Encoding header means the caller writes the framing.
  const std::string* encoding = FindHeader(r.headers, "Transfer-Encoding");
  t.chunked = encoding != nullptr && LowerAscii(*encoding).find("chunked") != std::string::npos;
  t.upload_size = total;
  if (t.upload_size == 0) {
    if (const std::string* length = FindHeader(r.headers, "Content-Length"))
      t.upload_size = std::strtoull(length->c_str(), nullptr, 10);
  }
  if (optional_size > t.upload_size && !t.chunked) t.upload_size = optional_size;
  if (r.verb == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (r.verb == "GET" && t.upload_size == 0 && !t.chunked) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    t.upload = true;
    // Multi-leg authentication sends the body only on its last leg, which
    // the read callback's path already handles; so it keeps that path.
    t.body_with_head = !t.chunked && optional != nullptr && optional_size > 0 && optional_size == t.upload_size &&
                       optional_size < kBodyWithHead && r.server_credentials.scheme == 0 &&
                       r.proxy_credentials.scheme == 0;
    if (t.body_with_head) {
      // The caller's buffer stays valid until the response is received, as
      // on the platform; libcurl copies it into the request's buffer.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(optional_size));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, optional);
    } else {
      curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE,
                       t.chunked ? static_cast<curl_off_t>(-1) : static_cast<curl_off_t>(t.upload_size));
    }
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  }
  t.pending = t.body_with_head ? nullptr : static_cast<const char*>(optional);
  t.pending_size = optional != nullptr && !t.body_with_head ? optional_size : 0;
  t.accepted = optional != nullptr ? optional_size : 0;

  curl_slist_free_all(t.slist);
  t.slist = nullptr;
  for (const auto& [name, value] : r.headers) {
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.slist = curl_slist_append(t.slist, line.c_str());
  }
  if (!FindHeader(r.headers, "Accept")) t.slist = curl_slist_append(t.slist, "Accept:");
  if (!FindHeader(r.headers, "Expect")) t.slist = curl_slist_append(t.slist, "Expect:");
  // libcurl would name a form's type for a body it posts itself.
  if (t.body_with_head && !FindHeader(r.headers, "Content-Type")) t.slist = curl_slist_append(t.slist, "Content-Type:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.slist);

  if (curl_multi_add_handle(t.multi, e) != CURLM_OK) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  t.attached = true;

  Drive(
      t,
      [&] {
        return t.prereq && (!t.upload || t.send_paused || (!t.chunked && t.supplied >= t.upload_size) ||
                            t.deframer.done());
      },
      [&] { return t.prereq ? r.timeouts.send : 0; });

  // Once the request went out, a failure belongs to the calls that follow
  // (the platform reports it from WinHttpReceiveResponse or the body calls).
  if (t.done && (t.result != CURLE_OK || t.error != 0) && !t.prereq) {
    long connect_code = 0;
    curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &connect_code);
    if (connect_code >= 300 && t.headers_complete && t.error == 0) {
      // The proxy refused the tunnel: its answer is the response, as on the platform.
      t.started = true;
      return TRUE;
    }
    if (SecureFailure(t)) {
      DWORD flags = t.tls.failure_flags != 0 ? t.tls.failure_flags : WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR;
      if (r.callback != nullptr && (r.callback_flags & WINHTTP_CALLBACK_FLAG_SECURE_FAILURE))
        r.callback(handle, t.context, WINHTTP_CALLBACK_STATUS_SECURE_FAILURE, &flags, sizeof(flags));
      return Fail(ERROR_WINHTTP_SECURE_FAILURE);
    }
    return Fail(TransferError(t));
  }
  t.started = true;
  return TRUE;
}

bool MultiLegAuth(const Request& r, int status) {
  const DWORD scheme = status == 407   ? r.proxy_credentials.scheme
                       : status == 401 ? r.server_credentials.scheme
                                       : 0;
  return scheme != 0 && scheme != WINHTTP_AUTH_SCHEME_BASIC;
}

std::shared_ptr<Request> RequestFor(HINTERNET handle) {
  auto request = FindAs<Request>(handle, Kind::Request);
  if (!request) SetLastError(Find(handle) ? ERROR_WINHTTP_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
  return request;
}

}  // namespace
}  // namespace zplatform::winhttp

using namespace zplatform::winhttp;

BOOL WINAPI WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                               DWORD dwOptionalLength, DWORD dwTotalLength, DWORD_PTR dwContext) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  if (lpOptional == nullptr && dwOptionalLength != 0) return Fail(ERROR_INVALID_PARAMETER);
  if (lpszHeaders != nullptr && dwHeadersLength != 0 &&
      !WinHttpAddRequestHeaders(hRequest, lpszHeaders, dwHeadersLength, WINHTTP_ADDREQ_FLAG_ADD))
    return FALSE;
  Acquire(*request).context = dwContext;  // handed to the status callback
  return Start(hRequest, *request, lpOptional, dwOptionalLength, dwTotalLength) ? TRUE : FALSE;
}

BOOL WINAPI WinHttpWriteData(HINTERNET hRequest, LPCVOID lpBuffer, DWORD dwNumberOfBytesToWrite,
                             LPDWORD lpdwNumberOfBytesWritten) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  if (lpBuffer == nullptr && dwNumberOfBytesToWrite != 0) return Fail(ERROR_INVALID_PARAMETER);
  Transfer* t = request->transfer.get();
  if (t == nullptr || !t->started || t->response_ready || !t->upload) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (lpdwNumberOfBytesWritten != nullptr) *lpdwNumberOfBytesWritten = 0;
  if (!t->chunked && t->accepted + dwNumberOfBytesToWrite > t->upload_size) return Fail(ERROR_INVALID_PARAMETER);
  if (t->done) {
    if (t->result != CURLE_OK || t->error != 0) return Fail(TransferError(*t));
    // The server answered before taking the whole body; what is left has nowhere to go.
    if (lpdwNumberOfBytesWritten != nullptr) *lpdwNumberOfBytesWritten = dwNumberOfBytesToWrite;
    return TRUE;
  }
  // Runs libcurl until it took `size` bytes (or the transfer ended); returns
  // how many it left.
  const auto send = [&](const char* bytes, std::size_t size) {
    t->pending = bytes;
    t->pending_size = size;
    Resume(*t);
    Drive(*t, [&] { return t->pending_size == 0 || t->deframer.bad() || t->deframer.done(); },
          [&] { return request->timeouts.send; });
    const std::size_t left = t->pending_size;
    t->pending = nullptr;
    t->pending_size = 0;
    return left;
  };
  const auto* bytes = static_cast<const char*>(lpBuffer);
  std::size_t size = dwNumberOfBytesToWrite, left = 0;
  if (t->chunked) {
    left = send(bytes, size);
    if (t->deframer.bad()) return Fail(ERROR_INVALID_PARAMETER);
  } else {
    // A sized body goes out in whole upload buffers, gathered from the
    // caller's pieces; the last bytes always go out here, so that every
    // failure while the body is sent is a write's, as without gathering.
    t->accepted += size;
    const bool last = t->accepted == t->upload_size;
    while (size > 0 || (last && !t->gathered.empty())) {
      if (t->gathered.empty() && (size >= kGatheredBody || last)) {
        left = send(bytes, size);
        break;
      }
      const std::size_t take = std::min(size, kGatheredBody - t->gathered.size());
      t->gathered.insert(t->gathered.end(), bytes, bytes + take);
      bytes += take;
      size -= take;
      if (t->gathered.size() < kGatheredBody && !last) break;
      const std::size_t kept = send(t->gathered.data(), t->gathered.size());
      t->gathered.clear();
      if (t->done) {
        left = kept + size;  // the server answered before taking it all
        break;
      }
    }
  }
  if (t->done && (t->result != CURLE_OK || t->error != 0)) return Fail(TransferError(*t));
  // Bytes gathered in earlier calls were counted written by them.
  if (lpdwNumberOfBytesWritten != nullptr)
    *lpdwNumberOfBytesWritten = static_cast<DWORD>(dwNumberOfBytesToWrite - std::min<std::size_t>(left, dwNumberOfBytesToWrite));
  return TRUE;
}

BOOL WINAPI WinHttpReceiveResponse(HINTERNET hRequest, LPVOID lpReserved) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  if (lpReserved != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  Request& r = *request;
  Transfer* t = r.transfer.get();
  if (t == nullptr || !t->started) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (t->response_ready) return TRUE;
  if (t->upload && !t->done) {
    if (t->chunked) {
      t->deframer.Finish();
    } else if (t->accepted < t->upload_size) {
      return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    }
  }
  for (;;) {
    Resume(*t);
    Drive(
        *t,
        [&] { return t->headers_complete && (!MultiLegAuth(r, t->status) || t->body_started); },
        [&] { return r.timeouts.receive; });
    if (!t->headers_complete) {
      const DWORD error = t->done && (t->result != CURLE_OK || t->error != 0) ? TransferError(*t)
                                                                              : ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
      t->started = false;
      t->Detach();
      return Fail(error);
    }

    // Redirects: followed here, so that https never leads to http and the
    // Authorization header never reaches another host.
    const int status = t->status;
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || r.redirect_policy == WINHTTP_OPTION_REDIRECT_POLICY_NEVER) break;
    const HeaderList headers = ParseResponseHeaders(t->header_lines);
    const std::string* location = FindHeader(headers, "Location");
    if (location == nullptr || location->empty()) break;
    std::string next, next_host;
    if (CURLU* url = curl_url()) {
      char* text = nullptr;
      char* host = nullptr;
      if (curl_url_set(url, CURLUPART_URL, r.url.c_str(), 0) == CURLUE_OK &&
          curl_url_set(url, CURLUPART_URL, location->c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
          curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK &&
          curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        next = text;
        next_host = host;
        if (next_host.size() > 2 && next_host.front() == '[') next_host = next_host.substr(1, next_host.size() - 2);
      }
      curl_free(text);
      curl_free(host);
      curl_url_cleanup(url);
    }
    const bool to_https = next.rfind("https://", 0) == 0;
    if (!to_https && next.rfind("http://", 0) != 0) break;
    if (r.secure && !to_https && r.redirect_policy == WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP) break;
    if (++r.redirects > kMaxRedirects) {
      t->started = false;
      t->Detach();
      return Fail(ERROR_WINHTTP_REDIRECT_FAILED);
    }
    if (Origin(next) != Origin(r.url)) {
      std::erase_if(r.headers, [](const auto& h) { return EqualsNoCase(h.first, "Authorization"); });
      r.server_credentials = {};
    }
    r.url = next;
    r.host = next_host;
    r.secure = to_https;
    const bool keep_method = status == 307 || status == 308;
    if (!keep_method && (status == 303 || r.verb == "POST")) {
      if (r.verb != "HEAD") r.verb = "GET";
      std::erase_if(r.headers, [](const auto& h) {
        return EqualsNoCase(h.first, "Content-Length") || EqualsNoCase(h.first, "Transfer-Encoding") ||
               EqualsNoCase(h.first, "Content-Type");
      });
    } else if (keep_method && t->upload && (t->upload_size > 0 || t->chunked)) {
      // The body went out of the caller's buffers: the caller sends it again.
      t->started = false;
      t->Detach();
      return Fail(ERROR_WINHTTP_RESEND_REQUEST);
    }
    if (!Start(hRequest, r, nullptr, 0, 0)) return FALSE;
  }
  t->response_ready = true;
  return TRUE;
}

namespace {

BOOL CopyText(const std::u16string& text, LPVOID buffer, LPDWORD length) {
  const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), needed);
  *length = needed - sizeof(char16_t);
  return TRUE;
}

// The reply's head as WINHTTP_QUERY_RAW_HEADERS_CRLF gives it. A head of
// ASCII, as heads almost always are, is widened straight into the caller's
// buffer; any other converts as text.
BOOL CopyRawHead(const Transfer& t, LPVOID buffer, LPDWORD length) {
  const std::string_view pieces[] = {t.status_line, "\r\n", t.header_lines, "\r\n"};
  std::size_t units = 0;
  for (const std::string_view piece : pieces) {
    for (const char c : piece)
      if (static_cast<unsigned char>(c) >= 0x80)
        return CopyText(ToUtf16(t.status_line + "\r\n" + t.header_lines + "\r\n"), buffer, length);
    units += piece.size();
  }
  const DWORD needed = static_cast<DWORD>((units + 1) * sizeof(char16_t));
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  auto* out = static_cast<unsigned char*>(buffer);
  for (const std::string_view piece : pieces) {
    for (const char c : piece) {
      const char16_t unit = static_cast<unsigned char>(c);
      std::memcpy(out, &unit, sizeof(unit));
      out += sizeof(unit);
    }
  }
  const char16_t end = u'\0';
  std::memcpy(out, &end, sizeof(end));
  *length = needed - sizeof(char16_t);
  return TRUE;
}

const char* KnownHeaderName(DWORD query) {
  switch (query) {
    case WINHTTP_QUERY_CONTENT_LENGTH:
      return "Content-Length";
    case WINHTTP_QUERY_LOCATION:
      return "Location";
    case WINHTTP_QUERY_PROXY_AUTHENTICATE:
      return "Proxy-Authenticate";
    case WINHTTP_QUERY_WWW_AUTHENTICATE:
      return "WWW-Authenticate";
    default:
      return nullptr;
  }
}

}  // namespace

BOOL WINAPI WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel, LPCWSTR pwszName, LPVOID lpBuffer,
                                LPDWORD lpdwBufferLength, LPDWORD lpdwIndex) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  if (lpdwBufferLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const Transfer* t = request->transfer.get();
  if (t == nullptr || !t->response_ready) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  const DWORD query = dwInfoLevel & 0xFFFF;
  const bool number = (dwInfoLevel & WINHTTP_QUERY_FLAG_NUMBER) != 0;

  std::string value;
  switch (query) {
    case WINHTTP_QUERY_STATUS_CODE:
      value = std::to_string(t->status);
      break;
    case WINHTTP_QUERY_STATUS_TEXT: {
      const auto first = t->status_line.find(' ');
      const auto second = first == std::string::npos ? std::string::npos : t->status_line.find(' ', first + 1);
      value = second == std::string::npos ? "" : t->status_line.substr(second + 1);
      break;
    }
    case WINHTTP_QUERY_RAW_HEADERS_CRLF:
      if (number) return Fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
      return CopyRawHead(*t, lpBuffer, lpdwBufferLength);
    case WINHTTP_QUERY_RAW_HEADERS: {
      if (number) return Fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
      std::string block = t->status_line + '\0';
      for (const auto& [name, v] : ParseResponseHeaders(t->header_lines)) block += name + ": " + v + '\0';
      return CopyText(ToUtf16(block), lpBuffer, lpdwBufferLength);
    }
    default: {
      const char* known = KnownHeaderName(query);
      const std::string name = query == WINHTTP_QUERY_CUSTOM ? ToUtf8(WideView(pwszName)) : known ? known : "";
      if (name.empty()) return Fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
      const DWORD wanted = lpdwIndex != nullptr ? *lpdwIndex : 0;
      DWORD index = 0;
      bool found = false;
      for (const auto& [n, v] : ParseResponseHeaders(t->header_lines)) {
        if (!EqualsNoCase(n, name)) continue;
        if (index++ == wanted) {
          value = v;
          found = true;
          break;
        }
      }
      if (!found) return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
      if (lpdwIndex != nullptr) *lpdwIndex = wanted + 1;
    }
  }
  if (number) {
    if (lpBuffer == nullptr || *lpdwBufferLength < sizeof(DWORD)) {
      *lpdwBufferLength = sizeof(DWORD);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    const DWORD n = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    std::memcpy(lpBuffer, &n, sizeof(n));
    *lpdwBufferLength = sizeof(DWORD);
    return TRUE;
  }
  return CopyText(ToUtf16(value), lpBuffer, lpdwBufferLength);
}

BOOL WINAPI WinHttpQueryDataAvailable(HINTERNET hRequest, LPDWORD lpdwNumberOfBytesAvailable) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  Transfer* t = request->transfer.get();
  if (t == nullptr || !t->response_ready) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (t->buffered() == 0 && !t->done) {
    Resume(*t);
    Drive(*t, [&] { return t->buffered() > 0; }, [&] { return request->timeouts.receive; });
  }
  if (t->buffered() == 0 && (t->result != CURLE_OK || t->error != 0)) return Fail(TransferError(*t));
  if (lpdwNumberOfBytesAvailable != nullptr)
    *lpdwNumberOfBytesAvailable = static_cast<DWORD>(std::min<std::size_t>(t->buffered(), 0xFFFFFFFFu));
  return TRUE;
}

BOOL WINAPI WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                            LPDWORD lpdwNumberOfBytesRead) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  if (lpBuffer == nullptr && dwNumberOfBytesToRead != 0) return Fail(ERROR_INVALID_PARAMETER);
  Transfer* t = request->transfer.get();
  if (t == nullptr || !t->response_ready) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (lpdwNumberOfBytesRead != nullptr) *lpdwNumberOfBytesRead = 0;
  if (dwNumberOfBytesToRead == 0) return TRUE;
  if (t->buffered() == 0 && !t->done) {
    Resume(*t);
    Drive(*t, [&] { return t->buffered() > 0; }, [&] { return request->timeouts.receive; });
  }
  if (t->buffered() == 0 && (t->result != CURLE_OK || t->error != 0)) return Fail(TransferError(*t));
  const std::size_t n = std::min<std::size_t>(t->buffered(), dwNumberOfBytesToRead);
  std::memcpy(lpBuffer, t->body.data() + t->body_offset, n);
  t->body_offset += n;
  if (lpdwNumberOfBytesRead != nullptr) *lpdwNumberOfBytesRead = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WINAPI WinHttpQueryAuthSchemes(HINTERNET hRequest, LPDWORD lpdwSupportedSchemes, LPDWORD lpdwFirstScheme,
                                    LPDWORD pdwAuthTarget) {
  auto request = RequestFor(hRequest);
  if (!request) return FALSE;
  if (lpdwSupportedSchemes == nullptr || lpdwFirstScheme == nullptr || pdwAuthTarget == nullptr)
    return Fail(ERROR_INVALID_PARAMETER);
  const Transfer* t = request->transfer.get();
  if (t == nullptr || !t->response_ready) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  const bool proxy = t->status == 407;
  const char* header = proxy ? "Proxy-Authenticate" : "WWW-Authenticate";
  DWORD supported = 0, first = 0;
  static constexpr std::pair<const char*, DWORD> kSchemes[] = {{"basic", WINHTTP_AUTH_SCHEME_BASIC},
                                                               {"ntlm", WINHTTP_AUTH_SCHEME_NTLM},
                                                               {"passport1.4", WINHTTP_AUTH_SCHEME_PASSPORT},
                                                               {"digest", WINHTTP_AUTH_SCHEME_DIGEST},
                                                               {"negotiate", WINHTTP_AUTH_SCHEME_NEGOTIATE}};
  for (const auto& [name, value] : ParseResponseHeaders(t->header_lines)) {
    if (!EqualsNoCase(name, header)) continue;
    // A challenge begins a value or follows a comma: "Basic realm=\"x\", NTLM".
    std::size_t pos = 0;
    while (pos < value.size()) {
      while (pos < value.size() && (value[pos] == ' ' || value[pos] == ',')) ++pos;
      std::size_t end = pos;
      while (end < value.size() && value[end] != ' ' && value[end] != ',') ++end;
      const std::string token = LowerAscii(std::string_view(value).substr(pos, end - pos));
      for (const auto& [scheme, bit] : kSchemes) {
        if (token == scheme) {
          if (first == 0) first = bit;
          supported |= bit;
        }
      }
      pos = value.find(',', end);
      if (pos == std::string::npos) break;
    }
  }
  if (supported == 0) return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
  *lpdwSupportedSchemes = supported;
  *lpdwFirstScheme = first;
  *pdwAuthTarget = proxy ? WINHTTP_AUTH_TARGET_PROXY : WINHTTP_AUTH_TARGET_SERVER;
  return TRUE;
}
