/*
 * Tests Certificate against DER that a test CA issues on the fly under a temporary platform home.
 * The checks cover owner type and INN under each issue period, the issue-period flags, serial,
 * thumbprint, dates, algorithm, names, extensions and key usage, and free helpers such as
 * CheckRdnAttribute and DecodeSequenceOfAny. StorageTest reuses the fixture: it installs issued
 * certificates into named user or machine stores before calling FindPersonalCertificate and
 * OpenAllStores.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/zn1cutils/utils_exception.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"

namespace {

using core::utils::crypto::Certificate;
using core::utils::crypto::CertificateOwnerType;
using ztest::NameAttribute;
using ztest::StringType;
namespace oid = ztest::oid;

// Bit 0 (value 1) marks the new rules and bit 1 (value 2) the old ones. The flags test shows both
// set from 20210831120000Z through 20210930220000Z, so kBothPeriods, a mid-September instant,
// gives 3.
constexpr const char* kNewPeriod = "20230101000000Z";  // bit 0 only
constexpr const char* kOldPeriod = "20200101000000Z";  // bit 1 only
constexpr const char* kBothPeriods = "20210915000000Z";

class CertificateTest : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home_;
  ztest::TestCa ca_;

  // Issues the order and copies its DER into the std::byte vector that this Certificate
  // constructor takes; other tests pass a raw pointer and size instead.
  std::shared_ptr<Certificate> MakeFrom(const ztest::CertificateOrder& order) {
    const auto issued = ca_.Issue(order);
    return std::make_shared<Certificate>(std::vector<std::byte>(reinterpret_cast<const std::byte*>(issued.der.data()),
                                                                reinterpret_cast<const std::byte*>(issued.der.data()) +
                                                                    issued.der.size()));
  }
  // Defaults to the new period with no extensions, so most tests name only the subject attributes.
  std::shared_ptr<Certificate> Make(std::vector<NameAttribute> subject, const char* notBefore = kNewPeriod,
                                    std::vector<ztest::Extension> extensions = {}) {
    ztest::CertificateOrder order;
    order.subject = std::move(subject);
    order.notBefore = notBefore;
    order.extensions = std::move(extensions);
    return MakeFrom(order);
  }
};

// Encodes the value as a NumericString; rows that build an attribute directly keep the
// NameAttribute default type.
NameAttribute Digits(const char* oid, const char* value) { return {oid, value, StringType::Numeric}; }

TEST_F(CertificateTest, OwnerTypeFollowsTheRulesOfTheIssuePeriod) {
  struct Row {
    const char* what;
    const char* notBefore;
    std::vector<NameAttribute> subject;
    int ownerType;
    const char* inn;
  };
  // Each row gives the expected owner type and the INN that GetSubject reports, and the INN is
  // filled even when the type is UNDEFINED. The same subject, a legal-entity INN plus a
  // zero-prefixed 12-digit one, is UNDEFINED at kNewPeriod but LegalEntity with the 10-digit INN
  // at kBothPeriods.
  const Row rows[] = {
      {"legal entity", kNewPeriod, {Digits(oid::kInnLegalEntity, "7701234567")}, CertificateOwnerType::LegalEntity,
       "7701234567"},
      {"legal entity with its 12-digit INN", kNewPeriod,
       {Digits(oid::kInnLegalEntity, "7701234567"), Digits(oid::kInn, "500100732259")},
       CertificateOwnerType::LegalEntity, "7701234567"},
      {"legal entity INN zero-prefixed under the new rules", kNewPeriod,
       {Digits(oid::kInnLegalEntity, "7701234567"), Digits(oid::kInn, "007701234567")}, CertificateOwnerType::UNDEFINED,
       "7701234567"},
      {"entrepreneur", kNewPeriod, {Digits(oid::kOgrnip, "304500116000157"), Digits(oid::kInn, "500100732259")},
       CertificateOwnerType::IndividualEntity, "500100732259"},
      {"person", kNewPeriod, {Digits(oid::kInn, "500100732259")}, CertificateOwnerType::PhysicalPerson, "500100732259"},
      {"person with a letter in the INN", kNewPeriod, {{oid::kInn, "50010073225X"}}, CertificateOwnerType::UNDEFINED,
       "50010073225X"},
      {"no INN at all", kNewPeriod, {{oid::kCommonName, "Nobody"}}, CertificateOwnerType::UNDEFINED, ""},
      {"old legal entity: zero-prefixed INN", kOldPeriod, {Digits(oid::kInn, "007701234567")},
       CertificateOwnerType::LegalEntity, "007701234567"},
      {"old zero-prefixed INN with OGRNIP", kOldPeriod,
       {Digits(oid::kInn, "007701234567"), Digits(oid::kOgrnip, "304500116000157")}, CertificateOwnerType::UNDEFINED,
       "007701234567"},
      {"old entrepreneur", kOldPeriod, {Digits(oid::kInn, "500100732259"), Digits(oid::kOgrnip, "304500116000157")},
       CertificateOwnerType::IndividualEntity, "500100732259"},
      {"old person", kOldPeriod, {Digits(oid::kInn, "500100732259")}, CertificateOwnerType::PhysicalPerson,
       "500100732259"},
      {"old rules ignore the legal-entity INN", kOldPeriod,
       {Digits(oid::kInnLegalEntity, "7701234567"), Digits(oid::kInn, "500100732259")},
       CertificateOwnerType::PhysicalPerson, "500100732259"},
      {"both periods: the new rules first", kBothPeriods,
       {Digits(oid::kInnLegalEntity, "7701234567"), Digits(oid::kInn, "007701234567")},
       CertificateOwnerType::LegalEntity, "7701234567"},
  };
  // Row.what labels every failed expectation, so a failure names its row.
  for (const auto& row : rows) {
    const auto certificate = Make(row.subject, row.notBefore);
    EXPECT_EQ(certificate->GetOwnerType(), row.ownerType) << row.what;
    EXPECT_EQ(certificate->GetSubject().Inn, row.inn) << row.what;
  }
}

TEST_F(CertificateTest, IssuePeriodFlagsAroundTheTwoInstants) {
  // Each pair is a notBefore and its expected flags. 3 holds at exactly 20210831120000Z but 2
  // holds one second earlier, and 3 holds at exactly 20210930220000Z but 1 holds one second later,
  // so both instants fall inside the overlap.
  const std::pair<const char*, int> cases[] = {
      {"20210831120000Z", 3}, {"20210831115959Z", 2}, {"20210930220000Z", 3}, {"20210930220001Z", 1}};
  for (const auto& [notBefore, flags] : cases) {
    const auto certificate = Make({{oid::kCommonName, "x"}}, notBefore);
    EXPECT_EQ(certificate->GetIssuePeriodFlags(), flags) << notBefore;
    // The subject record carries a copy of the same flags.
    EXPECT_EQ(certificate->GetSubject().issuePeriodFlags, flags);
    EXPECT_EQ(certificate->GetBeginDate().kind, 1);
  }
}

TEST_F(CertificateTest, ReadsSerialThumbprintDatesAndAlgorithm) {
  ztest::CertificateOrder order;
  order.subject = {{oid::kCommonName, "Serial"}};
  // Serial bytes 01 02 03 come back as the hex string "010203", most significant byte first.
  order.serial = ztest::Der{0x01, 0x02, 0x03};
  order.notBefore = "20240229103000Z";
  order.notAfter = "20350101000000Z";
  order.key = ztest::KeyKind::Rsa;
  const auto issued = ca_.Issue(order);
  const Certificate certificate(issued.der.data(), issued.der.size());
  EXPECT_EQ(certificate.GetSerialNumber(), "010203");
  EXPECT_EQ(certificate.GetThumbprint(), issued.thumbprint);
  // Forty characters: the thumbprint is 20 bytes written as hex.
  EXPECT_EQ(certificate.GetThumbprint().size(), 40u);
  // A leap-day date with hour and minute checks that each SYSTEMTIME field reads exactly as
  // issued.
  const SYSTEMTIME& begin = certificate.GetBeginDate().value;
  EXPECT_EQ(std::vector<int>({begin.wYear, begin.wMonth, begin.wDay, begin.wHour, begin.wMinute}),
            std::vector<int>({2024, 2, 29, 10, 30}));
  EXPECT_EQ(certificate.GetEndDate().value.wYear, 2035);
  EXPECT_EQ(certificate.GetAlgorithm().name, "RSA");
  EXPECT_EQ(certificate.GetAlgorithm().oid, "1.2.840.113549.1.1.1");
  EXPECT_EQ(certificate.GetRawData().size(), issued.der.size());

  // For an algorithm the table lacks, the OID is still reported and the name is empty; the OID's
  // storage ends in a zero byte, so it can be passed on as a C string.
  order.key = ztest::KeyKind::Ed25519;  // not in the table
  const auto other = MakeFrom(order);
  EXPECT_EQ(other->GetAlgorithm().oid, "1.3.101.112");
  EXPECT_EQ(other->GetAlgorithm().oid.data()[other->GetAlgorithm().oid.size()], '\0');
  EXPECT_TRUE(other->GetAlgorithm().name.empty());

  // The GOST name is checked only where the GOST engine is installed.
  if (ztest::GostAvailable()) {
    order.key = ztest::KeyKind::Gost2012_256;
    EXPECT_EQ(MakeFrom(order)->GetAlgorithm().name, "ГОСТ Р 34.10-2012 с длиной ключа 256 бит");
  }
}

TEST_F(CertificateTest, BuffersOfPemBase64AndDerGiveTheSameCertificate) {
  const auto issued = ca_.Issue(ztest::Order({{oid::kCommonName, "Buffer"}}));
  // The bare base64 body runs from just after the first PEM line up to the END marker, with its
  // newlines.
  const auto begin = issued.pem.find('\n') + 1;
  const std::string base64 = issued.pem.substr(begin, issued.pem.find("-----END") - begin);
  EXPECT_EQ(Certificate(issued.pem.data(), issued.pem.size()).GetThumbprint(), issued.thumbprint);
  EXPECT_EQ(Certificate(base64.data(), base64.size()).GetThumbprint(), issued.thumbprint);
  EXPECT_EQ(Certificate(issued.der.data(), issued.der.size()).GetThumbprint(), issued.thumbprint);

  // Changing only the leading byte stops the buffer from parsing; construction still doesn't
  // throw, and the thumbprint comes back empty.
  std::vector<std::uint8_t> bmpLed = issued.der;
  bmpLed[0] = 0x1E;  // passed on unchanged, and not a certificate
  const Certificate notCertificate(bmpLed.data(), bmpLed.size());
  EXPECT_TRUE(notCertificate.GetThumbprint().empty());
}

TEST_F(CertificateTest, BytesThatAreNotACertificateMakeAnEmptyObject) {
  // Sixteen bytes of 0x42 parse as nothing: the getters give empty values and UNDEFINED, yet
  // GetRawData throws CryptoException 108 rather than returning an empty buffer.
  const std::vector<std::byte> garbage(16, std::byte{0x42});
  const Certificate certificate(garbage);
  EXPECT_TRUE(certificate.GetSerialNumber().empty());
  EXPECT_TRUE(certificate.GetThumbprint().empty());
  EXPECT_EQ(certificate.GetOwnerType(), CertificateOwnerType::UNDEFINED);
  EXPECT_TRUE(certificate.GetBeginDate().IsEmpty());
  try {
    certificate.GetRawData();
    FAIL() << "no exception";
  } catch (const core::utils::exception::CryptoException& e) {
    EXPECT_EQ(e.GetId(), 108);
  }
}

TEST_F(CertificateTest, NamesAndTheirFields) {
  // Name, JobTitle and OrganizationName come from the CN, title and organization attributes, and
  // displayName repeats the CN.
  const auto person = Make({{oid::kCommonName, "Иванов Иван Иванович"},
                            {oid::kSurname, "Иванов"},
                            {oid::kGivenName, "Иван Иванович"},
                            {oid::kTitle, "Директор"},
                            {oid::kOrganization, "ООО \"Ромашка\""},
                            {oid::kCommonName, "Second CN"}});
  const auto& subject = person->GetSubject();
  EXPECT_EQ(subject.Name, "Иванов Иван Иванович");
  EXPECT_EQ(subject.JobTitle, "Директор");
  EXPECT_EQ(subject.OrganizationName, "ООО \"Ромашка\"");
  EXPECT_EQ(subject.attributes.at(oid::kCommonName), "Иванов Иван Иванович");  // the first value wins
  EXPECT_EQ(subject.displayName, "Иванов Иван Иванович");
  EXPECT_EQ(person->GetIssuer().Name, "Zendra Test CA");

  // A given name without a surname leaves Name empty, while a CN alone becomes the Name.
  EXPECT_EQ(Make({{oid::kCommonName, "CN"}, {oid::kGivenName, "Given"}})->GetSubject().Name, "");
  EXPECT_EQ(Make({{oid::kCommonName, "Display"}})->GetSubject().Name, "Display");

  // An RDN with two values gives only its first (in DER order); the
  // unstructured name gives INN and KPP.
  const auto legal =
      Make({{oid::kOrganization, "Org"},
            {oid::kSurname, "S", StringType::Utf8, /*sameRdn=*/true},
            {oid::kUnstructuredName, "7701234567-770101001-", StringType::Printable}});
  EXPECT_EQ(legal->GetSubject().attributes.count(oid::kOrganization) + legal->GetSubject().attributes.count(oid::kSurname),
            1u);
  // Splitting "7701234567-770101001-" on '-' keeps the empty piece after the trailing dash, giving
  // three parts; the first becomes the INN and the second the KPP.
  EXPECT_EQ(legal->GetSubject().unstructuredNameParts, (std::vector<std::string>{"7701234567", "770101001", ""}));
  EXPECT_EQ(legal->GetSubject().Inn, "7701234567");
  EXPECT_EQ(legal->GetSubject().Kpp, "770101001");
}

TEST_F(CertificateTest, InnSkipsZeroValues) {
  // An all-zero legal-entity INN is passed over in favour of the 12-digit one.
  const auto both = Make({Digits(oid::kInnLegalEntity, "0000000000"), Digits(oid::kInn, "500100732259")});
  EXPECT_EQ(both->GetSubject().Inn, "500100732259");
  // With every INN attribute zero, the unstructured name is taken whole as the INN, and the KPP
  // stays empty.
  const auto neither = Make({Digits(oid::kInnLegalEntity, "0000000000"), Digits(oid::kInn, "000000000000"),
                             {oid::kUnstructuredName, "INN=123", StringType::Printable}});
  EXPECT_EQ(neither->GetSubject().Inn, "INN=123");
  EXPECT_EQ(neither->GetSubject().Kpp, "");
}

TEST_F(CertificateTest, ExtensionsAndKeyUsage) {
  const auto certificate = Make({{oid::kCommonName, "K"}}, kNewPeriod,
                                {ztest::KeyUsage(0xA0), {"1.2.3.4", ztest::der::Utf8("first")},
                                 {"1.2.3.4", ztest::der::Utf8("second")}});
  const auto& extensions = certificate->GetExtensions();
  ASSERT_EQ(extensions.count("1.2.3.4"), 1u);
  // UTF8String "second" is a tag, a length and six bytes, 8 in all, where "first" would give 7.
  EXPECT_EQ(extensions.at("1.2.3.4")->Value.cbData, 8u);  // the later one
  // Key usage 0xA0 has bit 0x80 but lacks what CanEncrypt needs. 0xF0 and 0xF8 add 0x40 and 0x10
  // and pass, while a certificate with no key-usage extension fails.
  EXPECT_FALSE(certificate->CanEncrypt());
  EXPECT_TRUE(core::utils::crypto::HasKeyUsage(extensions, 0x80));
  EXPECT_TRUE(Make({{oid::kCommonName, "E"}}, kNewPeriod, {ztest::KeyUsage(0xF0)})->CanEncrypt());
  EXPECT_TRUE(Make({{oid::kCommonName, "E"}}, kNewPeriod, {ztest::KeyUsage(0xF8)})->CanEncrypt());
  EXPECT_FALSE(Make({{oid::kCommonName, "N"}})->CanEncrypt());
}

TEST(CertificateRulesTest, CheckRdnAttributeAndZeroPrefixedInn) {
  using core::utils::crypto::CheckRdnAttribute;
  using core::utils::crypto::IsZeroPrefixedInn;
  // digits is ten characters, so a length of 10 passes and 12 fails with the other arguments 0 and
  // false. letters fails with the flag false and passes with it true. An absent value passes as 2
  // with false but fails as 0 with true.
  const std::optional<std::string> absent, digits = "0123456789", letters = "01234a";
  EXPECT_TRUE(CheckRdnAttribute(absent, 2, false, 0));
  EXPECT_FALSE(CheckRdnAttribute(digits, 2, true, 0));
  EXPECT_FALSE(CheckRdnAttribute(absent, 0, true, 0));
  EXPECT_TRUE(CheckRdnAttribute(absent, 1, false, 10));
  EXPECT_TRUE(CheckRdnAttribute(digits, 0, false, 10));
  EXPECT_FALSE(CheckRdnAttribute(digits, 0, false, 12));
  EXPECT_FALSE(CheckRdnAttribute(letters, 1, false, 0));
  EXPECT_TRUE(CheckRdnAttribute(letters, 1, true, 0));
  // A second argument of 3 throws Exception 116 both for an absent value and for a present one.
  for (const auto& value : {absent, digits}) {
    try {
      CheckRdnAttribute(value, 3, true, 0);
      FAIL() << "no exception";
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_EQ(e.GetId(), 116);
    }
  }
  // "007701234567" counts as zero-prefixed; an all-zero INN and one without leading zeros do not.
  EXPECT_TRUE(IsZeroPrefixedInn("007701234567"));
  EXPECT_FALSE(IsZeroPrefixedInn("000000000000"));
  EXPECT_FALSE(IsZeroPrefixedInn("500100732259"));
}

TEST_F(CertificateTest, CallWrappers) {
  using namespace core::utils::crypto;
  // The blob holds the integer least significant byte first, and the result is reversed to
  // big-endian; an empty blob with a null pointer gives an empty vector.
  BYTE little[] = {0x03, 0x02, 0x01};
  EXPECT_EQ(IntegerBlobToBigEndian({3, little}), (std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}}));
  EXPECT_TRUE(IntegerBlobToBigEndian({0, nullptr}).empty());

  // Each element comes back as its full DER, tag 0x0C, length 1 and "a" for the first. A lone
  // UTF8String, which is no sequence, throws CryptoException.
  const auto sequence = ztest::der::Sequence({ztest::der::Utf8("a"), ztest::der::Utf8("bc")});
  const auto elements = DecodeSequenceOfAny({static_cast<DWORD>(sequence.size()), const_cast<BYTE*>(sequence.data())});
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0], std::string("\x0c\x01" "a"));
  EXPECT_EQ(elements[1][0], '\x0c');
  const auto text = ztest::der::Utf8("x");
  EXPECT_THROW(DecodeSequenceOfAny({static_cast<DWORD>(text.size()), const_cast<BYTE*>(text.data())}),
               core::utils::exception::CryptoException);

  const auto certificate = Make({{oid::kCommonName, "W"}});
  // A title the certificate lacks gives an empty string, not an error.
  EXPECT_EQ(GetCertNameString(certificate->GetContext(), CERT_NAME_ATTR_TYPE, 0, oid::kTitle), "");
  EXPECT_TRUE(IsHexDigit('F') && IsHexDigit('a') && !IsHexDigit('g') && !IsHexDigit(' '));
}

// Stores and lookups.

class StorageTest : public CertificateTest {};

// One certificate goes in the user's personal store and one in the machine's. The third goes only
// into the user's Root store, which the personal search doesn't find.
TEST_F(StorageTest, FindsPersonalCertificatesInTheUsersThenTheMachinesStore) {
  using namespace core::utils::crypto;
  const auto user = ca_.Issue(ztest::Order({{oid::kCommonName, "User"}}));
  const auto machine = ca_.Issue(ztest::Order({{oid::kCommonName, "Machine"}}));
  const auto nowhere = ca_.Issue(ztest::Order({{oid::kCommonName, "Nowhere"}}));
  ztest::Install(user, ztest::StoreLocation::User);
  ztest::Install(machine, ztest::StoreLocation::Machine);
  ztest::Install(nowhere, ztest::StoreLocation::User, "Root");  // not a personal store

  EXPECT_EQ(FindPersonalCertificate(user.thumbprint)->GetSubject().Name, "User");
  // An uppercased thumbprint still finds the machine certificate, so the match ignores letter
  // case.
  std::string upper = machine.thumbprint;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(FindPersonalCertificate(upper)->GetThumbprint(), machine.thumbprint);
  try {
    FindPersonalCertificate(nowhere.thumbprint);
    FAIL() << "no exception";
  } catch (const core::utils::exception::CryptoException& e) {
    EXPECT_EQ(e.GetId(), 106);
    EXPECT_EQ(e.UserMessage(), u"##302[Ошибка CryptoPro]Не найден сертификат");
  }
  // A thumbprint one character short fails with Exception 4, and one with a space at index 10
  // throws UtilsException.
  try {
    FindPersonalCertificate(user.thumbprint.substr(1));
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_EQ(e.GetId(), 4);
  }
  std::string spaced = user.thumbprint;
  spaced[10] = ' ';
  EXPECT_THROW(FindPersonalCertificate(spaced), zn1cutils::details::error::UtilsException);
}

TEST_F(StorageTest, OpensAllStoresAndListsThem) {
  using namespace core::utils::crypto;
  const auto a = ca_.Issue(ztest::Order({{oid::kCommonName, "A"}}));
  const auto b = ca_.Issue(ztest::Order({{oid::kCommonName, "B"}}));
  ztest::Install(a, ztest::StoreLocation::Machine, "CA");
  ztest::Install(b, ztest::StoreLocation::Machine, "CA", false, true);

  // kAllLocations gives eight stores, the four names in the same order once per location. Index 6
  // is therefore the second location's "Ca", reported so although installed as "CA".
  const auto stores = OpenAllStores(kAllLocations, true);
  ASSERT_EQ(stores.size(), 8u);
  const std::u16string names[] = {u"My", u"Root", u"Ca", u"AddressBook"};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(stores[i]->GetName(), names[i % 4]);
  EXPECT_TRUE(stores[0]->GetCertificates().empty());
  const auto listed = stores[6]->GetCertificates();
  ASSERT_EQ(listed.size(), 2u);
  // The listing puts the certificate with the smaller thumbprint first.
  EXPECT_EQ(listed[0]->GetThumbprint(), std::min(a.thumbprint, b.thumbprint));
  EXPECT_EQ(OpenAllStores(kCurrentUser, false).size(), 4u);

  // The issuer and serial number of a certificate find it.
  auto found = stores[6]->FindByCertInfo(listed[1]->GetContext()->pCertInfo);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetThumbprint(), listed[1]->GetThumbprint());
  // Index 4 is that same location's My store, which holds neither certificate.
  EXPECT_FALSE(stores[4]->FindByCertInfo(listed[1]->GetContext()->pCertInfo));

  // 3 and -1 are both rejected with invalid_argument and this exact message.
  for (int location : {3, -1}) {
    try {
      OpenAllStores(location, true);
      FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid store location");
    }
  }
  EXPECT_THROW(OpenCertificateStorage(kAllLocations, u"MY", true), std::invalid_argument);
}

}  // namespace
