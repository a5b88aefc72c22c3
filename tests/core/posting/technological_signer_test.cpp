// The signer block of generated replies, made from a box context: the
// session's certificate, the employee's position and the power of attorney
// to attach, written byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "core/posting/technological_signer.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace {

using core::zendra::content::representation::TechnologicalSigner;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using test_support::Reply;
namespace info = core::zendra::api::info;

// A serialized employee for the GetMyEmployee reply. Only the position varies between tests, and
// it is what the signer writes in Position.
std::string Employee(const std::string& position) {
  Zendra::Api::Proto::Employees::Employee employee;
  employee.mutable_user()->set_id("user-1");
  employee.mutable_user()->set_extratext2("");
  employee.mutable_user()->set_extraflag4(false);
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid("");
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(Zendra::Api::Proto::UnknownDocumentAccessLevel);
  employee.set_position(position);
  employee.set_canbeinvitedforchat(false);
  return employee.SerializeAsString();
}

class TechnologicalSignerTest : public ::testing::Test {
 protected:
  // Builds a box context against the test service, scripting the employee reply first. The session
  // is authorized either by the fixture's certificate or by login and password, and that choice
  // decides which form the signer takes.
  std::shared_ptr<core::zendra::api::BoxContext> Context(bool withCertificate, const std::string& position) {
    service.Script("GET", "/GetMyEmployee", Reply::With(200, Employee(position)));
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    auto api = std::make_shared<core::zendra::api::Api>(client);
    const info::UnauthorizedContextInfo none;
    auto authorized = withCertificate
                          ? info::AuthorizedContextInfo(none, "token", certificate)
                          : info::AuthorizedContextInfo(none, "token", info::Credentials{"login", "password"});
    return std::make_shared<core::zendra::api::BoxContext>(api, authorized, posting_fixtures::MakeBox(),
                                                           info::BoxContextInfo::kEmployeeFromService);
  }

  // A power of attorney to attach, identified by registration number and issuer INN, with the
  // sending type left as constructed. A certificate signer writes such an entry in full.
  static std::shared_ptr<PowerOfAttorneyToAttach> Set() {
    auto attached = std::make_shared<PowerOfAttorneyToAttach>();
    attached->SetPowerOfAttorney(std::make_shared<core::zendra::power_of_attorney::PowerOfAttorney>(
        core::zendra::power_of_attorney::POAId("reg-1", "7700000000")));
    return attached;
  }

  std::string Thumbprint() const { return certificate->GetThumbprint(); }

  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  ztest::TestCa ca;
  // A certificate issued by the test CA with only a common name. Its DER builds `certificate`, and
  // its thumbprint is the reference for the one the Certificate class computes.
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}));
  std::shared_ptr<core::utils::crypto::Certificate> certificate =
      std::make_shared<core::utils::crypto::Certificate>(posting_fixtures::Bytes(issued.der));
};

// Opening shared by every expected XML: the declaration and the Signer start tag, with their line
// breaks.
constexpr char kHead[] = "<?xml version=\"1.0\"?>\n<Signer>\n";

TEST_F(TechnologicalSignerTest, ACertificateSignerNamesItsThumbprintAndPosition) {
  ASSERT_EQ(issued.thumbprint.size(), Thumbprint().size());
  // The two thumbprints are compared ignoring letter case, so one side writing hex in upper case
  // and the other in lower case does not matter.
  ASSERT_TRUE(std::equal(issued.thumbprint.begin(), issued.thumbprint.end(), Thumbprint().begin(),
                         [](char a, char b) { return std::tolower(a) == std::tolower(b); }));
  TechnologicalSigner signer(*Context(true, "Главный бухгалтер"));
  const std::string certificateLine = "\t<Certificate CertificateThumbprint=\"" + Thumbprint() + "\" />\n";
  const std::string positionLine = "\t<Position PositionSource=\"Certificate\">Главный бухгалтер</Position>\n";
  // With a certificate session the signer names the certificate by thumbprint and gives the
  // position the source Certificate. With no power of attorney set, nothing else is written.
  EXPECT_EQ(kHead + certificateLine + positionLine + "</Signer>\n", posting_fixtures::Text(signer.ToXml()));

  signer.SetPowerOfAttorney(Set());
  EXPECT_EQ(kHead + certificateLine + positionLine +
                "\t<PowerOfAttorney>\n"
                "\t\t<Electronic MethodOfProviding=\"2\">\n"
                "\t\t\t<Storage UseDefault=\"false\">\n"
                "\t\t\t\t<FullId RegistrationNumber=\"reg-1\" IssuerInn=\"7700000000\" />\n"
                "\t\t\t</Storage>\n"
                "\t\t</Electronic>\n"
                "\t</PowerOfAttorney>\n"
                "</Signer>\n",
            posting_fixtures::Text(signer.ToXml()));

  // The default power of attorney has no full id.
  auto byDefault = std::make_shared<PowerOfAttorneyToAttach>();
  // UseDefault is written as true and the Storage element closes itself.
  byDefault->SetUseDefault(true);
  signer.SetPowerOfAttorney(byDefault);
  EXPECT_EQ(kHead + certificateLine + positionLine +
                "\t<PowerOfAttorney>\n"
                "\t\t<Electronic MethodOfProviding=\"2\">\n"
                "\t\t\t<Storage UseDefault=\"true\" />\n"
                "\t\t</Electronic>\n"
                "\t</PowerOfAttorney>\n"
                "</Signer>\n",
            posting_fixtures::Text(signer.ToXml()));

  // Sent as a file, empty, or none: not written.
  auto asFile = Set();
  asFile->SetSendingType(PowerOfAttorneyToAttach::kFile);
  for (const auto& notWritten : {asFile, std::make_shared<PowerOfAttorneyToAttach>(),
                                 std::shared_ptr<PowerOfAttorneyToAttach>()}) {
    // Each entry is set on the same signer, replacing the earlier power of attorney, so the output
    // reflects only the one just set.
    signer.SetPowerOfAttorney(notWritten);
    EXPECT_EQ(kHead + certificateLine + positionLine + "</Signer>\n", posting_fixtures::Text(signer.ToXml()));
  }
}

TEST_F(TechnologicalSignerTest, ALoginSessionSignsWithTheFixedNamesAndNoPowerOfAttorney) {
  // A login session has no certificate, so the signer writes fixed Fio names and a position with
  // source Manual.
  TechnologicalSigner signer(*Context(false, "Директор"));
  EXPECT_EQ(nullptr, signer.GetCertificate());
  // The power of attorney set here is left out of the XML for a login session.
  signer.SetPowerOfAttorney(Set());
  EXPECT_EQ(std::string(kHead) +
                "\t<Fio LastName=\"Зендра\" FirstName=\"Сертификат\" MiddleName=\"Тестовый\" />\n"
                "\t<Position PositionSource=\"Manual\">Директор</Position>\n"
                "</Signer>\n",
            posting_fixtures::Text(signer.ToXml()));
}

TEST_F(TechnologicalSignerTest, AnEmptyPositionIsStillWritten) {
  TechnologicalSigner signer(*Context(true, ""));
  // The Position element is written with empty text rather than dropped.
  EXPECT_EQ(kHead + ("\t<Certificate CertificateThumbprint=\"" + Thumbprint() + "\" />\n") +
                "\t<Position PositionSource=\"Certificate\"></Position>\n"
                "</Signer>\n",
            posting_fixtures::Text(signer.ToXml()));
}

}  // namespace
