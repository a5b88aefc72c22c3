/*
 * Runs HttpClient against a local TestService, and a TestProxy where needed, that answers scripted
 * replies per method and path and records what arrived. The service is then asked what it saw.
 * BodyText, Content and Send turn responses and request bodies into strings and memory streams so
 * each test reads as text in, text out. The tests cover base-address resolution and default
 * headers, head and body framings, the body-size limit and body sinks, request bodies and resends.
 * They also cover proxy credentials, certificate checking, how transport failures are named, and
 * many sends in flight on one client.
 */
#include "foundation/libhttp/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/iostreams/hex_transform.h"
#include "foundation/iostreams/iostreams_exception.h"
#include "foundation/iostreams/memory_stream.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/libhttp/libhttp_exception.h"
#include "support/environment.h"
#include "support/test_service.h"

namespace libhttp {
namespace {

using test_support::Gate;
using test_support::Received;
using test_support::Reply;
using test_support::TestCertificate;
using test_support::TestProxy;
using test_support::TestService;

std::string BodyText(const HttpResponse& response) {
  if (!response.body) return "<none>";
  std::string text(response.body->size(), '\0');
  response.body->read(std::as_writable_bytes(std::span(text.data(), text.size())));
  return text;
}

// Copies only text.size() bytes, since a string_view need not end in a terminator. The memory
// stream then owns the bytes it serves as the request content.
std::unique_ptr<HttpContent> Content(std::string_view text) {
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return std::make_unique<RequestStreamContent>(std::make_unique<iostreams::MemoryStream<std::byte>>(std::move(bytes)));
}

// send fills a response passed by reference; this wrapper returns that response by value so a call
// fits in an expression.
HttpResponse Send(const HttpClient& client, HttpRequest& request) {
  HttpResponse response;
  client.send(response, request);
  return response;
}

// The base ends in "api/" and the relative path begins with "/", yet the result is
// "/api/V2/GetMyUser". So the base path is kept, and the space in the query goes out as %20.
TEST(HttpClient, ResolvesAgainstTheBaseAndSendsDefaultHeadersOnce) {
  TestService service;
  service.Script("GET", "/api/V2/GetMyUser", Reply::With(200, "me", {{"X-Reply", "1"}}));
  HttpClient client;
  client.set_base_address(service.url() + "/api/");
  client.headers().add("User-Agent", "agent");
  client.headers().add("Authorization", "token");
  HttpRequest request(HttpMethod::Get, Uri::parse("/V2/GetMyUser?x=a b", false));
  request.headers.add("user-agent", "mine");
  // The request is sent twice, so the client's default headers must not pile up in request.headers
  // from one send to the next.
  for (int i = 0; i < 2; ++i) {
    const HttpResponse response = Send(client, request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.get("x-reply"), "1");
    EXPECT_EQ(BodyText(response), "me");
  }
  // send rewrites request.uri in place to the resolved absolute address, taking the service's host
  // and port.
  EXPECT_EQ(request.uri.host, "127.0.0.1");
  EXPECT_EQ(request.uri.port, service.port());
  ASSERT_EQ(service.request_count(), 2u);
  for (const auto& seen : service.requests()) {
    EXPECT_EQ(seen.target, "/api/V2/GetMyUser?x=a%20b");
    // Header names match without regard to case. The request's own value comes first and the
    // client's default is joined after ", ".
    EXPECT_EQ(seen.Header("User-Agent"), "mine, agent");
    EXPECT_EQ(seen.Header("Authorization"), "token");
  }
}

// The head is first asked for into a fixed buffer; one that outgrows it is
// asked for again at its own size, and either way arrives whole.
TEST(HttpClient, ReplyHeadsArriveWholeWhateverTheirLength) {
  TestService service;
  HttpClient client;
  client.set_base_address(service.url());
  // The head is read into a fixed buffer that a long head can outgrow. These lengths run from
  // small to well past a few kilobytes, and the head must arrive whole each time.
  for (const std::size_t length : {10u, 1000u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string value(length, 'v');
    // X-After follows the long value, so a head cut at the buffer's end would lose it.
    service.Script("GET", "/h", Reply::With(200, "body", {{"X-Long", value}, {"X-After", "last"}}));
    HttpRequest request(HttpMethod::Get, Uri::parse("/h", false));
    const HttpResponse response = Send(client, request);
    EXPECT_EQ(response.headers.get("X-Long"), value);
    EXPECT_EQ(response.headers.get("X-After"), "last");
    EXPECT_EQ(BodyText(response), "body");
  }
}

// Each case starts from a valid base, so each refusal can be checked against the address still in
// force.
TEST(HttpClient, BaseAddressMustBeAbsoluteHttpWithoutQuery) {
  struct Case {
    const char* text;
    const char* message;  // null: accepted
  } cases[] = {
      {"/relative", "base address must be absolute"},
      {"http://h/?q=1", "cant set base address with query"},
      {"127.0.0.1:8080", "base address must begin with http:// or https://"},
      {"http:/x", "base address must begin with http:// or https://"},
      {"//h/api/", "base address must begin with http:// or https://"},
      {"ftp://h:21/", "base address scheme must be http or https"},
      {"file://h/x", "base address scheme must be http or https"},
      {"HTTPS://h/api/", nullptr},
      {"Http://h:8080", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HttpClient client;
    client.set_base_address("http://good/api/");
    if (c.message == nullptr) {
      client.set_base_address(c.text);
      // Both accepted forms show that the scheme is matched without regard to case.
      EXPECT_EQ(client.base()->host, "h");
      continue;
    }
    try {
      client.set_base_address(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const LibHttpException& e) {
      // Every refusal carries code 31 and differs only in its message.
      EXPECT_EQ(e.code, 31);
      EXPECT_EQ(e.message, c.message);
    }
    // The refused address never takes the place of the one in force.
    ASSERT_TRUE(client.base().has_value());
    EXPECT_EQ(client.base()->host, "good");
    EXPECT_EQ(client.base()->path, "api/");
  }
}

TEST(HttpClient, ResponseBodies) {
  // With kChunk as the memory stream's chunk size, the "past a stream chunk" body of 2 * kChunk +
  // 1 bytes needs three chunks.
  constexpr std::size_t kChunk = iostreams::MemoryStream<std::byte>::kDefaultChunkSize;
  struct Case {
    const char* name;
    Reply reply;
    std::string body;
  } cases[] = {
      {"sized", Reply::With(200, "sized"), "sized"},
      {"chunked", Reply::Chunked(200, std::string(30000, 'c'), 4096), std::string(30000, 'c')},
      {"past a stream chunk", Reply::With(200, std::string(kChunk * 2 + 1, 'p')), std::string(kChunk * 2 + 1, 'p')},
      {"close-delimited", Reply::CloseDelimited(200, "to the end"), "to the end"},
      {"empty", Reply::With(404, "", {{"Content-Type", "text/plain"}}), ""},
      {"absent", Reply::CloseDelimited(204, ""), "<none>"},
  };
  // An empty 404 with its own length gives an empty stream, while a close-delimited 204 gives no
  // stream at all.
  TestService service;
  HttpClient client;
  client.set_base_address(service.url());
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("GET", "/b", c.reply);
    HttpRequest request(HttpMethod::Get, Uri::parse("/b", false));
    const HttpResponse response = Send(client, request);
    EXPECT_EQ(response.status, c.reply.status);
    const std::string body = BodyText(response);
    // Comparing with == and printing only the size keeps a 30000-byte mismatch out of the log.
    EXPECT_TRUE(body == c.body) << body.size();
    if (response.body) {
      EXPECT_EQ(response.body->position(), response.body->size());
      // A small body takes the memory of its size, not a whole chunk.
      const auto& stream = dynamic_cast<const iostreams::MemoryStream<std::byte>&>(*response.body);
      if (body.size() <= kChunk) {
        EXPECT_EQ(stream.capacity(), body.size());
      }
    }
  }
  // The first four replies share one connection, and the close-delimited fourth ends it. "empty"
  // and "absent" then use a second connection, which makes two.
  EXPECT_EQ(service.connections(), 2u);  // the close-delimited body ends its connection
}

TEST(HttpClient, RefusesAnAnnouncedBodyOfTwoGigabytes) {
  // 0x80000000 is 2147483648 bytes, which is 2 GiB.
  static_assert(HttpClient::kBodyLimit == 0x80000000ull);
  // Every reply is cut after three bytes: one refused for its announced length
  // is refused before any of it is read, and one byte less is read and fails
  // at the cut, which shows the limit a client has by default.
  struct Case {
    const char* length;
    bool refused;
  } cases[] = {{"10737418240", true}, {"99999999999999999999999", true}, {"2147483648", true}, {"2147483647", false}};
  TestService service;
  HttpClient client;
  client.set_base_address(service.url());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    service.Script("GET", "/declared", Reply::With(200, "abc", {{"Content-Length", c.length}}).CutAfter(3));
    HttpRequest request(HttpMethod::Get, Uri::parse("/declared", false));
    HttpResponse response;
    try {
      client.send(response, request);
      ADD_FAILURE() << "read " << (response.body ? response.body->size() : 0) << " bytes";
    } catch (const iostreams::IOStreamsException& e) {
      EXPECT_TRUE(c.refused) << "refused with " << e.code;
      // Every refusal by announced length carries code 8.
      EXPECT_EQ(e.code, 8);
    } catch (const liberror::SystemException& e) {
      // A length below the limit starts the read, and the cut after three bytes then fails with a
      // system error.
      EXPECT_FALSE(c.refused) << e.what();
    }
  }
}

// Keeps what it is given and the pieces' largest size; takes 200 replies only.
class RecordingSink : public BodySink {
 public:
  // A reply the sink does not accept stays in memory, as the sink test shows for a 404.
  bool accepts(const HttpResponse& response) override { return response.status == 200; }
  void write(std::span<const std::byte> data) override {
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    // largest records the biggest single piece written, which shows whether bodies arrive in
    // pieces.
    largest = std::max(largest, data.size());
  }
  std::string bytes;
  std::size_t largest = 0;
};

// The same check runs on the bytes as they arrive, whatever the framing and
// wherever the body goes; a lowered limit keeps the bodies small.
TEST(HttpClient, RefusesABodyAsItArrivesOnceItReachesTheLimit) {
  // 4 << 20 is 4194304 bytes. Lowering the limit to this keeps the test from moving gigabytes.
  constexpr std::size_t kLimit = 4 << 20;
  struct Case {
    const char* name;
    Reply reply;
    bool refused;
    bool sunk;
  } cases[] = {
      {"chunked, one byte short", Reply::Chunked(200, std::string(kLimit - 1, 'x'), 65536), false, false},
      {"chunked, at the limit", Reply::Chunked(200, std::string(kLimit, 'x'), 65536), true, false},
      {"chunked, far past it", Reply::Chunked(200, std::string(1 << 20, 'x')).Repeat(64), true, false},
      {"close-delimited, past it", Reply::CloseDelimited(200, std::string(kLimit + 100, 'x')), true, false},
      {"sized, one byte short", Reply::With(200, std::string(kLimit - 1, 'x')), false, false},
      {"sized, at the limit", Reply::With(200, std::string(kLimit, 'x')), true, false},
      {"into a sink, one byte short", Reply::Chunked(200, std::string(kLimit - 1, 'x'), 65536), false, true},
      {"into a sink, past it", Reply::Chunked(200, std::string(1 << 20, 'x')).Repeat(8), true, true},
  };
  TestService service;
  HttpClient client;
  // The lowered limit must be in force before any send.
  client.set_body_limit_for_testing(kLimit);
  client.set_base_address(service.url());
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("GET", "/body", c.reply);
    RecordingSink sink;
    HttpRequest request(HttpMethod::Get, Uri::parse("/body", false));
    if (c.sunk) request.sink = &sink;
    HttpResponse response;
    try {
      client.send(response, request);
      EXPECT_FALSE(c.refused) << "read " << (response.body ? response.body->size() : 0) << " bytes";
      // An accepted body arrives whole, kLimit - 1 bytes, whether it went to memory or to the
      // sink.
      EXPECT_EQ(c.sunk ? sink.bytes.size() : BodyText(response).size(), kLimit - 1);
    } catch (const iostreams::IOStreamsException& e) {
      EXPECT_TRUE(c.refused);
      EXPECT_EQ(e.code, 8);
      // Stopped before the piece that would reach the limit was kept.
      EXPECT_LT(response.body ? response.body->size() : 0, kLimit);
      EXPECT_LT(sink.bytes.size(), kLimit);
    }
  }
}

TEST(HttpClient, ASinkTakesTheBodiesItAcceptsAsTheyArrive) {
  // The bytes vary with their position, so a piece that is dropped, repeated or out of order
  // breaks the comparison. The size of 3 * kChunk + 17 spans four stream chunks.
  std::string big(3 * iostreams::MemoryStream<std::byte>::kDefaultChunkSize + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    const char* name;
    Reply reply;
    bool sunk;
    std::string body;  // in the sink when sunk, else in memory
  } cases[] = {
      {"sized, several stream chunks", Reply::With(200, big), true, big},
      {"chunked", Reply::Chunked(200, big, 100000), true, big},
      {"close-delimited", Reply::CloseDelimited(200, big), true, big},
      {"empty", Reply::With(200, ""), true, ""},
      {"refused", Reply::With(404, "not here"), false, "not here"},
      {"no body at all", Reply::CloseDelimited(204, ""), false, "<none>"},
  };
  TestService service;
  HttpClient client;
  client.set_base_address(service.url());
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("GET", "/b", c.reply);
    RecordingSink sink;
    HttpRequest request(HttpMethod::Get, Uri::parse("/b", false));
    request.sink = &sink;
    const HttpResponse response = Send(client, request);
    // response.sunk reports whether the sink took this response's body.
    EXPECT_EQ(response.sunk, c.sunk);
    EXPECT_TRUE((c.sunk ? sink.bytes : BodyText(response)) == c.body);
    if (c.sunk) {
      EXPECT_FALSE(response.body);
      // Pieces as the transport hands them over, never the whole body at once.
      EXPECT_LE(sink.largest, std::size_t{1} << 20);
    } else {
      EXPECT_TRUE(sink.bytes.empty());
    }
  }

  // A body cut short fails the send as it does without a sink, after the
  // sink was given what did arrive.
  service.Script("GET", "/cut", Reply::With(200, big).CutAfter(big.size() / 2));
  // Returns the failure's code and context, so a send with a sink and one without can be compared
  // as strings.
  const auto failure = [&](BodySink* with) {
    HttpRequest request(HttpMethod::Get, Uri::parse("/cut", false));
    request.sink = with;
    try {
      Send(client, request);
    } catch (const liberror::SystemException& e) {
      return std::to_string(e.code) + " " + e.context;
    }
    return std::string("no failure");
  };
  RecordingSink sink;
  EXPECT_EQ(failure(&sink), failure(nullptr));
  // rfind with position 0 is a prefix test: the failure's text must begin with code 12030.
  EXPECT_EQ(failure(nullptr).rfind("12030 ", 0), 0u);
  // The sink holds a prefix of the body no longer than the half that was sent, with nothing
  // invented past the cut.
  EXPECT_TRUE(sink.bytes == big.substr(0, sink.bytes.size())) << sink.bytes.size();
  EXPECT_LE(sink.bytes.size(), big.size() / 2);
}

TEST(HttpClient, SendsSizedAndChunkedBodies) {
  TestService service;
  service.Script("POST", "/up", Reply::With(200));
  HttpClient client;
  client.set_base_address(service.url());
  const std::string body(25000, 'q');
  {
    HttpRequest request(HttpMethod::Post, Uri::parse("/up", false));
    request.headers.add("Content-Type", "application/x-protobuf");
    request.content = Content(body);
    EXPECT_EQ(Send(client, request).status, 200);
  }
  {
    HttpRequest request(HttpMethod::Post, Uri::parse("/up", false));
    request.headers.add("Transfer-Encoding", "chunked");
    request.content = Content(body);
    // The framing header is given on both the request and its content. The service sees one
    // "chunked", not two values joined as User-Agent was joined earlier.
    request.content->headers.add("Transfer-Encoding", "Chunked");
    EXPECT_EQ(Send(client, request).status, 200);
  }
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 2u);
  // The length is derived from the content: 25000 bytes give "25000".
  EXPECT_EQ(seen[0].Header("Content-Length"), "25000");
  EXPECT_TRUE(seen[0].body == body);
  EXPECT_EQ(seen[1].Header("Transfer-Encoding"), "chunked");
  EXPECT_TRUE(seen[1].body == body);
}

// Bodies that go with the request and bodies written in pieces after it
// arrive alike; a send that fails before the request goes out leaves the
// body whole for the next send of the same request.
TEST(HttpClient, EveryBodyArrivesWholeWhateverItsSize) {
  TestService service;
  service.Script("PUT", "/up", Reply::With(200));
  HttpClient client;
  client.set_base_address(service.url());
  // A body of 1 byte and bodies of 10239, 10240 and 10241 bytes must each arrive byte for byte,
  // with a matching Content-Length.
  for (const std::size_t size : {std::size_t{1}, std::size_t{10239}, std::size_t{10240}, std::size_t{10241}}) {
    SCOPED_TRACE(size);
    const std::string body(size, 'p');
    HttpRequest request(HttpMethod::Put, Uri::parse("/up", false));
    request.content = Content(body);
    EXPECT_EQ(Send(client, request).status, 200);
    const auto seen = service.requests().back();
    EXPECT_EQ(seen.Header("Content-Length"), std::to_string(size));
    EXPECT_TRUE(seen.body == body) << seen.body.size();
  }

  const test_support::RefusedPort refused;
  HttpClient nowhere;
  nowhere.set_base_address(refused.url());
  HttpRequest request(HttpMethod::Put, Uri::parse("/up", false));
  request.content = Content("all of it");
  try {
    Send(nowhere, request);
    FAIL();
  } catch (const liberror::SystemException& e) {
    // The send fails in WinHttpSendRequest before the request goes out, so the content stream must
    // still be whole for the next send.
    EXPECT_EQ(e.code, 12029);
    EXPECT_EQ(e.context, "WinHttpSendRequest");
  }
  // The failed send may have rewritten request.uri against the refused port's base. Parsing it
  // again lets the second client's base apply.
  request.uri = Uri::parse("/up", false);
  EXPECT_EQ(Send(client, request).status, 200);
  // The full body arrives, so the failed send consumed none of it.
  EXPECT_EQ(service.requests().back().body, "all of it");
}

TEST(HttpClient, ResendsThreeTimesThenGivesUp) {
  TestService service;
  const Reply again = Reply::With(307, "", {{"Location", "/r"}});
  HttpClient client;
  client.set_base_address(service.url());
  {
    // Three 307 replies and then a 200 make four requests, and each carries the whole body, so the
    // content is replayed for every resend.
    service.Script("POST", "/r", std::vector<Reply>{again, again, again, Reply::With(200, "done")});
    HttpRequest request(HttpMethod::Post, Uri::parse("/r", false));
    request.content = Content("body");
    const HttpResponse response = Send(client, request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(service.request_count(), 4u);
    for (const auto& seen : service.requests()) EXPECT_EQ(seen.body, "body");
  }
  service.Script("POST", "/r", again);
  HttpRequest request(HttpMethod::Post, Uri::parse("/r", false));
  request.content = Content("body");
  try {
    Send(client, request);
    FAIL();
  } catch (const liberror::SystemException& e) {
    // With only 307 replies, the first request and three resends make four, and then the send
    // fails with this context. That brings the total to 4 + 4 = 8.
    EXPECT_EQ(e.code, 12032);
    EXPECT_EQ(e.context, "Too many retries");
  }
  EXPECT_EQ(service.request_count(), 8u);
}

TEST(HttpClient, AnswersAProxyChallengeWithTheConfiguredCredentials) {
  TestService origin;
  origin.Script("GET", "/p", Reply::With(200, "through"));
  TestProxy proxy("user", "secret");
  struct Case {
    const char *user, *password;
    int status;
    std::size_t proxy_requests;
  } cases[] = {
      {"user", "secret", 200, 2},  // 407, then Basic
      {"", "", 407, 1},            // no credentials: the 407 comes back at once
      {"user", "wrong", 407, 2},   // Basic refused, no scheme left
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + std::string("/") + c.password);
    HttpClient client;
    ProxySettings settings;
    // The address is widened one char at a time, which holds only because it is plain ASCII.
    settings.access_type = 3;
    const std::string address = proxy.address();
    settings.proxy = std::u16string(address.begin(), address.end());
    settings.user = c.user;
    settings.password = c.password;
    client.set_proxy_settings(settings);
    HttpRequest request(HttpMethod::Get, Uri::parse(origin.url() + "/p", false));
    const HttpResponse response = Send(client, request);
    EXPECT_EQ(response.status, c.status);
    if (c.status == 407) {
      // The proxy's own 407 body reaches the caller unchanged.
      EXPECT_EQ(BodyText(response), "proxy authentication required");
    }
    // Subtracting the running total counts only this case's requests at the proxy.
    EXPECT_EQ(proxy.requests().size() - before, c.proxy_requests);
    before = proxy.requests().size();
  }
}

TEST(HttpClient, DiscoveredProxyComesFromTheEnvironment) {
  TestService origin;
  origin.Script("GET", "/d", Reply::With(200, "direct"));
  TestProxy proxy;
  HttpClient client;
  ProxySettings settings;
  // With access_type 0, the proxy is looked up per send: the first send goes direct, and after
  // http_proxy is set the second goes to the proxy.
  settings.access_type = 0;
  client.set_proxy_settings(settings);
  HttpRequest direct(HttpMethod::Get, Uri::parse(origin.url() + "/d", false));
  EXPECT_EQ(Send(client, direct).status, 200);
  const ztest::EnvironmentVariable variable("http_proxy", "http://" + proxy.address());
  HttpRequest proxied(HttpMethod::Get, Uri::parse(origin.url() + "/d", false));
  // The proxy asks for credentials and none are configured, so its 407 comes back.
  EXPECT_EQ(Send(client, proxied).status, 407);
  EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST(HttpClient, CertificateErrorsFailUnlessCheckingIsOff) {
  // The certificate from TestCertificate::Make() fails the client's check, which the expected
  // error text below names.
  TestService service(TestCertificate::Make());
  service.Script("GET", "/s", Reply::With(200, "secure"));
  HttpClient client;
  client.set_base_address(service.url());
  HttpRequest request(HttpMethod::Get, Uri::parse("/s", false));
  try {
    Send(client, request);
    FAIL();
  } catch (const liberror::SystemException& e) {
    EXPECT_EQ(e.code, 12175);
    // The context is the call's name followed by one line per certificate problem found.
    EXPECT_EQ(e.context,
              "WinHttpSendRequest\nOne or more errors were found in the Secure Sockets Layer (SSL) certificate sent by "
              "the server:\n- The function is unfamiliar with the Certificate Authority that generated the server's "
              "certificate\n");
  }
  client.set_verify_certificate(false);
  HttpRequest again(HttpMethod::Get, Uri::parse("/s", false));
  EXPECT_EQ(BodyText(Send(client, again)), "secure");
  // The connection kept from the unchecked send does not serve a checked one.
  client.set_verify_certificate(true);
  HttpRequest checked(HttpMethod::Get, Uri::parse("/s", false));
  try {
    Send(client, checked);
    FAIL();
  } catch (const liberror::SystemException& e) {
    EXPECT_EQ(e.code, 12175);
  }
}

TEST(HttpClient, TransportFailuresNameTheCall) {
  TestService service;
  // The second header line starts with a blank, which is a folded continuation; the client refuses
  // the reply with code 1.
  service.Script("GET", "/bad", Reply::RawBytes("HTTP/1.1 200 OK\r\nX: a\r\n folded\r\nContent-Length: 0\r\n\r\n"));
  service.Script("GET", "/drop", Reply::Dropped());
  HttpClient client;
  client.set_base_address(service.url());
  HttpRequest bad(HttpMethod::Get, Uri::parse("/bad", false));
  try {
    Send(client, bad);
    FAIL();
  } catch (const LibHttpException& e) {
    EXPECT_EQ(e.code, 1);
  }
  HttpRequest drop(HttpMethod::Get, Uri::parse("/drop", false));
  try {
    Send(client, drop);
    FAIL();
  } catch (const liberror::SystemException& e) {
    // A connection dropped before a reply fails in WinHttpReceiveResponse.
    EXPECT_EQ(e.code, 12152);
    EXPECT_EQ(e.context, "WinHttpReceiveResponse");
  }
}

// Sends from another thread; the result is the body, or the failure's code.
std::string SendText(const HttpClient& client, HttpMethod method, const char* path, std::string_view body = {}) {
  HttpRequest request(method, Uri::parse(path, false));
  // Content is attached only for a non-empty body, so an empty string sends none.
  if (!body.empty()) request.content = Content(body);
  try {
    const HttpResponse response = Send(client, request);
    return std::to_string(response.status) + " " + BodyText(response);
  } catch (const liberror::SystemException& e) {
    // Only system failures turn into text; any other exception still escapes to the thread.
    return "error " + std::to_string(e.code);
  }
}

TEST(HttpClient, SixtyFourRequestsAreInFlightAtOnce) {
  TestService service;
  Gate gate;
  // The handler numbers its calls from 1, and each reply waits until the gate opens.
  service.Handle("GET", "/held", [gate](const Received&, std::size_t call) {
    return Reply::With(200, std::to_string(call)).Until(gate);
  });
  HttpClient client;
  client.set_base_address(service.url());
  constexpr int kRequests = 64;
  std::vector<std::string> answers(kRequests);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRequests; ++i)
    threads.emplace_back([&, i] { answers[i] = SendText(client, HttpMethod::Get, "/held"); });
  // No reply goes out before every request has arrived.
  EXPECT_TRUE(service.WaitForRequests(kRequests));
  gate.Open();
  for (auto& t : threads) t.join();
  std::vector<std::string> expected;
  for (int i = 1; i <= kRequests; ++i) expected.push_back("200 " + std::to_string(i));
  // Threads finish in any order, so both lists are sorted before the comparison: each call number
  // from 1 to 64 must be answered exactly once.
  std::sort(answers.begin(), answers.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(answers, expected);
  // Each had a connection of its own, and each connection stays for later sends.
  EXPECT_EQ(service.connections(), static_cast<std::size_t>(kRequests));
  threads.clear();
  // The gate is already open, so these replies go out at once, and the count of connections must
  // stay at 64.
  for (int i = 0; i < kRequests; ++i)
    threads.emplace_back([&, i] { answers[i] = SendText(client, HttpMethod::Get, "/held"); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(service.connections(), static_cast<std::size_t>(kRequests));
}

TEST(HttpClient, AHandlerKeepsStateAcrossCallsAndHoldsAReplyUntilReleased) {
  TestService service;
  Gate gate;
  std::string mode = "warming";  // the test changes it between calls, through Sync
  const auto route = service.Handle("POST", "/state", [&](const Received& request, std::size_t call) {
    // The first call answers 503 with Retry-After. "503 " shows that the client hands this back
    // with an empty body and does not resend it.
    if (call == 1) return Reply::With(503, "", {{"Retry-After", "1"}});
    if (request.body == "c") return Reply::With(200, "held " + request.body).Until(gate);
    return Reply::With(200, mode + " " + request.body);
  });
  HttpClient client;
  client.set_base_address(service.url());
  EXPECT_EQ(SendText(client, HttpMethod::Post, "/state", "a"), "503 ");
  EXPECT_EQ(SendText(client, HttpMethod::Post, "/state", "b"), "200 warming b");
  // Sync lets the test change mode without racing the handler's threads.
  route.Sync([&] { mode = "ready"; });

  std::atomic<bool> answered{false};
  std::string held;
  std::thread third([&] {
    held = SendText(client, HttpMethod::Post, "/state", "c");
    answered = true;
  });
  // Calls a, b and c make three, so c is now held at the gate.
  ASSERT_TRUE(service.WaitForRequests(3));
  // A held reply holds neither the handler nor other connections.
  EXPECT_EQ(SendText(client, HttpMethod::Post, "/state", "d"), "200 ready d");
  // answered is atomic because the other thread sets it while this one reads it.
  EXPECT_FALSE(answered);
  gate.Open();
  third.join();
  EXPECT_EQ(held, "200 held c");
  // Four calls for four sends shows that none of them, the 503 included, was resent.
  EXPECT_EQ(route.calls(), 4u);
}

}  // namespace
}  // namespace libhttp
