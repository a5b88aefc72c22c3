#include "foundation/libhttp/http_client.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "foundation/iostreams/iostreams_exception.h"
#include "foundation/iostreams/memory_stream.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/libhttp/libhttp_exception.h"
#include "foundation/libhttp/proxy.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/win_error.h"
#include "platform/winhttp.h"

namespace libhttp {
namespace {

constexpr std::uint32_t kBodyPiece = 10240;
constexpr char kSendRequest[] = "WinHttpSendRequest";

[[noreturn]] void Raise(const char* call) { throw liberror::SystemException(static_cast<int>(GetLastError()), call); }

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

// The secure-failure report of the send in progress on this thread; the
// callback runs inside WinHttpSendRequest, on the sending thread.
thread_local std::string secure_failure_text;

void WINAPI OnSecureFailure(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
  if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || information == nullptr || length < sizeof(DWORD)) return;
  static constexpr std::pair<DWORD, const char*> kLines[] = {
      {0x1,
       "- Certification revocation checking has been enabled, but the revocation check failed to verify whether a "
       "certificate has been revoked. The server used to check for revocation might be unreachable\n"},
      {0x2, "- SSL certificate is invalid\n"},
      {0x4, "- SSL certificate was revoked\n"},
      {0x8, "- The function is unfamiliar with the Certificate Authority that generated the server's certificate\n"},
      {0x10, "- SSL certificate common name (host name field) is incorrect\n"},
      {0x20, "- SSL certificate date that was received from the server is bad. The certificate is expired\n"},
      {0x80000000, "- The application experienced an internal error loading the SSL libraries\n"},
  };
  const DWORD flags = *static_cast<const DWORD*>(information);
  std::string text = reinterpret_cast<const char*>(context);
  text += "\nOne or more errors were found in the Secure Sockets Layer (SSL) certificate sent by the server:\n";
  for (const auto& [flag, line] : kLines)
    if (flags & flag) text += line;
  secure_failure_text = std::move(text);
}

std::uint64_t DeclaredLength(const std::string& text) {
  try {
    std::size_t used = 0;
    const unsigned long long value = std::stoull(text, &used, 10);
    return value;
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("invalid stoull argument");
  } catch (const std::out_of_range&) {
    throw std::out_of_range("stoull argument out of range");
  }
}

[[noreturn]] void RefuseBody() { throw iostreams::IOStreamsException(iostreams::errors::StreamTooLarge); }

// Whether the reply announces a body past the limit (a number too large to
// read counts; a text that is no number is the transport's business).
bool DeclaresTooLarge(const Headers& headers, std::uint64_t limit) {
  const auto declared = headers.get("Content-Length");
  if (!declared) return false;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(declared->data(), declared->data() + declared->size(), length);
  return error == std::errc::result_out_of_range || (error == std::errc() && length >= limit);
}

void SetAutologon(HINTERNET request, DWORD level) {
  if (!WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &level, sizeof(level)))
    Raise("WinHttpSetOption.WINHTTP_OPTION_AUTOLOGON_POLICY");
}

void Write(HINTERNET request, const void* data, std::uint32_t size) {
  DWORD written = 0;
  if (!WinHttpWriteData(request, data, size, &written)) Raise("WinHttpWriteData");
}

// The body's pieces, read straight into memory that nobody clears first: a
// piece is overwritten whole by the read before any of it is sent. Each
// thread keeps one, at most a piece long: a send needs it only until the
// response has come, and one thread runs one send at a time.
class PieceBuffer {
 public:
  std::byte* take(std::uint32_t size) {
    if (size > capacity_) {
      bytes_.reset(new std::byte[size]);
      capacity_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<std::byte[]> bytes_;
  std::uint32_t capacity_ = 0;
};

// `buffer` holds the body's pieces; a body sent with the request stays in it
// until the response has come, as the platform asks.
void SendOnce(HINTERNET request, HttpContent* content, PieceBuffer& buffer) {
  std::uint64_t length = 0;
  if (content != nullptr) {
    const auto declared = content->headers.get("Content-Length");
    length = declared ? DeclaredLength(*declared) : content->length();
  }
  if (length == 0xFFFFFFFFFFFFFFFFull) length = 0;

  bool chunked = false;
  if (length != 0) {
    std::string encoding = content->headers.get("Transfer-Encoding").value_or("");
    for (char& c : encoding) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    chunked = encoding.find("chunked") != std::string::npos;
  }
  // The first piece is read before the request goes: a body that it holds
  // whole goes with the request itself, and the head and the body leave in
  // one write instead of two. A short body takes a piece of its own size
  // and one byte more, which tells a longer content from the declared one.
  std::uint32_t piece = kBodyPiece;
  if (length != 0 && length < kBodyPiece) piece = static_cast<std::uint32_t>(length) + 1;
  std::uint32_t n = 0;
  std::byte* data = nullptr;
  if (length != 0) {
    data = buffer.take(piece);
    n = content->read(data, piece);
  }
  const bool whole = !chunked && n != 0 && n == length && n < kBodyPiece;

  WinHttpSetStatusCallback(request, OnSecureFailure, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
  secure_failure_text.clear();
  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, whole ? data : WINHTTP_NO_REQUEST_DATA,
                          whole ? n : 0, static_cast<DWORD>(length), reinterpret_cast<DWORD_PTR>(kSendRequest))) {
    const DWORD error = GetLastError();
    if (length != 0) content->rewind();  // unsent, as if never read
    if (error == ERROR_WINHTTP_SECURE_FAILURE && !secure_failure_text.empty())
      throw liberror::SystemException(static_cast<int>(error), std::exchange(secure_failure_text, {}));
    throw liberror::SystemException(static_cast<int>(error), kSendRequest);
  }
  WinHttpSetStatusCallback(request, nullptr, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  if (length == 0) return;

  for (bool first = true; !whole; first = false) {
    if (!first) {
      piece = kBodyPiece;
      data = buffer.take(piece);
      n = content->read(data, piece);
    }
    if (n == 0) break;
    if (chunked) {
      char size_line[20];
      const int size_length = std::snprintf(size_line, sizeof(size_line), "%x\r\n", n);
      Write(request, size_line, static_cast<std::uint32_t>(size_length));
      Write(request, data, n);
      Write(request, "\r\n", 2);
    } else {
      Write(request, data, n);
    }
    if (n != piece) break;
  }
  if (chunked) Write(request, "0\r\n\r\n", 5);
  content->rewind();
}

// A reply body as it arrives: in a vector of its own size while it fits in
// one stream chunk, so that a small reply does not take a whole chunk, and in
// a chunked stream once it outgrows that, so that a large one is never copied
// to grow.
class BodyBuffer {
 public:
  using Stream = iostreams::MemoryStream<std::byte>;

  // `expected`: the length the reply announces, 0 when it announces none.
  explicit BodyBuffer(std::uint64_t expected) {
    if (expected > Stream::kDefaultChunkSize) {
      stream_ = std::make_unique<Stream>();
    } else {
      small_.reserve(static_cast<std::size_t>(expected));
    }
  }

  void write(std::span<const std::byte> data) {
    if (!stream_ && small_.size() + data.size() <= Stream::kDefaultChunkSize) {
      small_.insert(small_.end(), data.begin(), data.end());
      return;
    }
    if (!stream_) {
      stream_ = std::make_unique<Stream>();
      stream_->write(small_);
      small_ = {};
    }
    stream_->write(data);
  }

  // The body as a stream at position 0.
  std::unique_ptr<iostreams::IStream> finish() {
    if (!stream_) return std::make_unique<Stream>(std::move(small_));
    stream_->seek(0, iostreams::SeekOrigin::Begin);
    return std::move(stream_);
  }

 private:
  std::vector<std::byte> small_;
  std::unique_ptr<Stream> stream_;
};

// Returns true when the request must be sent again.
bool Receive(HINTERNET request, HttpResponse& response, const ProxySettings& proxy, RetryState& state,
             BodySink* sink, std::uint64_t limit) {
  if (!WinHttpReceiveResponse(request, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_WINHTTP_RESEND_REQUEST) throw liberror::SystemException(static_cast<int>(error), "WinHttpReceiveResponse");
    if (state.resends < 2) {
      ++state.resends;
      return true;
    }
    if (state.resends == 2) {
      SetAutologon(request, WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);
      state.resends = 3;
      return true;
    }
    throw liberror::SystemException(static_cast<int>(error), "Too many retries");
  }
  state.resends = 0;

  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX))
    Raise("WinHttpQueryHeaders.WINHTTP_QUERY_STATUS_CODE");
  response.status = static_cast<std::int32_t>(status);

  if (status == 407 && (!proxy.user.empty() || !proxy.password.empty()) &&
      set_proxy_credentials(proxy, state, request))
    return true;

  // Reply heads are mostly short: a buffer on the stack takes them in one
  // query, and only a longer head is asked for its size and queried again.
  char16_t head[1024];
  DWORD raw_size = sizeof(head);
  if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, head, &raw_size,
                          WINHTTP_NO_HEADER_INDEX)) {
    response.headers = parse_raw_headers(head, raw_size);
  } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    std::u16string block(raw_size / sizeof(char16_t) + 1, u'\0');
    DWORD filled = raw_size;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, block.data(),
                             &filled, WINHTTP_NO_HEADER_INDEX))
      Raise("WinHttpQueryHeaders.WINHTTP_QUERY_RAW_HEADERS_CRLF");
    response.headers = parse_raw_headers(block.data(), raw_size);
  }

  // A body framed by either header is read; so is one that runs until the
  // connection closes, which a reply without both headers can still carry.
  const bool framed = response.headers.get("Content-Length") || response.headers.get("Transfer-Encoding");
  if (DeclaresTooLarge(response.headers, limit)) RefuseBody();
  const bool sunk = sink != nullptr && sink->accepts(response);
  const auto length = response.headers.get("Content-Length");
  BodyBuffer body(sunk || !length ? 0 : std::strtoull(length->c_str(), nullptr, 10));
  bool any = framed;
  std::uint64_t received = 0;
  std::vector<std::byte> buffer;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) Raise("WinHttpQueryDataAvailable");
    if (available == 0) break;
    any = true;
    if (received + available >= limit) RefuseBody();
    buffer.resize(available);
    DWORD read = 0;
    if (!WinHttpReadData(request, buffer.data(), available, &read)) Raise("WinHttpReadData");
    if (sunk) {
      sink->write({buffer.data(), read});
    } else {
      body.write({buffer.data(), read});
    }
    received += read;
  }
  if (any && sunk) response.sunk = true;
  if (any && !sunk) response.body = body.finish();
  return false;
}

}  // namespace

const char16_t* method_verb(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return u"GET";
    case HttpMethod::Put: return u"PUT";
    case HttpMethod::Post: return u"POST";
    case HttpMethod::Delete: return u"DELETE";
    case HttpMethod::Head: return u"HEAD";
  }
  return u"GET";
}

void HttpClient::set_base_address(std::string_view text) {
  Uri base = Uri::parse(text, false);
  if (base.host.empty()) throw LibHttpException(errors::BaseNotAbsolute);
  if (base.scheme.empty()) throw LibHttpException(errors::BaseWithoutScheme);
  if (base.scheme != "http" && base.scheme != "https") throw LibHttpException(errors::BaseWithOtherScheme);
  if (!base.query.empty()) throw LibHttpException(errors::BaseWithQuery);
  base_ = std::move(base);
}

std::shared_ptr<void> HttpClient::session(const ProxySettings& proxy) const {
  const bool direct = proxy.access_type == 1;
  std::u16string key = direct ? std::u16string() : proxy.proxy + u'\n' + proxy.bypass;  // never empty for a proxy
  std::lock_guard guard(session_lock_);
  if (session_ && key == session_key_) return session_;
  HINTERNET handle = WinHttpOpen(
      nullptr, direct ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
      direct ? WINHTTP_NO_PROXY_NAME : platform::as_wide(proxy.proxy.c_str()),
      direct || proxy.bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : platform::as_wide(proxy.bypass.c_str()), 0);
  if (handle == nullptr) Raise("WinHttpOpen");
  session_.reset(handle, [](void* h) { WinHttpCloseHandle(h); });
  session_key_ = std::move(key);
  return session_;
}

void HttpClient::send(HttpResponse& response, HttpRequest& request) const {
  if (base_) request.uri = resolve_uri(*base_, request.uri);
  if (request.uri.port == -1) request.uri.port = request.uri.is_https() ? 443 : 80;
  // The defaults join the headers that go out, not the request's own list, so
  // sending one request twice does not carry them twice.
  Headers headers = request.headers;
  if (!headers_.empty()) headers.merge(headers_);

  ProxySettings proxy = proxy_;
  if (proxy.access_type == 0) {
    const std::u16string url = zn1cutils::utf8_to_utf16(request.uri.scheme + "://" + request.uri.host + ":" +
                                                        std::to_string(request.uri.port) +
                                                        request.uri.path_and_query());
    if (auto found = discover_proxy(url)) {
      proxy.proxy = found->proxy;
      proxy.bypass = found->bypass;
    } else {
      proxy.access_type = 1;
    }
  }

  const std::shared_ptr<void> internet = session(proxy);
  const std::u16string host = zn1cutils::utf8_to_utf16(request.uri.host);
  InternetHandle connection(WinHttpConnect(internet.get(), platform::as_wide(host.c_str()),
                                           static_cast<INTERNET_PORT>(request.uri.port & 0xFFFF), 0));
  if (connection.get() == nullptr) Raise("WinHttpConnect");
  const std::u16string object = zn1cutils::utf8_to_utf16(request.uri.path_and_query());
  InternetHandle handle(WinHttpOpenRequest(
      connection.get(), platform::as_wide(method_verb(request.method)), platform::as_wide(object.c_str()), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, request.uri.is_https() ? WINHTTP_FLAG_SECURE : 0));
  if (handle.get() == nullptr) Raise("WinHttpOpenRequest");

  if (!verify_certificate_) {
    DWORD flags = SECURITY_FLAG_IGNORE_ALL_CERT_ERRORS;
    if (!WinHttpSetOption(handle.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof(flags)))
      Raise("WinHttpSetOption.WINHTTP_OPTION_SECURITY_FLAGS");
  }
  if (autologon_policy_ != -1) SetAutologon(handle.get(), static_cast<DWORD>(autologon_policy_));

  response.status = 0;
  response.headers.clear();
  response.body.reset();
  response.sunk = false;
  RetryState state;
  if (!proxy.user.empty() || !proxy.password.empty()) SetAutologon(handle.get(), WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);

  const std::string block = format_headers(headers);
  if (!block.empty()) {
    const std::u16string wide = zn1cutils::utf8_to_utf16(block);
    if (!WinHttpAddRequestHeaders(handle.get(), platform::as_wide(wide.c_str()), static_cast<DWORD>(wide.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD))
      Raise("WinHttpAddRequestHeaders");
  }

  thread_local PieceBuffer buffer;
  do {
    SendOnce(handle.get(), request.content.get(), buffer);
  } while (Receive(handle.get(), response, proxy, state, request.sink, body_limit_));
}

}  // namespace libhttp
