// The request templates and the reply readers, on the wire of the test service.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/api/reply.h"
#include "core/api/request.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/liberror/exception.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::utils::exception::WebException;
using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using core::zendra::api::CheckReply;
using core::zendra::api::MakeRequest;
using core::zendra::api::MakeRequestWithBody;
using core::zendra::api::MakeRequestWithProtobufBody;
using core::zendra::api::ParseReply;
using core::zendra::api::ReadReplyBytes;
using core::zendra::api::ReadReplyErrorText;
using core::zendra::api::ReadReplyText;
using libhttp::HttpMethod;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using Zendra::Api::Proto::DocumentId;

class CallConventionTest : public ::testing::Test {
 protected:
  // The client gets default settings, the loopback service as its base URL, and an Authorization
  // header for every request. The fallback answers 200 with no body, so tests that only inspect
  // the request need no script.
  CallConventionTest() : client(std::make_shared<UpdatableHttpClient>(std::make_shared<HttpSettings>())) {
    client->SetBaseUrl(service.url());
    client->AddDefaultHeader("Authorization", "ZendraAuth znauth_api_client_id=c1");
    service.Fallback([](const Received&) { return Reply::With(200); });
  }

  // Builds a GET request for `path` and sends it through the fixture's client. The raw response is
  // returned so each reply reader can be tried on it.
  libhttp::HttpResponse Get(const std::string& path) {
    auto request = MakeRequest(path, HttpMethod::Get);
    return client->Send(request);
  }

  TestService service;
  std::shared_ptr<UpdatableHttpClient> client;
};

// Finds the first header whose name matches case-insensitively. When the header is missing, the
// failure is recorded and `headers.size()` is returned. The order checks that follow then fail
// too, rather than touching an invalid iterator.
std::size_t Position(const Received& received, std::string_view name) {
  const auto& headers = received.headers;
  const auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& header) {
    return libhttp::header_names_equal(header.first, name);
  });
  EXPECT_NE(found, headers.end()) << name;
  return static_cast<std::size_t>(found - headers.begin());
}

// A slash is added only when the path lacks one. An empty path becomes "/".
TEST(RequestTemplates, PathGetsExactlyOneLeadingSlash) {
  EXPECT_EQ(MakeRequest("GetMyOrganizations", HttpMethod::Get).uri.path_and_query(), "/GetMyOrganizations");
  EXPECT_EQ(MakeRequest("/V2/GetMyUser", HttpMethod::Get).uri.path_and_query(), "/V2/GetMyUser");
  EXPECT_EQ(MakeRequest("", HttpMethod::Get).uri.path_and_query(), "/");
}

// The request's own headers must each appear exactly once and come before the client's default
// Authorization header, in the order Content-Length, Content-Type, User-Agent.
TEST_F(CallConventionTest, OwnHeadersGoBeforeTheClientsInOrder) {
  DocumentId message;
  message.set_messageid("m");
  message.set_entityid("e");
  auto request = MakeRequestWithProtobufBody("/post", HttpMethod::Post, message);
  ASSERT_EQ(client->Send(request).status, 200);
  // Copies the latest request so its headers can be inspected.
  const Received received = service.requests().back();
  for (const char* name : {"Content-Length", "Content-Type", "User-Agent", "Authorization"})
    EXPECT_EQ(received.HeaderCount(name), 1u) << name;
  EXPECT_LT(Position(received, "Content-Length"), Position(received, "Content-Type"));
  EXPECT_LT(Position(received, "Content-Type"), Position(received, "User-Agent"));
  EXPECT_LT(Position(received, "User-Agent"), Position(received, "Authorization"));
  EXPECT_EQ(received.body, message.SerializeAsString());
  EXPECT_EQ(received.Header("Authorization"), "ZendraAuth znauth_api_client_id=c1");
}

// Covers a GET, a POST with no body, an empty protobuf message and an empty byte body. In every
// case no content is attached, yet Content-Length 0 is still sent. Content-Type appears only when
// a body kind was given.
TEST_F(CallConventionTest, EmptyBodiesStillDeclareThemselves) {
  const struct {
    std::function<libhttp::HttpRequest()> make;
    const char* method;
    std::optional<std::string> type;
  } cases[] = {
      {[] { return MakeRequest("/a", HttpMethod::Get); }, "GET", std::nullopt},
      {[] { return MakeRequest("/a", HttpMethod::Post); }, "POST", std::nullopt},
      {[] { return MakeRequestWithProtobufBody("/a", HttpMethod::Post, DocumentId()); }, "POST",
       "application/x-protobuf"},
      {[] { return MakeRequestWithBody("/a", HttpMethod::Post, {}); }, "POST", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    auto request = c.make();
    EXPECT_EQ(request.content, nullptr);
    ASSERT_EQ(client->Send(request).status, 200);
    const Received received = service.requests().back();
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.Header("Content-Length"), "0");
    // `Header` yields an optional value; nullopt means the header is absent.
    EXPECT_EQ(received.Header("Content-Type"), c.type);
    EXPECT_EQ(received.body, "");
  }
}

// The same message is served with a Content-Length, chunked in 3-byte pieces, and delimited by
// closing the connection. ParseReply must read all three the same way.
TEST_F(CallConventionTest, ParseReplyReadsEveryFramingAndRefusesBadBodies) {
  DocumentId whole;
  whole.set_messageid("m1");
  whole.set_entityid("e1");
  DocumentId partial;
  partial.set_messageid("m1");
  service.Script("GET", "/length", Reply::With(200, whole.SerializeAsString()));
  service.Script("GET", "/chunked", Reply::Chunked(200, whole.SerializeAsString(), 3));
  service.Script("GET", "/close", Reply::CloseDelimited(200, whole.SerializeAsString()));
  // "/empty" sends a zero Content-Length; "/none" closes the connection without sending a byte.
  service.Script("GET", "/empty", Reply::With(200));
  service.Script("GET", "/none", Reply::CloseDelimited(200, ""));
  // The garbage bytes and the partial message (which lacks entityid) must both fail with the same
  // "required fields missing" prefix.
  service.Script("GET", "/garbage", Reply::With(200, "\xFF\xFF\xFF"));
  service.Script("GET", "/partial", Reply::With(200, partial.SerializePartialAsString()));

  for (const char* path : {"/length", "/chunked", "/close"}) {
    SCOPED_TRACE(path);
    const DocumentId parsed = ParseReply<DocumentId>(Get(path));
    EXPECT_EQ(parsed.messageid(), "m1");
    EXPECT_EQ(parsed.entityid(), "e1");
  }
  // No body, or an empty one, is the empty message even where fields are required.
  for (const char* path : {"/empty", "/none"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ParseReply<DocumentId>(Get(path)).has_messageid());
  }
  for (const char* path : {"/garbage", "/partial"}) {
    SCOPED_TRACE(path);
    try {
      ParseReply<DocumentId>(Get(path));
      ADD_FAILURE() << "parsed";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("Protobuf parse error: required fields missing: ")) << e.what();
    }
  }
}

// Only 200 is success; the failure carries the status and the body text.
TEST_F(CallConventionTest, ReadersRefuseEveryOtherStatus) {
  service.Script("GET", "/404", Reply::With(404));
  service.Script("GET", "/500", Reply::With(500, "server says no"));
  service.Script("GET", "/201", Reply::With(201, "created"));
  service.Script("GET", "/ok", Reply::With(200, "token+/="));

  // Every reader is tried against every refused status. ParseReply takes the response by value, so
  // it is moved in.
  const std::function<void(libhttp::HttpResponse)> readers[] = {
      [](libhttp::HttpResponse r) { ParseReply<DocumentId>(std::move(r)); },
      [](libhttp::HttpResponse r) { ReadReplyBytes(r); },
      [](libhttp::HttpResponse r) { ReadReplyText(r); },
      [](libhttp::HttpResponse r) { CheckReply(r); },
  };
  // 201 is refused even though it is a 2xx status. `details` is the body text, empty for the
  // bodiless 404, and `what()` is "HTTP error: " followed by the details.
  const struct {
    const char* path;
    int status;
    const char* details;
  } refusals[] = {{"/404", 404, ""}, {"/500", 500, "server says no"}, {"/201", 201, "created"}};
  for (const auto& refusal : refusals) {
    for (const auto& read : readers) {
      SCOPED_TRACE(refusal.path);
      try {
        read(Get(refusal.path));
        ADD_FAILURE() << "no exception";
      } catch (const WebException& e) {
        EXPECT_EQ(e.status, refusal.status);
        EXPECT_EQ(e.details, refusal.details);
        EXPECT_EQ(std::string(e.what()), std::string("HTTP error: ") + refusal.details);
      }
    }
    // ReadReplyErrorText never throws. It returns the body for a refused status and an empty
    // string for 200, even when that body is non-empty (checked below).
    EXPECT_EQ(ReadReplyErrorText(Get(refusal.path)), refusal.details);
  }

  // The body is returned verbatim; "+/=" is not decoded.
  EXPECT_EQ(ReadReplyText(Get("/ok")), "token+/=");
  const auto bytes = ReadReplyBytes(Get("/ok"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "token+/=");
  EXPECT_EQ(ReadReplyErrorText(Get("/ok")), "");
  EXPECT_NO_THROW(CheckReply(Get("/ok")));
}

TEST_F(CallConventionTest, TransportFailuresPassThrough) {
  service.Script("GET", "/drop", Reply::Dropped());
  // A dropped connection surfaces from `Send` as `liberror::Exception`, not as WebException,
  // because no status was received.
  EXPECT_THROW(Get("/drop"), liberror::Exception);

  // Connects to a port where the connection is refused; this also surfaces as a transport
  // exception.
  const test_support::RefusedPort refused;
  client->SetBaseUrl(refused.url());
  EXPECT_THROW(Get("/x"), liberror::Exception);
}

}  // namespace
