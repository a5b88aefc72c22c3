// The box's counteragent members and its certificate requests as the host's
// scripts use them, late-bound, over a login session on the loopback service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
constexpr char kMyOrg[] = "aaaaaaaa-0000-0000-0000-000000000000";
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);

std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

std::string Organizations() {
  proto::OrganizationList list;
  proto::Organization organization = views_test::Organization();
  organization.set_counteragentscope(proto::AllOrganizations);
  *list.add_organizations() = organization;
  return list.SerializeAsString();
}

std::string MyUser() {
  proto::UserV2 user;
  user.set_id("user-1");
  user.set_extratext2("");
  user.set_extraflag4(false);
  return user.SerializeAsString();
}

// One box of a login session.
class Counteragents : public ::testing::Test {
 protected:
  Counteragents() {
    service.Script("POST", "/V3/Authenticate", Reply::With(200, "token-1"));
    service.Script("GET", "/V2/GetMyUser", Reply::With(200, MyUser()));
    service.Script("GET", "/GetMyOrganizations", Reply::With(200, Organizations()));
    service.Script("GET", "/GetMyEmployee",
                   Reply::With(200, reference_data_test::EmployeeMessage("user-1", false).SerializeAsString()));

    auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
    LateBoundObject root(itf.p);
    EXPECT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
    EXPECT_TRUE(root.Put(u"ServerUrl", U16(service.url())).ok());
    const CallResult connection = root.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
    EXPECT_TRUE(connection.ok()) << connection;
    const CallResult opened = connection.Object().Call(u"GetOrganizationById", {U16(kBox)});
    EXPECT_TRUE(opened.ok()) << opened;
    box = opened.Object();
    events.Take();
  }

  std::vector<Received> Sent(const std::string& path) const {
    std::vector<Received> sent;
    for (const auto& request : service.requests())
      if (request.target.rfind(path, 0) == 0) sent.push_back(request);
    return sent;
  }

  ztest::TemporaryPlatformHome home;
  TestService service;
  views_test::RecordedEvents events;
  LateBoundObject box;
};

// Any personal certificate serves, whatever the session signed in with.
TEST_F(Counteragents, CertificateRequestsTakeAPersonalCertificateByThumbprint) {
  ztest::TestCa ca;
  const ztest::IssuedCertificate mine = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Пользователь"}}));
  ztest::Install(mine, ztest::StoreLocation::Machine);
  const std::string der(mine.der.begin(), mine.der.end());

  service.Script("POST", "/CanSendInvoice", std::vector<Reply>{Reply::With(200, ""), Reply::With(403, "Нельзя")});
  EXPECT_EQ(box.Call(u"CanSendInvoice", {U16(mine.thumbprint)}).Text(), u"");
  const CallResult refused = box.Call(u"CanSendInvoice", {U16(mine.thumbprint)});
  ASSERT_TRUE(refused.ok()) << refused;
  EXPECT_EQ(refused.Text(), u"Нельзя");
  const auto asked = Sent("/CanSendInvoice");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].target, std::string("/CanSendInvoice?boxId=") + kBox);
  EXPECT_EQ(asked[0].body, der);

  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(200));
  const CallResult sent = box.Call(u"SendFnsRegistrationMessage", {U16(mine.thumbprint)});
  ASSERT_TRUE(sent.ok()) << sent;
  const auto registered = Sent("/SendFnsRegistrationMessage");
  ASSERT_EQ(registered.size(), 1u);
  proto::Invoicing::FnsRegistrationMessageInfo message;
  ASSERT_TRUE(message.ParseFromString(registered[0].body));
  ASSERT_EQ(message.certificates_size(), 1);
  EXPECT_EQ(message.certificates(0), der);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Box.CanSendInvoice", "Box.CanSendInvoice",
                                                     "Box.SendFnsRegistrationMessage"}));
}

TEST_F(Counteragents, AnUnknownThumbprintFailsBeforeAnyRequest) {
  const std::size_t before = service.requests().size();
  for (const char16_t* member : {u"CanSendInvoice", u"SendFnsRegistrationMessage"}) {
    const CallResult missing = box.Call(member, {u"00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"});
    EXPECT_EQ(missing.error(), kComError) << missing;
    EXPECT_EQ(missing.description, u"##302[Ошибка CryptoPro]Не найден сертификат") << missing;
    EXPECT_EQ(missing.source, u"Box." + std::u16string(member));
  }
  EXPECT_EQ(service.requests().size(), before);
}

}  // namespace
