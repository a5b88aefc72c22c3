#include <gtest/gtest.h>

#include <vector>

#include "crypto/asn1/asn1_exception.h"
#include "crypto/cms.h"
#include "crypto/signature_info.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"

namespace {

using core::utils::crypto::ParseSignature;
namespace oid = ztest::oid;

std::vector<std::byte> AsBytes(const ztest::Der& bytes) {
  const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
  return std::vector<std::byte>(data, data + bytes.size());
}

TEST(SignatureInfoTest, ReadsSignerAndSigningTime) {
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  const auto signer = ca.Issue(ztest::Order({{oid::kCommonName, "Signer"}}));
  const ztest::Der content{'d', 'o', 'c'};

  // OpenSSL adds a signing time of now.
  const auto withTime = AsBytes(ztest::SignedByAll(content, {&signer}));
  const auto info = ParseSignature(withTime.size(), withTime.data());
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->signerCertificate);
  EXPECT_EQ(info->signerCertificate->GetThumbprint(), signer.thumbprint);
  EXPECT_GE(info->signingTime.value.wYear, 2025);
  EXPECT_EQ(info->signingTime.kind, 1);
  EXPECT_TRUE(info->timeStampTime.IsEmpty());

  // Our own signatures carry no signed attributes.
  ztest::Install(signer, ztest::StoreLocation::User);
  const auto ours = core::utils::crypto::SignDetached(core::utils::crypto::FindPersonalCertificate(signer.thumbprint),
                                                      AsBytes(content));
  const auto plain = ParseSignature(ours.size(), ours.data());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->signerCertificate->GetThumbprint(), signer.thumbprint);
  EXPECT_EQ(plain->signingTime.value.wYear, 1);

  const auto noSigner = AsBytes(ztest::SignedWithoutSigners(content));
  EXPECT_FALSE(ParseSignature(noSigner.size(), noSigner.data()));
  EXPECT_FALSE(ParseSignature(withTime.size() / 2, withTime.data()));  // ends early: no result, no exception
  const std::vector<std::byte> junk{std::byte{0x30}, std::byte{0x03}, std::byte{0x02}, std::byte{0x01}, std::byte{0xFF}};
  EXPECT_THROW(ParseSignature(junk.size(), junk.data()), asn1::Asn1Exception);
}

}  // namespace
