/*
 * Checks Certificate::IsQualified against certificates issued on the fly by a test CA. The fixture
 * supplies a legal-entity subject, a person subject and a full extension profile that together
 * pass. Each case then starts from those pieces, drops or swaps one attribute or extension with
 * Without or Replace, and issues a new certificate through Make. Most broken rules make
 * IsQualified return false; one malformed extension makes it throw instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crypto/certificate.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "support/cert_fixtures.h"

namespace {

using core::utils::crypto::Certificate;
using ztest::Extension;
using ztest::NameAttribute;
using ztest::StringType;
namespace oid = ztest::oid;

class QualifiedTest : public ::testing::Test {
 protected:
  // Every certificate in a test is issued by this one CA, so its authority key identifier in
  // Profile matches the issuer.
  ztest::TestCa ca_;

  static std::vector<NameAttribute> LegalEntity() {
    // OGRN and INN go in as Numeric strings and the country as Printable; the other attributes use
    // the fixture's default string type.
    return {{oid::kCommonName, "ООО Ромашка"},
            {oid::kOrganization, "ООО Ромашка"},
            {oid::kState, "77 Москва"},
            {oid::kCountry, "RU", StringType::Printable},
            {oid::kOgrn, "1027700132195", StringType::Numeric},
            {oid::kInnLegalEntity, "7701234567", StringType::Numeric}};
  }
  static std::vector<NameAttribute> Person() {
    return {{oid::kCommonName, "Иванов Иван"},
            {oid::kSurname, "Иванов"},
            {oid::kGivenName, "Иван"},
            {oid::kSnils, "12345678901", StringType::Numeric},
            {oid::kInn, "500100732259", StringType::Numeric}};
  }
  std::vector<Extension> Profile() const {
    // Key usage 0xC0 includes bit 0x40, which the non-repudiation case clears.
    return {ca_.AuthorityKeyId(),
            ztest::Policies({"1.2.643.100.113.2", "1.2.643.100.113.1"}),
            ztest::CrlDistributionPoint("http://ca.example/ca.crl"),
            ztest::IssuerSignTools({"СКЗИ", "УЦ", "Сертификат СКЗИ", "Сертификат УЦ"}),
            ztest::KeyUsage(0xC0),
            ztest::SubjectSignTool("СКЗИ \"Пример\""),
            ztest::IdentificationKind(0)};
  }
  // Issues a certificate from the subject and extensions under the given notBefore and parses its
  // DER into a Certificate; passing an earlier notBefore selects the rules for older certificates.
  std::unique_ptr<Certificate> Make(std::vector<NameAttribute> subject, std::vector<Extension> extensions,
                                    const char* notBefore = "20230101000000Z") {
    ztest::CertificateOrder order = ztest::Order(std::move(subject));
    order.extensions = std::move(extensions);
    order.notBefore = notBefore;
    const auto issued = ca_.Issue(order);
    return std::make_unique<Certificate>(issued.der.data(), issued.der.size());
  }
};

// Every extension with the given OID is dropped, or swapped in place for with when it is set; list
// order is kept, and with is never added when the OID is absent.
std::vector<Extension> Replace(std::vector<Extension> extensions, const std::string& oid, std::optional<Extension> with) {
  std::vector<Extension> result;
  for (auto& extension : extensions) {
    if (extension.oid != oid)
      result.push_back(std::move(extension));
    else if (with)
      result.push_back(*with);
  }
  return result;
}

// Removes every attribute with that OID, not just the first.
std::vector<NameAttribute> Without(std::vector<NameAttribute> subject, const std::string& oid) {
  std::erase_if(subject, [&](const NameAttribute& a) { return a.oid == oid; });
  return subject;
}

TEST_F(QualifiedTest, TheFullProfileIsQualified) {
  EXPECT_TRUE(Make(LegalEntity(), Profile())->IsQualified());
  EXPECT_TRUE(Make(Person(), Profile())->IsQualified());
  // An older certificate needs no identification kind.
  auto older = Without(Without(LegalEntity(), oid::kInnLegalEntity), oid::kOgrn);
  older.push_back({oid::kInn, "007701234567", StringType::Numeric});
  older.push_back({oid::kOgrn, "1027700132195", StringType::Numeric});
  // Drops the identification kind extension and backdates notBefore; the same drop with the
  // default notBefore fails below.
  EXPECT_TRUE(Make(older, Replace(Profile(), "1.2.643.100.114", std::nullopt), "20200101000000Z")->IsQualified());
}

TEST_F(QualifiedTest, EachBrokenRuleFails) {
  auto legalWithGivenName = LegalEntity();
  legalWithGivenName.push_back({oid::kGivenName, "Иван"});
  legalWithGivenName.push_back({oid::kSurname, "Иванов"});
  auto personWithOgrn = Person();
  personWithOgrn.push_back({oid::kOgrn, "1027700132195", StringType::Numeric});
  auto otherName = Without(LegalEntity(), oid::kCommonName);
  // One letter differs from the organization name, so the two no longer match exactly.
  otherName.push_back({oid::kCommonName, "ООО Ромашкa"});  // a Latin a
  // 201 and 200 code points with the header: 0x81, its second octet, continues a sequence.
  const std::string longTool(199, 'x');
  // The two tools differ by one character, so the length limit lies between them: the
  // 199-character one fails and the 198-character one passes.
  const std::string longestTool(198, 'x');

  struct Case {
    const char* what;
    std::vector<NameAttribute> subject;
    std::vector<Extension> extensions;
    bool qualified;
  };
  // Each case names the single rule it breaks; only the longest allowed sign tool and
  // identification kind 3 are expected to pass, and with three and five failing, exactly four
  // issuer sign tools are accepted.
  const Case cases[] = {
      {"no owner type", {{oid::kCommonName, "x"}}, Profile(), false},
      {"common name differs from the organization", otherName, Profile(), false},
      {"given name without SNILS", legalWithGivenName, Profile(), false},
      {"person with an OGRN", personWithOgrn, Profile(), false},
      {"no OGRN", Without(LegalEntity(), oid::kOgrn), Profile(), false},
      {"critical authority key identifier", LegalEntity(),
       Replace(Profile(), "2.5.29.35", ca_.AuthorityKeyId(true, true)), false},
      {"authority key identifier without serial number", LegalEntity(),
       Replace(Profile(), "2.5.29.35", ca_.AuthorityKeyId(false)), false},
      {"malformed authority key identifier", LegalEntity(),
       Replace(Profile(), "2.5.29.35", Extension{"2.5.29.35", ztest::der::Utf8("x")}), false},
      {"no qualified policy", LegalEntity(), Replace(Profile(), "2.5.29.32", ztest::Policies({"1.2.643.100.113.2"})),
       false},
      {"no CRL distribution points", LegalEntity(), Replace(Profile(), "2.5.29.31", std::nullopt), false},
      {"three issuer sign tools", LegalEntity(),
       Replace(Profile(), "1.2.643.100.112", ztest::IssuerSignTools({"a", "b", "c"})), false},
      {"five issuer sign tools", LegalEntity(),
       Replace(Profile(), "1.2.643.100.112", ztest::IssuerSignTools({"a", "b", "c", "d", "e"})), false},
      {"an issuer sign tool too long", LegalEntity(),
       Replace(Profile(), "1.2.643.100.112", ztest::IssuerSignTools({longTool, "b", "c", "d"})), false},
      {"the longest issuer sign tool", LegalEntity(),
       Replace(Profile(), "1.2.643.100.112", ztest::IssuerSignTools({longestTool, "b", "c", "d"})), true},
      {"no non-repudiation", LegalEntity(), Replace(Profile(), "2.5.29.15", ztest::KeyUsage(0xF0 & ~0x40)), false},
      {"no subject sign tool", LegalEntity(), Replace(Profile(), "1.2.643.100.111", std::nullopt), false},
      {"no identification kind", LegalEntity(), Replace(Profile(), "1.2.643.100.114", std::nullopt), false},
      {"identification kind 4", LegalEntity(), Replace(Profile(), "1.2.643.100.114", ztest::IdentificationKind(4)),
       false},
      {"identification kind 3", LegalEntity(), Replace(Profile(), "1.2.643.100.114", ztest::IdentificationKind(3)),
       true},
      {"identification kind not an INTEGER", LegalEntity(),
       Replace(Profile(), "1.2.643.100.114", Extension{"1.2.643.100.114", {0x02, 0x05, 0x01}}), false},
  };
  // A new certificate is issued per case, and the label names the case on failure.
  for (const auto& c : cases) EXPECT_EQ(Make(c.subject, c.extensions)->IsQualified(), c.qualified) << c.what;
}

TEST_F(QualifiedTest, AnIssuerSignToolThatIsNotASequenceThrows) {
  const auto certificate =
      Make(LegalEntity(), Replace(Profile(), "1.2.643.100.112", Extension{"1.2.643.100.112", ztest::der::Utf8("x")}));
  try {
    // Unlike the malformed authority key identifier, which only gives false, this layout throws,
    // so reaching the next line fails the test.
    certificate->IsQualified();
    FAIL() << "no exception";
  } catch (const core::utils::exception::CryptoException& e) {
    // The exception must carry id 16; any other CryptoException id fails the check.
    EXPECT_EQ(e.GetId(), 16);
  }
}

}  // namespace
