/*
 * Tests the platform's WinHTTP functions against a loopback TestService, which scripts a reply for
 * each verb and path and records what arrived, together with a TestProxy and generated
 * certificates. Exchange bundles a session, a connection and a request. Its wrappers follow the
 * call order WinHTTP needs: add headers, send, write any body, receive, then query the status, the
 * headers and the body. Fetch runs one such exchange on a session the test keeps, so tests can
 * count the connections the service saw. Failures are read through GetLastError right after the
 * failing call.
 */
#include "platform/winhttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win_error.h"
#include "support/cert_fixtures.h"
#include "support/environment.h"
#include "support/platform_home.h"
#include "support/test_service.h"

namespace {

using test_support::Reply;
using test_support::TestCertificate;
using test_support::TestProxy;
using test_support::TestService;

// Widens each char to one UTF-16 code unit, which fits the ASCII verbs, paths and headers used
// here.
std::u16string W(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Owns one HINTERNET and closes it on destruction, leaving a null handle alone. The copy
// constructor is deleted, so no two Handles close the same value.
struct Handle {
  explicit Handle(HINTERNET h = nullptr) : h(h) {}
  ~Handle() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
  Handle(const Handle&) = delete;
  // Converts implicitly, so a Handle passes straight into WinHTTP calls.
  operator HINTERNET() const { return h; }
  HINTERNET h;
};

// One session, connection and request to the loopback service.
struct Exchange {
  // Opens the three handles in member order, each from the one before. An empty proxy or bypass
  // string is passed as null. If one open fails, the next call gets a null handle.
  Exchange(int port, std::string_view verb, std::string_view target, bool secure = false,
           DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY, std::u16string proxy = {}, std::u16string bypass = {})
      : session(WinHttpOpen(u"zendra-test", access, proxy.empty() ? nullptr : proxy.c_str(),
                            bypass.empty() ? nullptr : bypass.c_str(), 0)),
        connect(WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port), 0)),
        request(WinHttpOpenRequest(connect, W(verb).c_str(), W(target).c_str(), nullptr, nullptr, nullptr,
                                   secure ? WINHTTP_FLAG_SECURE : 0)) {}
  // A request of a session the test keeps open, on a connection handle of its own.
  Exchange(HINTERNET shared, int port, std::string_view verb, std::string_view target)
      : connect(WinHttpConnect(shared, u"127.0.0.1", static_cast<INTERNET_PORT>(port), 0)),
        request(WinHttpOpenRequest(connect, W(verb).c_str(), W(target).c_str(), nullptr, nullptr, nullptr, 0)) {}

  // The length is passed in characters. The block is CRLF-separated header lines, added after
  // those already on the request.
  bool AddHeaders(std::string_view block) {
    const std::u16string wide = W(block);
    return WinHttpAddRequestHeaders(request, wide.c_str(), static_cast<DWORD>(wide.size()), WINHTTP_ADDREQ_FLAG_ADD);
  }
  // total is the body length announced in the head, with the body following through Write; 0
  // announces none.
  bool Send(DWORD total = 0) { return WinHttpSendRequest(request, nullptr, 0, nullptr, 0, total, 0); }
  // Sends the whole body with the request itself.
  bool SendWith(std::string_view body) {
    // The body is passed both as the optional data and as the total length, so no write follows.
    // The cast drops const only because the API takes a non-const pointer.
    return WinHttpSendRequest(request, nullptr, 0, const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                              static_cast<DWORD>(body.size()), 0);
  }
  // Succeeds only when WinHTTP took every byte of the piece.
  bool Write(std::string_view bytes) {
    DWORD written = 0;
    return WinHttpWriteData(request, bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
           written == bytes.size();
  }
  bool Receive() { return WinHttpReceiveResponse(request, nullptr); }
  // WINHTTP_QUERY_FLAG_NUMBER returns the status as a DWORD instead of text.
  DWORD Status() {
    DWORD status = 0, size = sizeof(status);
    EXPECT_TRUE(WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                                    &size, nullptr));
    return status;
  }
  // The first call, with no buffer, must fail with ERROR_INSUFFICIENT_BUFFER and sets size to the
  // bytes needed including the NUL. E.g. 40 bytes give a block of 20 units; the second call then
  // reports 38, and the last unit, the NUL, is dropped. The narrowing back to char fits ASCII
  // headers.
  std::string RawHeaders() {
    DWORD size = 0;
    EXPECT_FALSE(WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::u16string block(size / 2, u'\0');
    EXPECT_TRUE(WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, block.data(), &size, nullptr));
    EXPECT_EQ(size, (block.size() - 1) * 2);  // on success the terminating NUL is not counted
    return std::string(block.begin(), block.end() - 1);
  }
  // The body as the client reads it; nullopt when a call fails.
  std::optional<std::string> Body() {
    std::string body;
    // Loops until nothing more is available, which marks the end of the body. A read may return
    // fewer bytes than were available, so only read bytes are appended.
    for (;;) {
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request, &available)) return std::nullopt;
      if (available == 0) return body;
      std::string piece(available, '\0');
      DWORD read = 0;
      if (!WinHttpReadData(request, piece.data(), available, &read)) return std::nullopt;
      body.append(piece, 0, read);
    }
  }

  // Declared in opening order, so destruction closes the request, then the connection, then the
  // session.
  Handle session;
  Handle connect;
  Handle request;
};

TEST(WinHttp, GetSendsTheAddedHeadersAndReadsStatusHeadersAndBody) {
  TestService service;
  // The script is keyed on the path; the request below adds a query, which the service records in
  // the target as sent.
  service.Script("GET", "/a%20b/c", Reply::With(201, "hello", {{"X-One", "1"}, {"X-Two", "two"}}));
  Exchange x(service.port(), "GET", "/a%20b/c?x=1&y=%2B");
  ASSERT_TRUE(x.AddHeaders("Authorization: token\r\nX-Zulu: z\r\nX-Alpha: a\r\n"));
  ASSERT_TRUE(x.Send());
  ASSERT_TRUE(x.Receive());
  EXPECT_EQ(x.Status(), 201u);
  const std::string raw = x.RawHeaders();
  // rfind at position 0 checks that the block starts with the status line.
  EXPECT_EQ(raw.rfind("HTTP/1.1 201 Created\r\n", 0), 0u) << raw;
  EXPECT_NE(raw.find("\r\nX-One: 1\r\n"), std::string::npos) << raw;
  // The raw block ends with the empty line that closes the head.
  EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
  EXPECT_EQ(x.Body(), "hello");

  ASSERT_EQ(service.request_count(), 1u);
  const auto request = service.requests()[0];
  EXPECT_EQ(request.target, "/a%20b/c?x=1&y=%2B");
  EXPECT_EQ(request.Header("Authorization"), "token");
  // Finds a header's position in arrival order, so comparing iterators checks the order in which
  // the headers went out.
  const auto named = [&](std::string_view name) {
    return std::find_if(request.headers.begin(), request.headers.end(), [&](auto& h) { return h.first == name; });
  };
  EXPECT_LT(named("Authorization"), named("X-Zulu"));  // in the order added
  EXPECT_LT(named("X-Zulu"), named("X-Alpha"));
  EXPECT_NE(named("X-Alpha"), request.headers.end());
  EXPECT_EQ(request.Header("User-Agent"), "zendra-test");
  // Only the caller's headers and the user agent go out: no Accept, and a GET without a body
  // carries no Content-Length.
  EXPECT_EQ(request.HeaderCount("Accept"), 0u);
  EXPECT_EQ(request.HeaderCount("Content-Length"), 0u);
}

// Each reply framing must yield exactly the scripted body, including the 300000-byte ones that
// take many reads.
TEST(WinHttp, ReadsEveryKindOfResponseBody) {
  const std::string big(300000, 'z');
  struct Case {
    const char* name;
    Reply reply;
    std::string body;
  } cases[] = {
      {"sized", Reply::With(200, "sized body"), "sized body"},
      {"sized large", Reply::With(200, big), big},
      {"chunked", Reply::Chunked(200, "abcdefghij", 3), "abcdefghij"},
      {"chunked large", Reply::Chunked(200, big, 7000), big},
      {"close-delimited", Reply::CloseDelimited(200, "until close"), "until close"},
      {"empty", Reply::With(200, "", {{"Content-Type", "text/plain"}}), ""},
      {"absent", Reply::CloseDelimited(204, ""), ""},
  };
  TestService service;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("GET", "/body", c.reply);
    Exchange x(service.port(), "GET", "/body");
    ASSERT_TRUE(x.Send());
    ASSERT_TRUE(x.Receive());
    const auto body = x.Body();
    ASSERT_TRUE(body.has_value());
    // Compared with == rather than EXPECT_EQ, so a failure prints only the size and not two
    // 300000-byte strings.
    EXPECT_TRUE(*body == c.body) << body->size();
  }
}

TEST(WinHttp, StreamsASizedBodyFromTheCallersBuffers) {
  TestService service;
  service.Script("POST", "/upload", Reply::With(200, "ok"));
  Exchange x(service.port(), "POST", "/upload");
  const std::string body(100000, 'b');
  ASSERT_TRUE(x.AddHeaders("Content-Type: application/x-protobuf\r\n"));
  ASSERT_TRUE(x.Send(static_cast<DWORD>(body.size())));
  // The announced 100000 becomes the Content-Length; the body goes in 10 writes, 9 of 10240 bytes
  // and a last one of 7840.
  for (std::size_t at = 0; at < body.size(); at += 10240) ASSERT_TRUE(x.Write(std::string_view(body).substr(at, 10240)));
  ASSERT_TRUE(x.Receive());
  EXPECT_EQ(x.Status(), 200u);
  const auto request = service.requests().at(0);
  EXPECT_TRUE(request.body == body) << request.body.size();
  EXPECT_EQ(request.Header("Content-Length"), "100000");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-protobuf");
  // No Expect header goes out, so the body follows the head without waiting for a 100 Continue.
  EXPECT_EQ(request.HeaderCount("Expect"), 0u);
}

// A body handed over whole with the request goes out as one written after
// it: the caller's headers and nothing more, in any verb, at any size.
TEST(WinHttp, ABodySentWithTheRequestGoesOutAsIfWrittenAfterIt) {
  struct Case {
    const char* verb;
    std::size_t size;
    const char* headers;
  } cases[] = {
      {"POST", 4, ""},
      {"PUT", 4, "Content-Type: application/x-protobuf\r\n"},
      {"POST", (64 << 10) - 1, ""},  // the largest that goes out with the head
      {"POST", 64 << 10, ""},
      {"PUT", 300000, "Content-Type: text/plain\r\n"},
  };
  TestService service;
  for (const auto& c : cases) {
    const std::string name = std::string(c.verb) + " " + std::to_string(c.size);
    SCOPED_TRACE(name);
    const std::string body(c.size, 'w');
    std::vector<std::string> seen;
    // Each case runs twice, first with the body written after Send and then with it handed to
    // Send. The targets differ, so each run is found in the service's records.
    for (const bool withRequest : {false, true}) {
      const std::string target = withRequest ? "/with" : "/after";
      service.Script(c.verb, target, Reply::With(200, "ok"));
      Exchange x(service.port(), c.verb, target);
      if (*c.headers != '\0') {
        ASSERT_TRUE(x.AddHeaders(c.headers));
      }
      ASSERT_TRUE(withRequest ? x.SendWith(body) : x.Send(static_cast<DWORD>(body.size())) && x.Write(body));
      ASSERT_TRUE(x.Receive());
      EXPECT_EQ(x.Body(), "ok");
      const auto request = service.requests(target).back();
      EXPECT_EQ(request.method, c.verb);
      EXPECT_TRUE(request.body == body) << request.body.size();
      std::string head;
      for (const auto& [header, value] : request.headers)
        if (header != "Host") head += header + ": " + value + "\n";
      seen.push_back(head);
    }
    // Both ways send the same header lines, and the announced length is the body's.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[1].find("Content-Length: " + std::to_string(c.size) + "\n"), std::string::npos) << seen[1];
  }
}

// Small writes are gathered before they go out; a connection that breaks
// while the body goes out still fails a write, not the receive.
TEST(WinHttp, ABrokenUploadInSmallPiecesFailsAtAWrite) {
  TestService service;
  // 8 MiB, so the upload is still under way when the service drops the connection on arrival.
  const std::string body(8 << 20, 'u');
  service.Script("PUT", "/early", Reply::DroppedOnArrival());
  Exchange x(service.port(), "PUT", "/early");
  ASSERT_TRUE(x.Send(static_cast<DWORD>(body.size())));
  std::size_t at = 0;
  while (at < body.size() && x.Write(std::string_view(body).substr(at, 10240))) at += 10240;
  // The loop stopped before the end, so a write failed.
  EXPECT_LT(at, body.size());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_CONNECTION_ERROR));
}

TEST(WinHttp, PostWithoutBodyAnnouncesLengthZero) {
  TestService service;
  service.Script("POST", "/empty", Reply::With(200));
  Exchange x(service.port(), "POST", "/empty");
  // Send(0) on a POST still announces Content-Length: 0 instead of leaving the length out.
  ASSERT_TRUE(x.Send(0));
  ASSERT_TRUE(x.Receive());
  EXPECT_EQ(service.requests().at(0).Header("Content-Length"), "0");
  EXPECT_EQ(service.requests().at(0).body, "");
}

TEST(WinHttp, ChunkedBodyIsWrittenWithTheCallersFraming) {
  TestService service;
  service.Script("PUT", "/chunks", Reply::With(200));
  Exchange x(service.port(), "PUT", "/chunks");
  ASSERT_TRUE(x.AddHeaders("Transfer-Encoding: chunked\r\n"));
  // With Transfer-Encoding: chunked, the total given here does not become a Content-Length. The
  // caller's writes carry the whole framing, 26 bytes in all, which the service decodes to the
  // 11-byte body.
  ASSERT_TRUE(x.Send(11));
  // Framing split across writes, as a client writes size line, data and CRLF separately.
  for (std::string_view piece : {"5\r\n", "hello", "\r\n", "6\r\n", " world", "\r\n", "0\r\n\r\n"})
    ASSERT_TRUE(x.Write(piece));
  ASSERT_TRUE(x.Receive());
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.body, "hello world");
  EXPECT_EQ(request.Header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(request.HeaderCount("Content-Length"), 0u);
}

TEST(WinHttp, TransportFailuresHaveThePlatformsCodes) {
  {  // nothing listens
    // RefusedPort gives a port where nothing accepts, so the connect inside Send fails.
    test_support::RefusedPort refused;
    Exchange x(refused.port(), "GET", "/");
    EXPECT_FALSE(x.Send());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_CANNOT_CONNECT));
  }
  TestService service;
  {  // the connection closes without a reply
    service.Script("GET", "/drop", Reply::Dropped());
    Exchange x(service.port(), "GET", "/drop");
    // Send only puts the request out; the missing reply shows up at Receive.
    EXPECT_TRUE(x.Send());
    EXPECT_FALSE(x.Receive());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INVALID_SERVER_RESPONSE));
  }
  {  // ... after the whole body went out and was read
    const std::string body(100000, 'd');
    service.Script("POST", "/drop", Reply::Dropped());
    Exchange x(service.port(), "POST", "/drop");
    ASSERT_TRUE(x.Send(static_cast<DWORD>(body.size())));
    ASSERT_TRUE(x.Write(body));
    EXPECT_FALSE(x.Receive());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INVALID_SERVER_RESPONSE));
    // The service read the whole body before dropping the connection, so it recorded all 100000
    // bytes.
    EXPECT_TRUE(service.requests().back().body == body);
  }
  {  // ... before the body is read, so the upload meets a reset connection
    const std::string body(8 << 20, 'u');
    service.Script("PUT", "/early", Reply::DroppedOnArrival());
    Exchange x(service.port(), "PUT", "/early");
    ASSERT_TRUE(x.Send(static_cast<DWORD>(body.size())));
    // Either the write or the receive may be the call that fails; both leave
    // ERROR_WINHTTP_CONNECTION_ERROR, and none of the body was recorded.
    EXPECT_FALSE(x.Write(body) && x.Receive());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_CONNECTION_ERROR));
    EXPECT_EQ(service.requests().back().body, "");
  }
  {  // the body breaks off before its announced length
    // The reply announces 10 bytes but ends after 3, so the head arrives and the failure shows up
    // in Body.
    service.Script("GET", "/cut", Reply::With(200, "abcdefghij").CutAfter(3));
    Exchange x(service.port(), "GET", "/cut");
    ASSERT_TRUE(x.Send());
    ASSERT_TRUE(x.Receive());
    EXPECT_EQ(x.Body(), std::nullopt);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_CONNECTION_ERROR));
  }
  {  // a header line longer than the transport holds
    // A header value of 300000 bytes on one line, sent as raw bytes so the service adds nothing.
    service.Script("GET", "/huge", Reply::RawBytes("HTTP/1.1 200 OK\r\nX-Huge: " + std::string(300000, 'h') +
                                                   "\r\nContent-Length: 0\r\n\r\n"));
    Exchange x(service.port(), "GET", "/huge");
    ASSERT_TRUE(x.Send());
    EXPECT_FALSE(x.Receive());
    EXPECT_EQ(GetLastError(), 12182u);  // ERROR_WINHTTP_HEADER_SIZE_OVERFLOW
  }
}

// A session without a proxy, which the caller must close, here by wrapping it in a Handle.
HINTERNET OpenSession() { return WinHttpOpen(u"zendra-test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0); }

// The reply's body, or nullopt with the failure in GetLastError.
// `withRequest`: the body goes with WinHttpSendRequest instead of a write after it.
std::optional<std::string> Fetch(HINTERNET session, int port, std::string_view verb, std::string_view target,
                                 std::string_view body = {}, bool withRequest = false) {
  // Each call opens its own connection handle on the shared session; whether the socket is new or
  // kept is up to the session.
  Exchange x(session, port, verb, target);
  // With withRequest and an empty body this falls back to Send(0) without a write, so a GET goes
  // out the same way in both modes.
  const bool sent = withRequest && !body.empty()
                        ? x.SendWith(body)
                        : x.Send(static_cast<DWORD>(body.size())) && (body.empty() || x.Write(body));
  // Receive is skipped after a failed send, so GetLastError still holds the send's failure.
  if (!sent || !x.Receive()) return std::nullopt;
  return x.Body();
}

TEST(WinHttp, ASessionKeepsItsConnectionsForItsLaterRequests) {
  TestService service;
  service.Script("GET", "/get", Reply::With(200, "got"));
  service.Script("POST", "/post", Reply::With(200, "posted"));
  Handle session(OpenSession());
  // Ten sequential requests, each read to the end before the next one, all share one connection.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Fetch(session, service.port(), "GET", "/get"), "got");
    EXPECT_EQ(Fetch(session, service.port(), "POST", "/post", "data"), "posted");
  }
  EXPECT_EQ(service.connections(), 1u);

  {  // requests open at once have a connection each, and both stay for later requests
    // Both requests are open together, so the second cannot wait for the first's connection and a
    // second one is opened.
    Exchange a(session, service.port(), "GET", "/get");
    Exchange b(session, service.port(), "GET", "/get");
    ASSERT_TRUE(a.Send() && a.Receive());
    ASSERT_TRUE(b.Send() && b.Receive());
    EXPECT_EQ(a.Body(), "got");
    EXPECT_EQ(b.Body(), "got");
  }
  EXPECT_EQ(service.connections(), 2u);
  {
    // With two connections now kept, two requests at once need no new one.
    Exchange a(session, service.port(), "GET", "/get");
    Exchange b(session, service.port(), "GET", "/get");
    ASSERT_TRUE(a.Send() && a.Receive() && b.Send() && b.Receive());
  }
  EXPECT_EQ(service.connections(), 2u);

  // A response left unread closes its connection, and the next request takes
  // one of those still open; another session has its own.
  {
    service.Script("GET", "/long", Reply::With(200, std::string(1 << 20, 'l')));
    Exchange unread(session, service.port(), "GET", "/long");
    ASSERT_TRUE(unread.Send() && unread.Receive());
  }
  EXPECT_EQ(Fetch(session, service.port(), "GET", "/get"), "got");
  Handle other(OpenSession());
  EXPECT_EQ(Fetch(other, service.port(), "GET", "/get"), "got");
  // Count: 2 before; the unread reply's connection closes, the next Fetch takes the remaining one,
  // and only the other session's request opens a third.
  EXPECT_EQ(service.connections(), 3u);
}

// A session's later requests reuse what its earlier ones set up: each goes
// out exactly as the same request does from a session of its own.
TEST(WinHttp, ARequestAfterOthersOnAKeptConnectionGoesOutAsOnItsOwn) {
  // Sized: length announced and body written; WithRequest: whole body handed to Send; Chunked:
  // caller-framed chunks written after Send.
  enum How { Sized, WithRequest, Chunked };
  struct Case {
    const char* verb;
    const char* headers;
    std::string body;
    How how;
  } cases[] = {
      {"POST", "Content-Type: application/x-protobuf\r\nAuthorization: a\r\n", "posted", WithRequest},
      {"POST", "Content-Type: application/x-protobuf\r\nAuthorization: a\r\n", "again", WithRequest},
      {"GET", "Authorization: a\r\n", "", Sized},
      {"POST", "", "no type", WithRequest},
      {"HEAD", "", "", Sized},
      {"GET", "", "", Sized},
      {"PUT", "X-One: 1\r\n", std::string(70000, 'p'), Sized},
      {"POST", "", "", Sized},
      {"PUT", "Transfer-Encoding: chunked\r\n", "5\r\nchunk\r\n0\r\n\r\n", Chunked},
      {"DELETE", "Accept: */*\r\n", "", Sized},
      {"POST", "Content-Type: text/plain\r\n", "sized", Sized},
      {"POST", "Content-Type: text/plain\r\n", "whole", WithRequest},
      {"HEAD", "", "", Sized},
      {"GET", "", "", Sized},
  };
  // Runs one case on the given session and checks the reply; a reply to HEAD carries no body, so
  // an empty one is expected.
  const auto run = [](HINTERNET session, int port, const Case& c) {
    Exchange x(session, port, c.verb, "/x");
    if (*c.headers != '\0') {
      ASSERT_TRUE(x.AddHeaders(c.headers));
    }
    ASSERT_TRUE(c.how == WithRequest ? x.SendWith(c.body)
                                     : x.Send(static_cast<DWORD>(c.body.size())) && (c.body.empty() || x.Write(c.body)));
    ASSERT_TRUE(x.Receive());
    EXPECT_EQ(x.Status(), 200u);
    EXPECT_EQ(x.Body(), std::string_view(c.verb) == "HEAD" ? "" : "ok");
  };
  TestService kept, own;
  for (const char* verb : {"GET", "HEAD", "POST", "PUT", "DELETE"}) {
    kept.Script(verb, "/x", Reply::With(200, "ok"));
    own.Script(verb, "/x", Reply::With(200, "ok"));
  }
  Handle session(OpenSession());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.headers + " " + std::to_string(c.body.size()));
    run(session, kept.port(), c);
    // A fresh session per case gives the reference request, sent on a connection nothing used
    // before.
    Handle alone(OpenSession());
    run(alone, own.port(), c);
    const auto later = kept.requests().back(), first = own.requests().back();
    EXPECT_EQ(later.method, first.method);
    EXPECT_EQ(later.body, first.body);
    // Head lines in arrival order without Host, whose port differs between the two services.
    const auto head = [](const test_support::Received& r) {
      std::string text;
      for (const auto& [name, value] : r.headers)
        if (name != "Host") text += name + ": " + value + "\n";
      return text;
    };
    EXPECT_EQ(head(later), head(first));
  }
  // All 14 requests on the kept session share one connection, while each fresh session opened its
  // own, 14 in all.
  EXPECT_EQ(kept.connections(), 1u);
  EXPECT_EQ(own.connections(), std::size(cases));
}

TEST(WinHttp, ARequestWhoseConnectionTheServerClosedGoesOutAgainOnlyWhenThatIsSafe) {
  enum Before { Fresh, Kept, Closed };  // a new connection, or an earlier request's, kept or closed unannounced
  // replies answer successive /x requests in turn; sent is how many times /x reached the service.
  struct Case {
    const char* name;
    Before before;
    const char* verb;
    std::vector<Reply> replies;
    std::optional<std::string> body;  // nullopt: the request fails with `error`
    DWORD error;
    std::size_t sent;
  } cases[] = {
      {"GET after an unannounced close", Closed, "GET", {Reply::With(200, "fine")}, "fine", 0, 1},
      {"POST after an unannounced close", Closed, "POST", {Reply::With(200, "fine")}, "fine", 0, 1},
      {"GET dropped", Fresh, "GET", {Reply::Dropped(), Reply::With(200, "again")}, std::nullopt,
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 1},
      {"GET dropped on a kept connection", Kept, "GET", {Reply::Dropped(), Reply::With(200, "again")}, "again", 0, 2},
      {"POST dropped after its body", Fresh, "POST", {Reply::Dropped()}, std::nullopt,
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 1},
      {"POST dropped after its body on a kept connection", Kept, "POST", {Reply::Dropped()}, std::nullopt,
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 1},
      {"POST reset after its body", Fresh, "POST", {Reply::Reset()}, std::nullopt, ERROR_WINHTTP_CONNECTION_ERROR, 1},
      {"POST reset after its body on a kept connection", Kept, "POST", {Reply::Reset()}, std::nullopt,
       ERROR_WINHTTP_CONNECTION_ERROR, 1},
      {"PUT dropped after its body on a kept connection", Kept, "PUT", {Reply::Dropped()}, std::nullopt,
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 1},
      {"PUT after an unannounced close", Closed, "PUT", {Reply::With(200, "fine")}, "fine", 0, 1},
  };
  for (auto& c : cases) {
    for (const bool withRequest : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (withRequest ? ", the body sent with the request" : ""));
      TestService service;
      // ThenClose closes the connection after the first reply, so the kept connection is already
      // closed when /x goes out.
      service.Script("GET", "/first",
                     c.before == Closed ? Reply::With(200, "first").ThenClose() : Reply::With(200, "first"));
      service.Script(c.verb, "/x", c.replies);
      Handle session(OpenSession());
      // Kept and Closed cases first run a GET, so that /x goes out on a connection that served a
      // request before.
      if (c.before != Fresh) {
        ASSERT_EQ(Fetch(session, service.port(), "GET", "/first"), "first");
      }
      // The server's close reaches the client before the next request goes out:
      // a close that crosses a request on the wire is a break like the others.
      if (c.before == Closed) {
        ASSERT_TRUE(service.WaitForClosed(1));
      }
      // GET sends no body and other verbs send data, which every recorded /x request must carry in
      // full.
      const std::string body = std::string_view(c.verb) == "GET" ? "" : "data";
      const auto got = Fetch(session, service.port(), c.verb, "/x", body, withRequest);
      EXPECT_EQ(got, c.body);
      if (!c.body) {
        EXPECT_EQ(GetLastError(), c.error);
      }
      // A retry shows as 2: only the GET dropped on a kept connection goes out again and gets the
      // second reply. Requests with a body, and anything on a fresh connection, fail after one
      // try.
      EXPECT_EQ(service.sent("/x"), c.sent);
      for (const auto& seen : service.requests("/x")) EXPECT_EQ(seen.body, body);
    }
  }
}

// Bytes that are not HTTP where a reply should begin: the server's reply is
// invalid, on a new connection as on one kept from an earlier request.
TEST(WinHttp, AReplyThatIsNotHttpIsAnInvalidServerResponse) {
  for (const bool kept : {false, true}) {
    for (const char* verb : {"GET", "POST"}) {
      SCOPED_TRACE(std::string(verb) + (kept ? " on a kept connection" : " on a new connection"));
      TestService service;
      service.Script("GET", "/first", Reply::With(200, "first"));
      service.Script(verb, "/x", Reply::RawBytes("SSH-2.0-OpenSSH_9.2\r\nnot a status line\r\n\r\n"));
      Handle session(OpenSession());
      if (kept) {
        ASSERT_EQ(Fetch(session, service.port(), "GET", "/first"), "first");
      }
      EXPECT_EQ(Fetch(session, service.port(), verb, "/x", std::string_view(verb) == "GET" ? "" : "data"),
                std::nullopt);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INVALID_SERVER_RESPONSE));
      // The request went out once and was not retried, and no second connection was opened, even
      // after a kept one.
      EXPECT_EQ(service.sent("/x"), 1u);
      EXPECT_EQ(service.connections(), 1u);
    }
  }
}

TEST(WinHttp, ReceiveTimeOutBoundsTheSilenceBetweenBytes) {
  const std::string body(2100, 's');
  struct Case {
    const char* name;
    Reply reply;
    DWORD timeout;
    DWORD error;  // 0: the whole body arrives
  } cases[] = {
      // 2.1 s in all at the least, against a time-out of 2 s that no gap of 50 ms comes near.
      {"steady", Reply::With(200, body).Slowly(50, std::chrono::milliseconds(50)), 2000, 0},
      // The body in one piece after a silence many times the time-out, yet shorter
      // than the default of 30 s, which would let it through. The service's end
      // cuts the silence short, so the test never waits it out.
      {"stalling body", Reply::Chunked(200, body, 100).Slowly(4096, std::chrono::seconds(20)), 300,
       ERROR_WINHTTP_TIMEOUT},
  };
  TestService service;
  std::size_t replies = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("GET", "/slow", c.reply);
    Exchange x(service.port(), "GET", "/slow");
    // The time-outs are 0 to resolve, 60 s to connect, 30 s to send, and c.timeout milliseconds to
    // receive.
    ASSERT_TRUE(WinHttpSetTimeouts(x.request, 0, 60000, 30000, static_cast<int>(c.timeout)));
    ASSERT_TRUE(x.Send());
    // The time-out bounds the wait for the reply's head too; the head is in
    // before that wait starts, so that only the body's pace can end it.
    ASSERT_TRUE(service.WaitForReplies(++replies));
    ASSERT_TRUE(x.Receive());
    const auto received = x.Body();
    if (c.error == 0) {
      EXPECT_EQ(received, body);
    } else {
      EXPECT_EQ(received, std::nullopt);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST(WinHttp, AReplyPastTheTimeOutFailsAndTheServiceStillStopsAtOnce) {
  // The start time is taken before the service exists, so the bound covers the service's teardown.
  const auto start = std::chrono::steady_clock::now();
  {
    TestService service;
    // A reply held back for a minute against a receive time-out of 300 ms.
    service.Script("GET", "/late", Reply::With(200, "late").After(std::chrono::minutes(1)));
    Exchange x(service.port(), "GET", "/late");
    ASSERT_TRUE(WinHttpSetTimeouts(x.request, 0, 60000, 30000, 300));
    EXPECT_TRUE(x.Send());
    EXPECT_FALSE(x.Receive());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
    // A reply held by a gate nobody opens, on a connection the client keeps.
    service.Script("GET", "/held", Reply::With(200).Until(test_support::Gate()));
    // This request stays pending while the service is destroyed at the end of the block.
    Exchange held(service.port(), "GET", "/held");
    ASSERT_TRUE(held.Send());
    // Both requests reached the service before the teardown, so the teardown meets a live
    // connection and a held reply.
    ASSERT_TRUE(service.WaitForRequests(2));
  }
  // Waiting for the delay, or for the gate, would take a minute or for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(WinHttp, FollowsRedirectsButAsksForTheBodyAgain) {
  TestService service;
  // The 302 is followed inside Receive: the caller sees the final 200, and the Location's query is
  // kept.
  service.Script("GET", "/from", Reply::With(302, "", {{"Location", "/to?q=1"}}));
  service.Script("GET", "/to", Reply::With(200, "arrived"));
  {
    Exchange x(service.port(), "GET", "/from");
    ASSERT_TRUE(x.Send());
    ASSERT_TRUE(x.Receive());
    EXPECT_EQ(x.Status(), 200u);
    EXPECT_EQ(x.Body(), "arrived");
    EXPECT_EQ(service.requests().back().target, "/to?q=1");
  }
  // 307 keeps the method and the body, which only the caller can write again.
  service.Script("POST", "/old", Reply::With(307, "", {{"Location", "/new"}}));
  service.Script("POST", "/new", Reply::With(200, "posted"));
  Exchange x(service.port(), "POST", "/old");
  ASSERT_TRUE(x.Send(4));
  ASSERT_TRUE(x.Write("data"));
  // The 307 cannot be followed without the body, so Receive fails. The same request handle is then
  // sent and written again, and this time it reaches /new.
  EXPECT_FALSE(x.Receive());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_RESEND_REQUEST));
  ASSERT_TRUE(x.Send(4));
  ASSERT_TRUE(x.Write("data"));
  ASSERT_TRUE(x.Receive());
  EXPECT_EQ(x.Body(), "posted");
  EXPECT_EQ(service.requests().back().target, "/new");
  EXPECT_EQ(service.requests().back().body, "data");
}

TEST(WinHttp, RedirectToAnotherHostDropsTheAuthorizationHeader) {
  TestService service;
  const std::string elsewhere = "http://localhost:" + std::to_string(service.port()) + "/there";
  service.Script("GET", "/here", Reply::With(302, "", {{"Location", elsewhere}}));
  service.Script("GET", "/there", Reply::With(200, "ok"));
  Exchange x(service.port(), "GET", "/here");
  ASSERT_TRUE(x.AddHeaders("Authorization: secret\r\n"));
  ASSERT_TRUE(x.Send());
  ASSERT_TRUE(x.Receive());
  EXPECT_EQ(x.Status(), 200u);
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Authorization"), "secret");
  // The first request carried the header; the redirected one does not.
  EXPECT_EQ(requests[1].HeaderCount("Authorization"), 0u);
}

TEST(WinHttp, ProxyChallengeIsAnsweredWithCredentialsOnResend) {
  TestService origin;
  origin.Script("GET", "/through", Reply::With(200, "via proxy"));
  // The proxy accepts user and pass and offers the listed schemes in that order.
  TestProxy proxy("user", "pass", {"NTLM", "Basic realm=\"zendra-test\""});
  Exchange x(origin.port(), "GET", "/through", false, WINHTTP_ACCESS_TYPE_NAMED_PROXY, W(proxy.address()));
  ASSERT_TRUE(x.Send());
  ASSERT_TRUE(x.Receive());
  ASSERT_EQ(x.Status(), 407u);
  DWORD supported = 0, first = 0, target = 0;
  // first is the first scheme offered, NTLM; the test answers with Basic, which is also supported.
  ASSERT_TRUE(WinHttpQueryAuthSchemes(x.request, &supported, &first, &target));
  EXPECT_EQ(supported, static_cast<DWORD>(WINHTTP_AUTH_SCHEME_NTLM | WINHTTP_AUTH_SCHEME_BASIC));
  EXPECT_EQ(first, static_cast<DWORD>(WINHTTP_AUTH_SCHEME_NTLM));
  EXPECT_EQ(target, static_cast<DWORD>(WINHTTP_AUTH_TARGET_PROXY));
  ASSERT_TRUE(WinHttpSetCredentials(x.request, target, WINHTTP_AUTH_SCHEME_BASIC, u"user", u"pass", nullptr));
  ASSERT_TRUE(x.Send());
  ASSERT_TRUE(x.Receive());
  EXPECT_EQ(x.Status(), 200u);
  EXPECT_EQ(x.Body(), "via proxy");
  const auto seen = proxy.requests();
  ASSERT_EQ(seen.size(), 2u);
  // Through a proxy, the request line carries the origin's absolute URL.
  EXPECT_EQ(seen[0].target, origin.url() + "/through");
  EXPECT_EQ(seen[1].Header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
  // The credentials reach only the proxy; the forwarded request lacks them.
  EXPECT_EQ(origin.requests().at(0).HeaderCount("Proxy-Authorization"), 0u);
}

TEST(WinHttp, ProxyListsAndBypassListsChooseTheRoute) {
  TestService origin;
  origin.Script("GET", "/r", Reply::With(200, "direct"));
  TestProxy proxy("u", "p");
  struct Case {
    std::string proxy, bypass;
    // via_proxy: the request reaches the proxy, which answers 407 without credentials; otherwise
    // the origin answers 200.
    bool via_proxy;
  } cases[] = {
      {proxy.address(), "", true},
      {"http=" + proxy.address() + ";https=127.0.0.1:1", "", true},
      {"https=" + proxy.address(), "", false},  // no entry for http
      {proxy.address(), "127.0.0.*", false},
      {proxy.address(), "<local>;other", true},
      {proxy.address(), "example.com; 127.0.0.1:" + std::to_string(origin.port()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proxy + " / " + c.bypass);
    const std::size_t before = proxy.requests().size();
    Exchange x(origin.port(), "GET", "/r", false, WINHTTP_ACCESS_TYPE_NAMED_PROXY, W(c.proxy), W(c.bypass));
    ASSERT_TRUE(x.Send());
    ASSERT_TRUE(x.Receive());
    EXPECT_EQ(x.Status(), c.via_proxy ? 407u : 200u);
    // The proxy's count rises by one exactly when the route goes through it.
    EXPECT_EQ(proxy.requests().size(), before + (c.via_proxy ? 1 : 0));
  }
}

// Written by OnStatus on a secure failure and reset before each TLS send.
DWORD secure_failure_flags = 0;
DWORD_PTR secure_failure_context = 0;
// Takes only secure-failure notifications with a DWORD payload. The payload holds the failure
// flags, and context is the value given to WinHttpSendRequest.
void WINAPI OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && length == sizeof(DWORD)) {
    secure_failure_flags = *static_cast<DWORD*>(info);
    secure_failure_context = context;
  }
}

// Sends a GET over TLS to a service with the certificate; `flags` are the
// secure-failure flags expected, 0 when the request must go through.
void ExpectTls(const TestCertificate& certificate, DWORD ignore, DWORD flags) {
  // ignore: security flags set on the request before sending; 0 leaves the defaults.
  TestService service(certificate);
  service.Script("GET", "/tls", Reply::With(200, "secret"));
  Exchange x(service.port(), "GET", "/tls", true);
  if (ignore != 0) {
    ASSERT_TRUE(WinHttpSetOption(x.request, WINHTTP_OPTION_SECURITY_FLAGS, &ignore, sizeof(ignore)));
  }
  // The callback is registered on the request handle for secure failures only.
  ASSERT_NE(WinHttpSetStatusCallback(x.request, OnStatus, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0),
            WINHTTP_INVALID_STATUS_CALLBACK);
  secure_failure_flags = 0;
  // The context 42 must come back unchanged in the callback.
  const bool sent = WinHttpSendRequest(x.request, nullptr, 0, nullptr, 0, 0, 42);
  if (flags == 0) {
    ASSERT_TRUE(sent) << GetLastError();
    ASSERT_TRUE(x.Receive());
    EXPECT_EQ(x.Body(), "secret");
    EXPECT_EQ(secure_failure_flags, 0u);
  } else {
    EXPECT_FALSE(sent);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_SECURE_FAILURE));
    EXPECT_EQ(secure_failure_flags, flags);
    EXPECT_EQ(secure_failure_context, 42u);
    // The handshake failed, so no request reached the service.
    EXPECT_EQ(service.request_count(), 0u);
  }
}

TEST(WinHttp, CertificateProblemsAreReportedUnlessIgnored) {
  struct Case {
    const char* name;
    TestCertificate::Options options;
    DWORD ignore;
    DWORD flags;  // 0: the request goes through
  } cases[] = {
      {"self-signed", {}, 0, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA},
      {"wrong name, expired", {"other", {"other.example"}, {}, true}, 0,
       WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID |
           WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID},
      {"wrong name, only the CA ignored", {"other", {"other.example"}, {}, false}, SECURITY_FLAG_IGNORE_UNKNOWN_CA,
       WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID},
      {"self-signed, CA ignored", {}, SECURITY_FLAG_IGNORE_UNKNOWN_CA, 0},
      {"everything ignored", {"other", {"other.example"}, {}, true}, SECURITY_FLAG_IGNORE_ALL_CERT_ERRORS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTls(TestCertificate::Make(c.options), c.ignore, c.flags);
  }
}

// A server certificate that the CA issues for the given subject alternative
// names. Every test CA has the same name: the key identifier tells them apart.
TestCertificate IssuedBy(const ztest::TestCa& ca, std::initializer_list<ztest::Der> names) {
  ztest::CertificateOrder order = ztest::Order({{ztest::oid::kCommonName, "zendra test server"}});
  order.extensions.push_back({"2.5.29.17", ztest::der::Sequence(names)});
  order.extensions.push_back(ca.AuthorityKeyId(false));
  // The CA signs the order, and only the PEM certificate and key are kept for the service.
  const ztest::IssuedCertificate issued = ca.Issue(order);
  TestCertificate certificate;
  certificate.certificate_pem = issued.pem;
  certificate.key_pem = issued.keyPem;
  return certificate;
}

TEST(WinHttp, CertificatesFromAPlatformRootStoreAreTrusted) {
  // The platform home is temporary, so the certificates installed below stay within this test.
  ztest::TemporaryPlatformHome home;
  ztest::TestCa machine_root, user_root, unknown;
  // The third CA is installed nowhere, so certificates it issues must fail with INVALID_CA.
  ztest::Install(machine_root.certificate(), ztest::StoreLocation::Machine, "ROOT", false);
  ztest::Install(user_root.certificate(), ztest::StoreLocation::User, "Root", false, true);  // PEM, name in other case
  const ztest::Der loopback = ztest::der::Tlv(0x87, {127, 0, 0, 1});  // iPAddress
  const std::string_view other = "other.example";
  const ztest::Der elsewhere = ztest::der::Tlv(0x82, ztest::Der(other.begin(), other.end()));  // dNSName
  struct Case {
    const char* name;
    TestCertificate certificate;
    DWORD flags;
  } cases[] = {
      {"machine root", IssuedBy(machine_root, {loopback}), 0},
      {"user root", IssuedBy(user_root, {loopback}), 0},
      {"wrong name", IssuedBy(machine_root, {elsewhere}), WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID},
      {"unknown CA", IssuedBy(unknown, {loopback}), WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTls(c.certificate, 0, c.flags);
  }
}

// Narrows each UTF-16 unit to char up to the NUL and frees the string with GlobalFree, as the
// proxy configuration strings need; a null pointer gives an empty string.
std::string Take(LPWSTR text) {
  std::string out;
  for (LPWSTR p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  GlobalFree(text);
  return out;
}

TEST(WinHttp, CurrentUserProxyComesFromTheEnvironment) {
  const ztest::EnvironmentVariable http("http_proxy", "http://user:pw@proxy.example:3128/");
  const ztest::EnvironmentVariable https("https_proxy", "secure.example:443");
  const ztest::EnvironmentVariable bypass("no_proxy", "localhost, .corp.example");
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  ASSERT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
  EXPECT_FALSE(config.fAutoDetect);
  EXPECT_EQ(config.lpszAutoConfigUrl, nullptr);
  // The http URL loses its scheme, credentials and path, and each variable becomes a scheme=
  // entry.
  EXPECT_EQ(Take(config.lpszProxy), "http=proxy.example:3128;https=secure.example:443");
  // The comma-separated list becomes semicolon-separated, and the leading-dot domain becomes a *.
  // wildcard.
  EXPECT_EQ(Take(config.lpszProxyBypass), "localhost;*.corp.example");

  // With both proxy variables removed there is no proxy; no_proxy alone does not make one.
  unsetenv("http_proxy");
  unsetenv("https_proxy");
  ASSERT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
  EXPECT_EQ(config.lpszProxy, nullptr);

  // Automatic discovery finds nothing, and the default configuration is direct.
  Handle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0));
  WINHTTP_AUTOPROXY_OPTIONS options{};
  options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
  WINHTTP_PROXY_INFO info{};
  // No source answers automatic discovery, so it fails with its own code.
  EXPECT_FALSE(WinHttpGetProxyForUrl(session, u"http://example.com/", &options, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_AUTODETECTION_FAILED));
  ASSERT_TRUE(WinHttpGetDefaultProxyConfiguration(&info));
  EXPECT_EQ(info.dwAccessType, static_cast<DWORD>(WINHTTP_ACCESS_TYPE_NO_PROXY));
  EXPECT_EQ(info.lpszProxy, nullptr);
}

TEST(WinHttp, StaleAndWrongHandlesAreRefused) {
  HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  // A session handle where a connection handle is expected is refused by its type.
  EXPECT_EQ(WinHttpOpenRequest(session, u"GET", u"/", nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE));
  EXPECT_TRUE(WinHttpCloseHandle(session));
  // A second close fails, since the handle value is no longer valid after the first.
  EXPECT_FALSE(WinHttpCloseHandle(session));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD flags = 0;
  // Any call on the closed handle fails the same way.
  EXPECT_FALSE(WinHttpSetOption(session, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof(flags)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
