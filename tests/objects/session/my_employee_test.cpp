// The current employee's invoice permission and tax-service registration, as
// a host script asks them, late-bound, under a certificate session and a
// login session.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

// The error code a member must return when the session has no certificate. The login-session test
// compares each member's result.error() against it.
constexpr HRESULT kCertEmpty = static_cast<HRESULT>(0x80040390u);  // E_ZENDRA_CLIENT_CERT_EMPTY

// Converts UTF-8 text to the UTF-16 strings that the late-bound calls take, such as the service
// URL, the box id and the certificate thumbprint.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// The user record served for /V2/GetMyUser. EmployeeMessage embeds the same record, so both
// replies name "user-1". The empty text and false flag are set explicitly rather than left unset.
proto::UserV2 User() {
  proto::UserV2 user;
  user.set_id("user-1");
  user.set_extratext2("");
  user.set_extraflag4(false);
  return user;
}

// Serialized reply for /GetMyEmployee: a non-administrator in views_test::kSales who may see all
// documents.
std::string EmployeeMessage() {
  proto::Employees::Employee employee;
  *employee.mutable_user() = User();
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid(views_test::kSales);
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(proto::AllDocuments);
  employee.set_position("Бухгалтер");
  employee.set_canbeinvitedforchat(true);
  return employee.SerializeAsString();
}

// Each test gets a fresh platform home, a loopback service, a test CA with one issued RSA
// certificate, and a root object aimed at the service. The constructor scripts the user,
// organization and employee lookups, so ByCertificate and ByLogin only add the authentication
// replies.
class CurrentEmployee : public ::testing::Test {
 protected:
  CurrentEmployee() {
    proto::OrganizationList organizations;
    auto* organization = organizations.add_organizations();
    *organization = views_test::Organization();
    organization->set_counteragentscope(proto::AllOrganizations);
    // The three GET replies are scripted before any connection exists, so they are in place for
    // whichever session a test opens.
    service.Script("GET", "/V2/GetMyUser", Reply::With(200, User().SerializeAsString()));
    service.Script("GET", "/GetMyOrganizations", Reply::With(200, organizations.SerializeAsString()));
    service.Script("GET", "/GetMyEmployee", Reply::With(200, EmployeeMessage()));
    // Only the interface pointer is kept, in root; the second binding is not used.
    auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
    root = LateBoundObject(itf.p);
    // Both properties are set here, before any CreateConnection call a test makes.
    EXPECT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
    EXPECT_TRUE(root.Put(u"ServerUrl", U16(service.url())).ok());
  }

  // Walks from connection to the organization with id kBoxId, then to its MyEmployee. Each step
  // uses EXPECT rather than ASSERT, so a failed step is printed and the later steps still run on
  // whatever object came back.
  LateBoundObject Employee(const CallResult& connection) {
    EXPECT_TRUE(connection.ok()) << connection;
    const CallResult box = connection.Object().Call(u"GetOrganizationById", {U16(views_test::kBoxId)});
    EXPECT_TRUE(box.ok()) << box;
    const CallResult employee = box.Object().Get(u"MyEmployee");
    EXPECT_TRUE(employee.ok()) << employee;
    return employee.Object();
  }
  // Installs the issued certificate in the user store. It then scripts two-step authentication:
  // /V3/Authenticate answers with an envelope over the bytes {0x01, 0x02} for that certificate,
  // and /V2/AuthenticateConfirm returns the token. The connection is then opened by the
  // certificate's thumbprint.
  LateBoundObject ByCertificate() {
    ztest::Install(issued, ztest::StoreLocation::User);
    const ztest::Der envelope = ztest::EnvelopeFor({0x01, 0x02}, {&issued});
    service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));
    service.Script("POST", "/V2/AuthenticateConfirm", Reply::With(200, "cert-token"));
    return Employee(root.Call(u"CreateConnectionByCertificate", {U16(issued.thumbprint)}));
  }
  // No certificate is installed and /V3/Authenticate returns a plain token, so this session
  // carries no certificate.
  LateBoundObject ByLogin() {
    service.Script("POST", "/V3/Authenticate", Reply::With(200, "token-1"));
    return Employee(root.Call(u"CreateConnectionByLogin", {u"login", u"password"}));
  }
  // rfind(prefix, 0) == 0 is a starts-with test. For example, "/CanSendInvoice?boxId=…" matches
  // the prefix "/CanSendInvoice" despite its query string.
  std::vector<Received> Sent(const std::string& prefix) const {
    std::vector<Received> matching;
    for (const auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) matching.push_back(request);
    return matching;
  }
  // The issued certificate's DER bytes as a string, for comparing with request bodies byte for
  // byte.
  std::string Der() const { return std::string(issued.der.begin(), issued.der.end()); }

  // Members are built in declaration order and destroyed in reverse, so the platform home is made
  // first and torn down last.
  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  views_test::RecordedEvents events;
  ztest::TestCa ca;
  // This initializer uses ca, which is declared just above it. Moving issued above ca would use ca
  // before it is constructed.
  ztest::IssuedCertificate issued =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Подписант"}}, ztest::KeyKind::Rsa));
  LateBoundObject root;
};

// CanSendInvoice returns the service's answer as a string and never fails. A 200 with an empty
// body gives empty text, a 403 passes its body through verbatim, and a 500 with an empty body
// gives "HTTP error 500".
TEST_F(CurrentEmployee, CanSendInvoiceAnswersTheServicesTextAndNeverFails) {
  const LateBoundObject employee = ByCertificate();
  struct Case {
    int status;
    std::string body;
    std::u16string text;
  };
  const Case cases[] = {
      {200, "", u""},
      {403, "Сертификат не зарегистрирован в ФНС", u"Сертификат не зарегистрирован в ФНС"},
      {500, "", u"HTTP error 500"},
  };
  for (const Case& c : cases) {
    service.Script("POST", "/CanSendInvoice", Reply::With(c.status, c.body));
    const CallResult result = employee.Call(u"CanSendInvoice");
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.vt(), VT_BSTR);
    EXPECT_EQ(result.Text(), c.text) << c.status;
  }
  const auto sent = Sent("/CanSendInvoice");
  // One request per case, three in all. Only the first request's target and body are checked.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].target, std::string("/CanSendInvoice?boxId=") + views_test::kBoxId);
  // The request body is the session certificate in DER form, not a protobuf message.
  EXPECT_EQ(sent[0].body, Der());
}

TEST_F(CurrentEmployee, UpdateCertificateFnsRegistrationSendsTheSessionsCertificate) {
  const LateBoundObject employee = ByCertificate();
  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(200));
  const CallResult done = employee.Call(u"UpdateCertificateFNSRegistration");
  ASSERT_TRUE(done.ok()) << done;
  const auto sent = Sent("/SendFnsRegistrationMessage");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::string("/SendFnsRegistrationMessage?boxId=") + views_test::kBoxId);
  // The registration body is a protobuf holding exactly one certificate, the session's own.
  proto::Invoicing::FnsRegistrationMessageInfo message;
  ASSERT_TRUE(message.ParseFromString(sent[0].body));
  ASSERT_EQ(message.certificates_size(), 1);
  EXPECT_EQ(message.certificates(0), Der());

  // A 500 reply makes the call fail, and the error's source names the member as
  // "MyEmployee.UpdateCertificateFNSRegistration".
  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(500, "down"));
  const CallResult failed = employee.Call(u"UpdateCertificateFNSRegistration");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"MyEmployee.UpdateCertificateFNSRegistration");
}

// Under a login session both members fail with the certificate-empty code, a source of
// "MyEmployee.<member>" and a fixed text.
TEST_F(CurrentEmployee, ALoginSessionHasNoCertificateAndSendsNothing) {
  const LateBoundObject employee = ByLogin();
  for (const char16_t* member : {u"CanSendInvoice", u"UpdateCertificateFNSRegistration"}) {
    const CallResult result = employee.Call(member);
    EXPECT_EQ(result.error(), kCertEmpty) << result;
    EXPECT_EQ(result.source, u"MyEmployee." + std::u16string(member));
    EXPECT_EQ(result.description, u"Для выполнения операции необходимо авторизоваться по сертификату");
  }
  // The failure happens before any request: the service never sees either path.
  EXPECT_TRUE(Sent("/CanSendInvoice").empty());
  EXPECT_TRUE(Sent("/SendFnsRegistrationMessage").empty());
}

}  // namespace
