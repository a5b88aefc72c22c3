/*
 * Checks ParseSignature on CMS signatures built by the fixtures. It covers how the signer
 * certificate is found, first among the SignedData certificates and then in a certificate-values
 * attribute, and how the signing time and the time-stamp time are read. It also covers what comes
 * back for signatures without a signer, for truncated input and for bytes that are not a
 * signature. Signer certificates are matched by thumbprint.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/asn1/asn1_exception.h"
#include "crypto/cms.h"
#include "crypto/signature_info.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"

namespace {

using core::utils::crypto::ParseSignature;
namespace oid = ztest::oid;

// Copies the bytes into a new vector, which ParseSignature then reads by size and pointer.
std::vector<std::byte> AsBytes(const ztest::Der& bytes) {
  const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
  return std::vector<std::byte>(data, data + bytes.size());
}

TEST(SignatureInfoTest, ReadsSignerAndSigningTime) {
  // Kept alive for the whole test, since both the issuing and the installing below run under it.
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  const auto signer = ca.Issue(ztest::Order({{oid::kCommonName, "Signer"}}));
  const ztest::Der content{'d', 'o', 'c'};

  // OpenSSL adds a signing time of now.
  const auto withTime = AsBytes(ztest::SignedByAll(content, {&signer}));
  // The size comes before the pointer in ParseSignature's arguments.
  const auto info = ParseSignature(withTime.size(), withTime.data());
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->signerCertificate);
  EXPECT_EQ(info->signerCertificate->GetThumbprint(), signer.thumbprint);
  EXPECT_GE(info->signingTime.value.wYear, 2025);
  // Kind 1 marks a time read from the signature; the year is checked only as a lower bound because
  // the time is taken when the test runs.
  EXPECT_EQ(info->signingTime.kind, 1);
  EXPECT_TRUE(info->timeStampTime.IsEmpty());

  // Our own signatures carry no signed attributes.
  ztest::Install(signer, ztest::StoreLocation::User);
  const auto ours = core::utils::crypto::SignDetached(core::utils::crypto::FindPersonalCertificate(signer.thumbprint),
                                                      AsBytes(content));
  const auto plain = ParseSignature(ours.size(), ours.data());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->signerCertificate->GetThumbprint(), signer.thumbprint);
  // With no signing-time attribute the time stays at year 1.
  EXPECT_EQ(plain->signingTime.value.wYear, 1);

  const auto noSigner = AsBytes(ztest::SignedWithoutSigners(content));
  // A signature without signer info gives no result rather than an empty one.
  EXPECT_FALSE(ParseSignature(noSigner.size(), noSigner.data()));
  EXPECT_FALSE(ParseSignature(withTime.size() / 2, withTime.data()));  // ends early: no result, no exception
  const std::vector<std::byte> junk{std::byte{0x30}, std::byte{0x03}, std::byte{0x02}, std::byte{0x01}, std::byte{0xFF}};
  // These five bytes are expected to fail as ASN.1, so the error surfaces as an exception rather
  // than an empty result.
  EXPECT_THROW(ParseSignature(junk.size(), junk.data()), asn1::Asn1Exception);
}

constexpr const char* kCertificateValues = "1.2.840.113549.1.9.16.2.23";
constexpr const char* kTimeStampToken = "1.2.840.113549.1.9.16.2.14";

ztest::Der SequenceOf(const std::vector<const ztest::IssuedCertificate*>& certificates) {
  ztest::Der content;
  // Each certificate's DER is appended as it stands, and the whole list is wrapped in a SEQUENCE.
  for (const auto* certificate : certificates) content.insert(content.end(), certificate->der.begin(), certificate->der.end());
  return ztest::der::Tlv(0x30, content);
}

TEST(SignatureInfoTest, FindsSignerInSignedDataThenInCertificateValues) {
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  auto order = ztest::Order({{oid::kCommonName, "Signer"}});
  // A fixed serial lets the twin share issuer and serial with the signer, so only the lookup order
  // tells them apart.
  order.serial = ztest::Der{0x4A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  const auto signer = ca.Issue(order);
  order.subject = {{oid::kCommonName, "Twin"}};  // same serial, another certificate
  const auto twin = ca.Issue(order);
  const auto other = ca.Issue(ztest::Order({{oid::kCommonName, "Other"}}));
  const ztest::Der content{'d', 'o', 'c'};

  struct Case {
    const char* name;
    std::vector<const ztest::IssuedCertificate*> inSignedData;
    std::vector<const ztest::IssuedCertificate*> inAttribute;  // empty: no certificate-values attribute
    const ztest::IssuedCertificate* expected;
  };
  // "both: SignedData wins" would find the twin if the attribute were searched first; the two
  // "nowhere" cases still give a result, only with no signer certificate.
  const Case cases[] = {
      {"only in the attribute", {}, {&other, &signer}, &signer},
      {"SignedData has no match", {&other}, {&signer}, &signer},
      {"both: SignedData wins", {&signer}, {&twin}, &signer},
      {"nowhere", {&other}, {&other}, nullptr},
      {"no attribute", {}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ztest::RawAttribute> attributes;
    if (!c.inAttribute.empty()) attributes.push_back({kCertificateValues, SequenceOf(c.inAttribute)});
    // Every signature is made by signer, whatever certificates are embedded or attached.
    const auto signature = AsBytes(ztest::SignedWith(content, signer, c.inSignedData, attributes));
    const auto info = ParseSignature(signature.size(), signature.data());
    ASSERT_TRUE(info);
    if (c.expected == nullptr) {
      EXPECT_FALSE(info->signerCertificate);
    } else {
      ASSERT_TRUE(info->signerCertificate);
      EXPECT_EQ(info->signerCertificate->GetThumbprint(), c.expected->thumbprint);
    }
  }
}

// A TSTInfo: version, policy, message imprint, serial number and, when given, genTime.
ztest::Der TstInfo(const std::string& genTime) {
  using namespace ztest::der;
  // The message imprint is a hash OID with 32 bytes of one repeated value; genTime, when present,
  // follows as a GeneralizedTime.
  ztest::Der fields = Concat({Integer(1), Oid("1.2.3.4.1"),
                              Sequence({Sequence({Oid("2.16.840.1.101.3.4.2.1")}), Tlv(0x04, ztest::Der(32, 0xAB))}),
                              Integer(7)});
  if (!genTime.empty()) {
    const auto time = Tlv(0x18, ztest::Der(genTime.begin(), genTime.end()));
    fields.insert(fields.end(), time.begin(), time.end());
  }
  return Tlv(0x30, fields);
}

TEST(SignatureInfoTest, ReadsTimeStampTime) {
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  const auto signer = ca.Issue(ztest::Order({{oid::kCommonName, "Signer"}}));
  const auto tsa = ca.Issue(ztest::Order({{oid::kCommonName, "TSA"}}));
  const ztest::Der content{'d', 'o', 'c'};
  // Each token is signed by the TSA certificate under the given content type.
  const auto token = [&](const std::string& genTime) {
    return ztest::SignedContent(TstInfo(genTime), "1.2.840.113549.1.9.16.1.4", tsa);
  };

  struct Case {
    const char* name;
    std::vector<ztest::RawAttribute> attributes;
    int year, month, day, hour, minute, second;
  };
  // A token whose TSTInfo has no genTime is skipped for a later one; if none qualifies the time is
  // all zeros with kind 1, while no unsigned attributes at all gives year 1, month 1, day 1 with
  // kind 0.
  const Case cases[] = {
      {"a token", {{kTimeStampToken, token("20250314151617Z")}}, 2025, 3, 14, 15, 16, 17},
      {"a TSTInfo of four elements is passed over",
       {{kTimeStampToken, token("")}, {kTimeStampToken, token("20231231235958Z")}},
       2023, 12, 31, 23, 59, 58},
      {"no token found", {{kTimeStampToken, token("")}}, 0, 0, 0, 0, 0, 0},
      {"no unsigned attributes", {}, 1, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto signature = AsBytes(ztest::SignedWith(content, signer, {&signer}, c.attributes));
    const auto info = ParseSignature(signature.size(), signature.data());
    ASSERT_TRUE(info);
    const auto& time = info->timeStampTime.value;
    // Milliseconds are always expected to be 0.
    EXPECT_EQ((std::vector<int>{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                                time.wMilliseconds}),
              (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second, 0}));
    EXPECT_EQ(info->timeStampTime.kind, c.attributes.empty() ? 0 : 1);
    EXPECT_GE(info->signingTime.value.wYear, 2025);  // the token does not touch the signing time
  }
}

}  // namespace
