// The collector over https: its certificate is checked whatever a
// connection set for the service, and what reaches it holds no secret of the
// session.

#include <gtest/gtest.h>

#include <string>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/cert_fixtures.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/named_collector.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using test_support::Reply;
using test_support::TestCertificate;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr char kPin[] = "pin-7395";
constexpr char16_t kPin16[] = u"pin-7395";
constexpr char kWrongPin[] = "wrong-pin-5521";
constexpr char16_t kWrongPin16[] = u"wrong-pin-5521";
constexpr char kToken[] = "cert-token-8842";

// The views' session served over https under a certificate that nothing
// trusts, and a root object told not to check the service's certificate.
// The collector is read from the registry once, when the process's metrics
// client is made: each test runs in a fresh process, where that client is
// still unmade.
class CollectorOverTls : public ::testing::Test {
 protected:
  CollectorOverTls() { views_test::ScriptLoginSession(service); }

  // Names `collector`, which takes every batch.
  static void Name(TestService& collector) {
    collector.Fallback([](const test_support::Received&) { return Reply::With(200); });
    test_support::SetTelemetrySetting(u"CollectorUrl", collector.url() + "/rozozir-pipe");
  }

  LateBoundObject Root() const {
    auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
    LateBoundObject root(itf.p);
    EXPECT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
    EXPECT_TRUE(root.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());
    EXPECT_TRUE(root.Put(u"VerifySslCertificate", false).ok());
    return root;
  }

  ztest::TemporaryPlatformHome home;
  TestService service{TestCertificate::Make()};
};

TEST_F(CollectorOverTls, AConnectionThatChecksNothingLeavesTheCollectorsCertificateChecked) {
  if (ztest::RanInFreshProcess()) return;
  TestService collector{TestCertificate::Make()};
  Name(collector);
  const CallResult connection = Root().Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
  ASSERT_TRUE(connection.ok()) << connection;  // the service's certificate went unchecked
  const CallResult box = connection.Object().Call(u"GetOrganizationById", {zn1cutils::utf8_to_utf16(views_test::kBoxId)});
  ASSERT_TRUE(box.ok()) << box;
  ASSERT_TRUE(box.Object().Get(u"Id").ok());
  core::metrics::FlushAll(core::metrics::GetRozozirClient());

  EXPECT_EQ(collector.request_count(), 0u);
}

TEST_F(CollectorOverTls, ATrustedCollectorGetsTheSessionWithoutItsPinOrToken) {
  if (ztest::RanInFreshProcess()) return;
  // The collector's certificate comes from a root the platform trusts.
  ztest::TestCa root;
  ztest::Install(root.certificate(), ztest::StoreLocation::Machine, "ROOT", false);
  ztest::CertificateOrder order = ztest::Order({{ztest::oid::kCommonName, "collector"}});
  order.extensions.push_back({"2.5.29.17", ztest::der::Sequence({ztest::der::Tlv(0x87, {127, 0, 0, 1})})});
  order.extensions.push_back(root.AuthorityKeyId(false));
  const ztest::IssuedCertificate issuedToCollector = root.Issue(order);
  TestCertificate trusted;
  trusted.certificate_pem = issuedToCollector.pem;
  trusted.key_pem = issuedToCollector.keyPem;
  TestService collector{trusted};
  Name(collector);

  ztest::TestCa ca;
  const ztest::IssuedCertificate signer =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Подписант"}}, ztest::KeyKind::Rsa, kPin));
  ztest::Install(signer, ztest::StoreLocation::User);
  const ztest::Der envelope = ztest::EnvelopeFor({0x01, 0x02, 0x03}, {&signer});
  service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));
  service.Script("POST", "/V2/AuthenticateConfirm", Reply::With(200, kToken));

  const LateBoundObject host = Root();
  const std::u16string thumbprint = zn1cutils::utf8_to_utf16(signer.thumbprint);
  EXPECT_FALSE(host.Call(u"CreateConnectionByCertificate", {thumbprint, kWrongPin16}).ok());
  const CallResult connection = host.Call(u"CreateConnectionByCertificate", {thumbprint, kPin16});
  ASSERT_TRUE(connection.ok()) << connection;
  EXPECT_EQ(connection.Object().Get(u"Token").Text(), u"cert-token-8842");
  core::metrics::FlushAll(core::metrics::GetRozozirClient());

  std::string bodies;
  for (const auto& request : collector.requests()) bodies += request.body;
  EXPECT_NE(bodies.find("\"CreateConnectionByCertificate\""), std::string::npos) << bodies;
  EXPECT_NE(bodies.find("\"Token\""), std::string::npos) << bodies;
  EXPECT_NE(bodies.find("\"ErrMessage\""), std::string::npos) << bodies;
  for (const char* secret : {kPin, kWrongPin, kToken})
    EXPECT_EQ(bodies.find(secret), std::string::npos) << secret;
}

}  // namespace
