/*
 * Tests the root context used before sign-in: its default settings, login and certificate
 * authentication against the loopback service, the Authorization header each resulting connection
 * sends, and the probes for reachability and access. The SignIn fixture answers every unscripted
 * request with 200. It also restores the process-wide HTTP settings afterwards, because a
 * successful sign-in copies the root's settings into them. CertificateSignIn adds a certificate
 * installed in a temporary platform home, found again by thumbprint and given its PIN.
 */
#include "core/api/unauthorized_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/authorized_context.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::utils::http_transport::GlobalHttpSettings;
using core::zendra::api::AuthorizedContext;
using core::zendra::api::UnauthorizedContext;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;

// A new context starts with no client id or URL, and with settings that it alone holds: use_count
// is 1, and each context has a different settings object.
TEST(UnauthorizedContext, StartsFromDefaultsOfItsOwn) {
  UnauthorizedContext context;
  EXPECT_EQ(context.GetApiClientId(), "");
  EXPECT_EQ(context.GetServerUrl(), "");
  const auto& settings = context.GetSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings.use_count(), 1);
  const auto proxy = settings->GetProxySettings();
  EXPECT_EQ(proxy.access_type, 0);
  EXPECT_EQ(proxy.proxy, u"");
  EXPECT_EQ(proxy.user, "");
  EXPECT_TRUE(settings->GetVerifySslCertificate());
  EXPECT_EQ(settings->GetAutoLogonPolicy(), -1);
  EXPECT_EQ(settings->GetOneSConfiguration(), "");

  UnauthorizedContext other;
  EXPECT_NE(other.GetSettings(), settings);
}

// The setters store any text; nothing is checked at this point.
TEST(UnauthorizedContext, KeepsWhatItIsGivenUnchecked) {
  UnauthorizedContext context;
  context.SetApiClientId("not a guid");
  context.SetServerUrl("::bad url::");
  EXPECT_EQ(context.GetApiClientId(), "not a guid");
  EXPECT_EQ(context.GetServerUrl(), "::bad url::");
}

class SignIn : public ::testing::Test {
 protected:
  SignIn() {
    context.SetServerUrl(service.url());
    context.SetApiClientId("client-1");
    // The fallback answers requests that no test scripted, such as those connections send in the
    // background.
    service.Fallback([](const Received&) { return Reply::With(200); });
    // before holds a copy of the global settings, taken before any test body runs.
    before.Update(*GlobalHttpSettings());
  }
  // A sign-in copies the root's settings into the process-wide ones.
  ~SignIn() override { GlobalHttpSettings()->Update(before); }

  // The Authorization header of a request sent through the connection. Not
  // the user's request: every connection sends that in the background.
  std::string HeaderOf(const AuthorizedContext& connection) {
    // GetMyOrganizations serves as a marker request. Scanning from the back finds the one just
    // sent, not an older one.
    EXPECT_EQ(connection.GetApi()->GetMyOrganizations().status, 200);
    const auto requests = service.requests();
    for (auto request = requests.rbegin(); request != requests.rend(); ++request)
      if (request->target == "/GetMyOrganizations") return request->Header("Authorization").value_or("<none>");
    return "<none>";
  }

  core::utils::http_transport::HttpSettings before;
  TestService service;
  UnauthorizedContext context;
};

TEST_F(SignIn, ByLoginAppendsTheTokenAndKeepsTheRecord) {
  // The token holds '+', '/' and '=', and it must come back verbatim in the connection's header.
  service.Script("POST", "/V3/Authenticate", Reply::With(200, "tok+/=="));
  context.GetSettings()->SetOneSConfiguration(u"Бухгалтерия");
  const auto connection = context.AuthenticateByLogin("user", "pa ss");

  const Received sent = service.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  // A login sign-in posts a protobuf LoginPassword with type=password, and its header carries only
  // the client id.
  EXPECT_EQ(sent.target, "/V3/Authenticate?type=password");
  EXPECT_EQ(sent.Header("Authorization"), "ZendraAuth znauth_api_client_id=client-1");
  EXPECT_EQ(sent.Header("Content-Type"), "application/x-protobuf");
  Zendra::Api::Proto::LoginPassword body;
  ASSERT_TRUE(body.ParseFromString(sent.body));
  EXPECT_EQ(body.login(), "user");
  EXPECT_EQ(body.password(), "pa ss");

  const auto& info = connection->GetInfo();
  EXPECT_EQ(info.ApiClientId, "client-1");
  EXPECT_EQ(info.Token, "tok+/==");
  // AuthenticateType is 1 for a login session and 2 for a certificate session. No user is known
  // yet, and the session id is a new non-empty GUID.
  EXPECT_EQ(info.AuthenticateType, 1);
  EXPECT_EQ(info.GetCredentials().Login, "user");
  EXPECT_EQ(info.GetCredentials().Password, "pa ss");
  EXPECT_EQ(info.GetCertificate(), nullptr);
  EXPECT_EQ(info.MyUser, nullptr);
  EXPECT_NE(info.SessionId, libsystem::Guid());

  EXPECT_EQ(HeaderOf(*connection), "ZendraAuth znauth_api_client_id=client-1,znauth_token=tok+/==");
  // The connection keeps its own copy of the root's settings with the same OneS configuration. The
  // global settings receive that configuration too.
  EXPECT_NE(connection->GetSettings(), context.GetSettings());
  EXPECT_EQ(connection->GetSettings()->GetOneSConfiguration(), context.GetSettings()->GetOneSConfiguration());
  EXPECT_EQ(GlobalHttpSettings()->GetOneSConfiguration(), context.GetSettings()->GetOneSConfiguration());
}

TEST_F(SignIn, TwoConnectionsShareNothing) {
  // The two scripted replies are served in order, giving each sign-in its own token.
  service.Script("POST", "/V3/Authenticate", {Reply::With(200, "first"), Reply::With(200, "second")});
  const auto first = context.AuthenticateByLogin("a", "b");
  const auto second = context.AuthenticateByLogin("a", "b");
  EXPECT_NE(first->GetApi(), second->GetApi());
  EXPECT_NE(first->GetSettings(), second->GetSettings());
  EXPECT_NE(first->GetInfo().SessionId, second->GetInfo().SessionId);
  EXPECT_EQ(HeaderOf(*first), "ZendraAuth znauth_api_client_id=client-1,znauth_token=first");
  EXPECT_EQ(HeaderOf(*second), "ZendraAuth znauth_api_client_id=client-1,znauth_token=second");

  // Later changes of the root's settings reach neither connection.
  context.GetSettings()->SetOneSConfiguration(u"Later");
  // After the root's settings change and are updated from themselves, both connections still hold
  // the empty configuration they copied at sign-in.
  context.GetSettings()->Update(*context.GetSettings());
  EXPECT_EQ(first->GetSettings()->GetOneSConfiguration(), "");
  EXPECT_EQ(second->GetSettings()->GetOneSConfiguration(), "");
}

TEST_F(SignIn, EmptyClientIdStillSends) {
  context.SetApiClientId("");
  service.Script("POST", "/V3/Authenticate", Reply::With(200, "t"));
  const auto connection = context.AuthenticateByLogin("a", "b");
  // An empty client id is not refused: the header goes out with an empty value.
  EXPECT_EQ(service.requests().at(0).Header("Authorization"), "ZendraAuth znauth_api_client_id=");
  EXPECT_EQ(HeaderOf(*connection), "ZendraAuth znauth_api_client_id=,znauth_token=t");
}

TEST_F(SignIn, RefusalLeavesNoConnectionAndNoGlobalChange) {
  context.GetSettings()->SetOneSConfiguration(u"Root");
  service.Script("POST", "/V3/Authenticate", Reply::With(401, "wrong password"));
  try {
    context.AuthenticateByLogin("user", "secret");
    ADD_FAILURE() << "signed in";
  } catch (const WebException& e) {
    EXPECT_EQ(e.status, 401);
    // WebException carries the refusal's status and body. The global settings stay as they were,
    // since they change only on a successful sign-in.
    EXPECT_EQ(e.details, "wrong password");
  }
  EXPECT_EQ(GlobalHttpSettings()->GetOneSConfiguration(), before.GetOneSConfiguration());
}

// A token or a client id that would end the header early is refused, and its
// text is not repeated in the error.
TEST_F(SignIn, ControlCharactersInHeaderValuesAreRefused) {
  // Each token holds a control character: CR LF, LF, a tab, a NUL (the explicit length keeps it in
  // the string) or DEL.
  const std::string tokens[] = {"zqx\r\nX-Injected: 1", "zqx\n", "z\tqx", std::string("zqx\0", 4), "zq\x7Fx"};
  for (const std::string& token : tokens) {
    SCOPED_TRACE(::testing::PrintToString(token));
    service.Script("POST", "/V3/Authenticate", Reply::With(200, token));
    try {
      context.AuthenticateByLogin("user", "secret");
      ADD_FAILURE() << "signed in";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "E_UNSUPPORTED_PARAMETER");
      const std::string message(e.message.begin(), e.message.end());
      // The message may repeat neither the token ("zq" appears in each one) nor the password.
      EXPECT_EQ(message.find("zq"), std::string::npos);
      EXPECT_EQ(message.find("secret"), std::string::npos);
    }
  }
  EXPECT_EQ(GlobalHttpSettings()->GetOneSConfiguration(), before.GetOneSConfiguration());

  const std::size_t sent = service.request_count();
  // The same check applies to the client id: sign-in throws and both probes report the refusal,
  // all without any request being sent.
  context.SetApiClientId("id\r\nX-Injected: 1");
  EXPECT_THROW(context.AuthenticateByLogin("user", "secret"), Exception);
  EXPECT_FALSE(context.TestConnection());
  EXPECT_EQ(context.TestConnection2(), "E_UNSUPPORTED_PARAMETER");
  EXPECT_EQ(service.request_count(), sent);
}

class CertificateSignIn : public SignIn {
 protected:
  CertificateSignIn()
      : issued(ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}, ztest::KeyKind::Rsa, "1234"))) {
    // Installed in the user store of the temporary home, which is declared first, so
    // FindPersonalCertificate can find it by thumbprint.
    ztest::Install(issued, ztest::StoreLocation::User);
    certificate = core::utils::crypto::FindPersonalCertificate(issued.thumbprint);
    certificate->SetPin("1234");
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued;
  std::shared_ptr<core::utils::crypto::Certificate> certificate;
};

TEST_F(CertificateSignIn, DecryptsAndConfirmsTheSecret) {
  // Base64 "+/+/Pg==": "+" must not reach the service as a space, "/" and "="
  // not as separators.
  const ztest::Der secret{0xFB, 0xFF, 0xBF, 0x3E};
  // The envelope encrypts secret for the issued certificate. The client decrypts it and returns it
  // base64-encoded in the confirm query.
  const ztest::Der envelope = ztest::EnvelopeFor(secret, {&issued});
  service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));
  service.Script("POST", "/V2/AuthenticateConfirm", Reply::With(200, "session-token"));

  const auto connection = context.AuthenticateByCertificate(certificate);
  const auto requests = service.requests();
  // Then only the connection's own background fetch of its user.
  ASSERT_GE(requests.size(), 2u);
  // Any request after the first two may only be the connection's own fetch of its user.
  for (std::size_t i = 2; i < requests.size(); ++i) EXPECT_EQ(requests[i].target, "/V2/GetMyUser");
  EXPECT_EQ(requests[0].target, "/V3/Authenticate?type=certificate");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(requests[0].body, std::string(issued.der.begin(), issued.der.end()));
  EXPECT_EQ(requests[1].target,
            "/V2/AuthenticateConfirm?token=%2B%2F%2B%2FPg%3D%3D&thumbprint=" + issued.thumbprint);
  // The confirm request has an empty body, and its header carries no token yet.
  EXPECT_EQ(requests[1].Header("Content-Length"), "0");
  EXPECT_EQ(requests[1].Header("Authorization"), "ZendraAuth znauth_api_client_id=client-1");

  const auto& info = connection->GetInfo();
  EXPECT_EQ(info.AuthenticateType, 2);
  EXPECT_EQ(info.Token, "session-token");
  // The session keeps the very certificate object passed in, and no credentials.
  EXPECT_EQ(info.GetCertificate(), certificate);
  EXPECT_EQ(info.GetCredentials().Login, "");
  EXPECT_EQ(info.GetCredentials().Password, "");
  EXPECT_EQ(HeaderOf(*connection), "ZendraAuth znauth_api_client_id=client-1,znauth_token=session-token");
}

TEST_F(CertificateSignIn, RefusalsStopTheExchange) {
  service.Script("POST", "/V3/Authenticate", Reply::With(403, "unknown certificate"));
  EXPECT_THROW(context.AuthenticateByCertificate(certificate), WebException);
  // When the first step is refused, the exchange stops before the confirm request.
  EXPECT_EQ(service.request_count(), 1u);

  const ztest::Der envelope = ztest::EnvelopeFor({1, 2, 3}, {&issued});
  service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));
  service.Script("POST", "/V2/AuthenticateConfirm", Reply::With(401));
  EXPECT_THROW(context.AuthenticateByCertificate(certificate), WebException);
  EXPECT_EQ(GlobalHttpSettings()->GetOneSConfiguration(), before.GetOneSConfiguration());
  // A null certificate is refused with an Exception.
  EXPECT_THROW(context.AuthenticateByCertificate(nullptr), Exception);
}

// The probes: what each reports for a reply, and that they carry no token.
TEST_F(CertificateSignIn, ProbesReportOnlyStatus200AsSuccess) {
  const struct {
    Reply reply;
    bool ok;
    std::string text;
  } cases[] = {
      {Reply::With(200, "anything"), true, ""},
      {Reply::CloseDelimited(200, "anything"), true, ""},
      {Reply::With(401, "denied"), false, "denied"},
      {Reply::With(403), false, "HTTP error 403"},
      {Reply::With(204), false, "HTTP error 204"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    service.Script("GET", "/GetOrganizationsByInnKpp", c.reply);
    service.Script("POST", "/VerifyThatUserHasAccessToAnyBox", c.reply);
    EXPECT_EQ(context.TestConnection(), c.ok);
    EXPECT_EQ(context.TestConnection2(), c.text);
    EXPECT_EQ(context.VerifyThatUserHasAccessToAnyBox(certificate), c.ok);
    EXPECT_EQ(context.RequestAccessCheck(certificate), c.text);
  }
  // Each case sends four requests in call order, so index 0 is the first connection probe and
  // index 2 the first access check.
  const Received probe = service.requests().at(0);
  // The connection probe uses a fixed inn and kpp, and carries no token.
  EXPECT_EQ(probe.target, "/GetOrganizationsByInnKpp?inn=1&kpp=1");
  EXPECT_EQ(probe.Header("Authorization"), "ZendraAuth znauth_api_client_id=client-1");
  const Received check = service.requests().at(2);
  EXPECT_EQ(check.target, "/VerifyThatUserHasAccessToAnyBox");
  EXPECT_EQ(check.body, std::string(issued.der.begin(), issued.der.end()));
}

TEST_F(CertificateSignIn, ProbesOfAnUnreachableServer) {
  service.Script("GET", "/GetOrganizationsByInnKpp", Reply::Dropped());
  EXPECT_FALSE(context.TestConnection());
  EXPECT_NE(context.TestConnection2(), "");

  const test_support::RefusedPort refused;
  context.SetServerUrl(refused.url());
  EXPECT_FALSE(context.TestConnection());
  EXPECT_NE(context.TestConnection2(), "");
  // With an unreachable server, TestConnection returns false and TestConnection2 returns non-empty
  // text, while the access check throws instead of returning false.
  EXPECT_ANY_THROW(context.VerifyThatUserHasAccessToAnyBox(certificate));

  context.SetServerUrl("");
  EXPECT_FALSE(context.TestConnection());
  EXPECT_NE(context.TestConnection2(), "");
  // With an empty URL, sign-in throws as well.
  EXPECT_ANY_THROW(context.AuthenticateByLogin("a", "b"));
}

}  // namespace
