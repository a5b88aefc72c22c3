// The session-information object of login and certificate sessions, used
// late-bound.

#include "objects/session/session_info.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/api/info/authorized_context_info.h"
#include "crypto/certificate.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using core::zendra::api::info::AuthorizedContextInfo;
using core::zendra::api::info::Credentials;
using core::zendra::api::info::UnauthorizedContextInfo;
using ztest::CallResult;
using ztest::LateBoundObject;

// Wraps a login session and checks its four late-bound names with views_test::ExpectMemberIds.
TEST(SessionInfo, MembersKeepTheirIds) {
  const LateBoundObject session(
      CSessionInfo::Wrap(AuthorizedContextInfo(UnauthorizedContextInfo(), "token", Credentials{"login", "secret"})).p);
  views_test::ExpectMemberIds(session, {{u"AuthenticationType"}, {u"Certificate"}, {u"Login"}, {u"Token"}});
}

// The object keeps the values it had at Wrap. After info's token and credentials are changed,
// Token still reads "token-1" and Login reads the original address.
TEST(SessionInfo, LoginSessionIsASnapshot) {
  AuthorizedContextInfo info(UnauthorizedContextInfo(), "token-1", Credentials{"buh@example.ru", "secret"});
  const LateBoundObject session(CSessionInfo::Wrap(info).p);
  info.Token = "token-2";
  info.Credentials = Credentials{"other", "other"};

  EXPECT_EQ(session.Get(u"AuthenticationType").Text(), u"Login");
  EXPECT_EQ(session.Get(u"Login").Text(), u"buh@example.ru");
  EXPECT_EQ(session.Get(u"Token").Text(), u"token-1");
  // A login session has no certificate: the read succeeds and returns VT_EMPTY rather than
  // failing.
  const CallResult certificate = session.Get(u"Certificate");
  ASSERT_TRUE(certificate.ok()) << certificate;
  EXPECT_EQ(certificate.vt(), VT_EMPTY);
}

// In a certificate session, Login reads empty.
TEST(SessionInfo, CertificateSessionKeepsOneCertificateView) {
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  const ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Иванов Иван"}}));
  auto certificate = std::make_shared<core::utils::crypto::Certificate>(issued.der.data(), issued.der.size());
  const LateBoundObject session(CSessionInfo::Wrap(AuthorizedContextInfo(UnauthorizedContextInfo(), "t", certificate)).p);

  EXPECT_EQ(session.Get(u"AuthenticationType").Text(), u"Certificate");
  EXPECT_EQ(session.Get(u"Login").Text(), u"");
  const CallResult first = session.Get(u"Certificate");
  ASSERT_EQ(first.vt(), VT_DISPATCH) << first;
  // Two reads return the same dispatch pointer, so one certificate view is made and kept.
  EXPECT_EQ(first.value.pdispVal, session.Get(u"Certificate").value.pdispVal);
  // The view's Thumbprint matches the issued certificate, widened character by character to
  // UTF-16.
  EXPECT_EQ(first.Object().Get(u"Thumbprint").Text(), std::u16string(issued.thumbprint.begin(), issued.thumbprint.end()));
}

// Types 0, 3 and 4 map to names; 5 and -1 both read as an empty string.
TEST(SessionInfo, AuthenticationTypeNames) {
  const std::pair<int, const char16_t*> cases[] = {{0, u"UNKNOWN"}, {3, u"SID"}, {4, u"Trust"}, {5, u""}, {-1, u""}};
  for (const auto& [type, name] : cases) {
    AuthorizedContextInfo info(UnauthorizedContextInfo(), "t", Credentials{"login", "secret"});
    info.AuthenticateType = type;
    const LateBoundObject session(CSessionInfo::Wrap(info).p);
    EXPECT_EQ(session.Get(u"AuthenticationType").Text(), name) << type;
    EXPECT_EQ(session.Get(u"Login").Text(), u"");  // a login only under a login session
  }
}

// Each getter returns E_POINTER when given a null out-pointer.
TEST(SessionInfo, NullResultPointers) {
  ATL::CComPtr<ISessionInfo> session =
      CSessionInfo::Wrap(AuthorizedContextInfo(UnauthorizedContextInfo(), "t", Credentials{"login", "secret"}));
  EXPECT_EQ(session->get_AuthenticationType(nullptr), E_POINTER);
  EXPECT_EQ(session->get_Certificate(nullptr), E_POINTER);
  EXPECT_EQ(session->get_Login(nullptr), E_POINTER);
  EXPECT_EQ(session->get_Token(nullptr), E_POINTER);
}

}  // namespace
