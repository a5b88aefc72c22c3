/*
 * Tests SignDetached, VerifyDetachedSignature and DecryptEnveloped with keys installed into a
 * temporary platform home. Messages come both from these functions and from the test support, and
 * some results are cross-checked with the openssl command line. A typical test issues certificates
 * from its TestCa, installs those whose keys must be found, looks each up by thumbprint and sets
 * the PIN before signing or decrypting. Failures are compared by CryptoException id, and every
 * failed decryption here gives 112.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crypto/certificate_storage.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "platform/win_error.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"

namespace {

using core::utils::crypto::Certificate;
using core::utils::crypto::DecryptEnveloped;
using core::utils::crypto::FindPersonalCertificate;
using core::utils::crypto::SignDetached;
using core::utils::crypto::VerifyDetachedSignature;
namespace oid = ztest::oid;

// Copies bytes into the std::byte form the CMS functions take; the string overload does the same
// for text, UTF-8 included.
std::vector<std::byte> AsBytes(const std::vector<std::uint8_t>& bytes) {
  const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
  return std::vector<std::byte>(data, data + bytes.size());
}

std::vector<std::byte> AsBytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(data, data + text.size());
}

class CmsTest : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home_;
  ztest::TestCa ca_;

  // Issues a certificate with a key of the given kind and PIN and installs it, by default into the
  // user's store, so that FindPersonalCertificate can locate it.
  ztest::IssuedCertificate Personal(const char* name, ztest::KeyKind key = ztest::KeyKind::Ec, const char* pin = "",
                                    ztest::StoreLocation location = ztest::StoreLocation::User) {
    auto issued = ca_.Issue(ztest::Order({{oid::kCommonName, name}}, key, pin));
    ztest::Install(issued, location);
    return issued;
  }

  // Files go into the temporary home so that the openssl commands can read them by path.
  void WriteFile(const std::string& name, const std::vector<std::byte>& bytes) {
    std::ofstream(home_.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// Returns the CryptoException id, or -1 when the call returns normally; other exception types
// propagate and fail the test.
template <typename F>
int CryptoErrorId(F&& f) {
  try {
    f();
  } catch (const core::utils::exception::CryptoException& e) {
    return e.GetId();
  }
  return -1;
}

// Decrypting with the certificate, and with none (through the stores),
// fails with the decryption error and this system code, whatever the last
// error was before.
void ExpectDecryptionFails(const std::vector<std::byte>& envelope, const std::shared_ptr<Certificate>& certificate,
                           HRESULT code) {
  // Runs twice: once with the certificate, and once with a null pointer so that DecryptEnveloped
  // searches the stores itself.
  for (const auto& given : {certificate, std::shared_ptr<Certificate>()}) {
    SetLastError(0);
    try {
      DecryptEnveloped(envelope, given);
      ADD_FAILURE() << "decrypted";
    } catch (const core::utils::exception::CryptoException& e) {
      EXPECT_EQ(e.GetId(), 112);
      // code holds the system error as a DWORD, so the HRESULT is cast to compare bit for bit.
      EXPECT_EQ(e.code, static_cast<DWORD>(code)) << (given ? "with" : "without") << " a certificate";
    }
  }
}

TEST_F(CmsTest, SignatureVerifiesHereAndWithOpenSsl) {
  const auto issued = Personal("Signer", ztest::KeyKind::Ec, "12345678");
  const auto certificate = FindPersonalCertificate(issued.thumbprint);
  // The PIN is set on the found record and matches the one the key was installed with.
  certificate->SetPin("12345678");
  const auto data = AsBytes(std::string("документ для подписи"));
  const auto signature = SignDetached(certificate, data);
  EXPECT_TRUE(VerifyDetachedSignature(signature, data));
  auto tampered = data;
  // Flipping the lowest bit of the last data byte fails verification, and so does cutting the
  // signature to half its length.
  tampered.back() ^= std::byte{1};
  EXPECT_FALSE(VerifyDetachedSignature(signature, tampered));
  auto damaged = signature;
  damaged.resize(damaged.size() / 2);
  EXPECT_FALSE(VerifyDetachedSignature(damaged, data));

  // OpenSSL accepts it; the signature carries exactly the signer's certificate.
  WriteFile("signature.der", signature);
  WriteFile("data.bin", data);
  std::ofstream(home_.path() / "ca.pem") << ca_.certificate().pem;
  const std::string dir = home_.path().string();
  // The CA file is the only trust anchor given, -purpose any lifts openssl's purpose check, and
  // exit status 0 means openssl verified the signature.
  const std::string verify = "openssl cms -verify -binary -inform DER -in " + dir + "/signature.der -content " + dir +
                             "/data.bin -CAfile " + dir + "/ca.pem -purpose any -out /dev/null 2>/dev/null";
  EXPECT_EQ(std::system(verify.c_str()), 0);
  const std::string certs = "openssl cms -cmsout -print -inform DER -in " + dir + "/signature.der";
  // pclose runs when pipe leaves scope; the whole printout is read into printed.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(certs.c_str(), "r"), pclose);
  std::string printed;
  char buffer[4096];
  while (std::fgets(buffer, sizeof(buffer), pipe.get())) printed += buffer;
  EXPECT_NE(printed.find("CN=Signer"), std::string::npos);
  // The CA's name must never appear as a certificate subject in the printout, so the CA
  // certificate itself is not embedded.
  EXPECT_EQ(printed.find("CN=Zendra Test CA\n        subject"), std::string::npos);
  const auto attributes = printed.find("signedAttrs:");
  ASSERT_NE(attributes, std::string::npos);
  // 12 is the length of "signedAttrs:". The first non-blank text after it must be "<ABSENT>",
  // meaning the signature carries no signed attributes.
  EXPECT_EQ(printed.substr(printed.find_first_not_of(" \n", attributes + 12), 8), "<ABSENT>");
}

// Empty content is content like any other: it signs, and it verifies here
// and with the openssl command line.
TEST_F(CmsTest, EmptyContentSignsAndVerifies) {
  const auto issued = Personal("Empty");
  const auto certificate = FindPersonalCertificate(issued.thumbprint);
  // An empty vector is signed like any other content, and "x" must not verify against that
  // signature.
  const auto signature = SignDetached(certificate, {});
  EXPECT_TRUE(VerifyDetachedSignature(signature, {}));
  EXPECT_FALSE(VerifyDetachedSignature(signature, AsBytes(std::string("x"))));

  WriteFile("signature.der", signature);
  WriteFile("empty.bin", {});
  std::ofstream(home_.path() / "ca.pem") << ca_.certificate().pem;
  const std::string dir = home_.path().string();
  const std::string verify = "openssl cms -verify -binary -inform DER -in " + dir + "/signature.der -content " + dir +
                             "/empty.bin -CAfile " + dir + "/ca.pem -purpose any -out /dev/null 2>/dev/null";
  EXPECT_EQ(std::system(verify.c_str()), 0);
}

// A signature that carries its content is still checked against the data
// the caller gives, never against what it carries.
TEST_F(CmsTest, AttachedContentNeverStandsInForTheCallersData) {
  const auto signer = ca_.Issue(ztest::Order({{oid::kCommonName, "Attached"}}));
  const std::vector<std::uint8_t> other{'o', 't', 'h', 'e', 'r'};
  const std::vector<std::uint8_t> nothing;
  const struct {
    const char* what;
    std::vector<std::uint8_t> signedContent;
    bool detached;
    std::vector<std::uint8_t> checked;
    bool verifies;
  } cases[] = {
      {"attached other bytes against empty data", other, false, nothing, false},
      {"attached other bytes against those bytes", other, false, other, true},
      {"attached empty content against other bytes", nothing, false, other, false},
      {"attached empty content against empty data", nothing, false, nothing, true},
      {"detached empty content against empty data", nothing, true, nothing, true},
  };
  // Cases 1 and 3 would pass if the carried content replaced the given data; cases 2, 4 and 5 show
  // that matching data still verifies.
  for (const auto& c : cases) {
    const auto signature = AsBytes(ztest::SignedByAll(c.signedContent, {&signer}, c.detached));
    EXPECT_EQ(VerifyDetachedSignature(signature, AsBytes(c.checked)), c.verifies) << c.what;
  }
}

TEST_F(CmsTest, VerifiesEverySignerAndRejectsAMessageWithoutAny) {
  const auto first = ca_.Issue(ztest::Order({{oid::kCommonName, "One"}}));
  const auto second = ca_.Issue(ztest::Order({{oid::kCommonName, "Two"}}, ztest::KeyKind::Rsa));
  const std::vector<std::uint8_t> content{'p', 'a', 'y', 'l', 'o', 'a', 'd'};
  // Signers with EC and RSA keys verify together, and other content fails them. A message with no
  // signers and an empty buffer both give false rather than throwing.
  EXPECT_TRUE(VerifyDetachedSignature(AsBytes(ztest::SignedByAll(content, {&first, &second})), AsBytes(content)));
  EXPECT_FALSE(VerifyDetachedSignature(AsBytes(ztest::SignedByAll(content, {&first, &second})), AsBytes(std::string("other"))));
  EXPECT_FALSE(VerifyDetachedSignature(AsBytes(ztest::SignedWithoutSigners(content)), AsBytes(content)));
  EXPECT_FALSE(VerifyDetachedSignature({}, AsBytes(content)));
}

TEST_F(CmsTest, SigningNeedsACertificateWithAKey) {
  try {
    // A null certificate is rejected with the general Exception id 400.
    SignDetached(nullptr, AsBytes(std::string("x")));
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_EQ(e.GetId(), 400);
  }
  // Three bytes that are no certificate give 108. A valid certificate built from DER but never
  // installed gives 109, and an installed key with a wrong PIN gives 101.
  const auto empty = std::make_shared<Certificate>(std::vector<std::byte>(3, std::byte{7}));
  EXPECT_EQ(CryptoErrorId([&] { SignDetached(empty, AsBytes(std::string("x"))); }), 108);
  const auto issued = ca_.Issue(ztest::Order({{oid::kCommonName, "Loose"}}));
  const auto loose = std::make_shared<Certificate>(AsBytes(issued.der));
  EXPECT_EQ(CryptoErrorId([&] { SignDetached(loose, AsBytes(std::string("x"))); }), 109);
  const auto locked = Personal("Locked", ztest::KeyKind::Ec, "right");
  const auto certificate = FindPersonalCertificate(locked.thumbprint);
  certificate->SetPin("wrong");
  EXPECT_EQ(CryptoErrorId([&] { SignDetached(certificate, AsBytes(std::string("x"))); }), 101);
}

// The host may set the PIN again while a background task signs with the same
// record: every signing sees one whole PIN, never one half rewritten.
TEST_F(CmsTest, SigningWhileThePinIsSetAgain) {
  const auto issued = Personal("Shared", ztest::KeyKind::Ec, "12345678");
  const auto certificate = FindPersonalCertificate(issued.thumbprint);
  certificate->SetPin("12345678");
  std::atomic<bool> done{false};
  // The host thread rewrites the same PIN in a loop until done is set, racing every SignDetached
  // below.
  std::thread host([&] {
    const std::string pin = "12345678";
    while (!done.load()) certificate->SetPin(pin);
  });
  const auto data = AsBytes(std::string("data"));
  int signedCount = 0;
  for (int i = 0; i < 20; ++i) {
    try {
      // An exception is recorded without leaving the loop, so the host thread still gets stopped
      // and joined.
      if (VerifyDetachedSignature(SignDetached(certificate, data), data)) ++signedCount;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // done must be set before join, or the host loop never ends.
  done = true;
  host.join();
  EXPECT_EQ(signedCount, 20);
}

TEST_F(CmsTest, SignsWithGostKeys) {
  // Skips rather than fails where the GOST engine is missing.
  if (!ztest::GostAvailable()) GTEST_SKIP() << "the gost engine is not installed";
  const auto issued = Personal("ГОСТ", ztest::KeyKind::Gost2012_256, "0000");
  const auto certificate = FindPersonalCertificate(issued.thumbprint);
  certificate->SetPin("0000");
  const auto data = AsBytes(std::string("data"));
  const auto signature = SignDetached(certificate, data);
  EXPECT_TRUE(VerifyDetachedSignature(signature, data));
  // Changing one letter of the data fails the GOST signature.
  EXPECT_FALSE(VerifyDetachedSignature(signature, AsBytes(std::string("date"))));
}

TEST_F(CmsTest, DecryptsAnEnvelopeForTwoRecipients) {
  // Other's key sits in the machine store with no PIN and mine's in the user store with a PIN; the
  // envelope names both.
  const auto other = Personal("Other", ztest::KeyKind::Rsa, "", ztest::StoreLocation::Machine);
  const auto mine = Personal("Mine", ztest::KeyKind::Rsa, "pin-code");
  const std::vector<std::uint8_t> token{'t', 'o', 'k', 'e', 'n'};
  const auto envelope = AsBytes(ztest::EnvelopeFor(token, {&other, &mine}));

  const auto certificate = FindPersonalCertificate(mine.thumbprint);
  certificate->SetPin("pin-code");
  EXPECT_EQ(DecryptEnveloped(envelope, certificate), AsBytes(token));

  // The machine's certificate has a key without a PIN: found through the
  // stores, with or without a certificate given.
  EXPECT_EQ(DecryptEnveloped(envelope, nullptr), AsBytes(token));
  // For an envelope to mine alone, a wrong PIN, an empty PIN and a null certificate all end in
  // 112.
  const auto onlyMine = AsBytes(ztest::EnvelopeFor(token, {&mine}));
  certificate->SetPin("not-the-pin");
  EXPECT_EQ(CryptoErrorId([&] { DecryptEnveloped(onlyMine, certificate); }), 112);
  certificate->SetPin("");
  EXPECT_EQ(CryptoErrorId([&] { DecryptEnveloped(onlyMine, certificate); }), 112);
  EXPECT_EQ(CryptoErrorId([&] { DecryptEnveloped(onlyMine, nullptr); }), 112);

  // A recipient that was never installed, and bytes that are no envelope, both give 112 as well.
  const auto stranger = ca_.Issue(ztest::Order({{oid::kCommonName, "Stranger"}}, ztest::KeyKind::Rsa));
  const auto notForUs = AsBytes(ztest::EnvelopeFor(token, {&stranger}));
  EXPECT_EQ(CryptoErrorId([&] { DecryptEnveloped(notForUs, certificate); }), 112);
  EXPECT_EQ(CryptoErrorId([&] { DecryptEnveloped(AsBytes(std::string("junk")), certificate); }), 112);
}

// An envelope whose only recipient agrees a key (ECDH) offers no recipient
// to try a key for: the failure still carries a code that says why.
TEST_F(CmsTest, KeyAgreementOnlyEnvelopeFailsWithACode) {
  const auto mine = Personal("Agreeing", ztest::KeyKind::Ec);
  const auto envelope = AsBytes(ztest::EnvelopeFor({'k', 'e', 'y'}, {&mine}));
  const auto certificate = FindPersonalCertificate(mine.thumbprint);
  // The expected code is CRYPT_E_NO_DECRYPT_CERT, both with the certificate and through the
  // stores.
  ExpectDecryptionFails(envelope, certificate, CRYPT_E_NO_DECRYPT_CERT);
}

// A recipient named by this certificate whose key was another, and one that
// no store has: the error keeps the code of the decryption that failed, not
// that of the search for the other recipient after it.
TEST_F(CmsTest, AnEnvelopeForAnotherKeyFailsWithTheDecryptionsCode) {
  // Issuing this order twice gives two certificates with one issuer and serial 0x51 0x51; only the
  // first is installed, so the envelope's first recipient names it.
  auto order = ztest::Order({{oid::kCommonName, "Mine"}}, ztest::KeyKind::Rsa);
  order.serial = ztest::Der{0x51, 0x51};
  const auto mine = ca_.Issue(order);
  ztest::Install(mine, ztest::StoreLocation::User);
  const auto otherKey = ca_.Issue(order);
  const auto stranger = ca_.Issue(ztest::Order({{oid::kCommonName, "Stranger"}}, ztest::KeyKind::Rsa));
  const auto envelope = AsBytes(ztest::EnvelopeFor({1, 2, 3}, {&otherKey, &stranger}));
  // The NTE_BAD_KEY from trying the installed key must survive the search for the stranger that
  // follows.
  ExpectDecryptionFails(envelope, FindPersonalCertificate(mine.thumbprint), NTE_BAD_KEY);
}

// Whatever the lengths of an RSA key's private components, it signs and
// decrypts here (wine's key import is not so: see RsaComponents).
TEST_F(CmsTest, RsaKeysWithShortComponentsSignAndDecrypt) {
  using ztest::RsaComponents;
  // Each shape issues and installs a fresh RSA key, and SCOPED_TRACE labels any failure with the
  // shape's number.
  for (const RsaComponents shape : {RsaComponents::Full, RsaComponents::ShortDp, RsaComponents::ShortDq,
                                    RsaComponents::ShortQinv, RsaComponents::ShortD}) {
    SCOPED_TRACE(static_cast<int>(shape));
    auto order = ztest::Order({{oid::kCommonName, "RSA"}}, ztest::KeyKind::Rsa, "pin");
    order.rsa = shape;
    const auto issued = ca_.Issue(order);
    ztest::Install(issued, ztest::StoreLocation::User);
    const auto certificate = FindPersonalCertificate(issued.thumbprint);
    certificate->SetPin("pin");
    const auto data = AsBytes(std::string("документ"));
    EXPECT_TRUE(VerifyDetachedSignature(SignDetached(certificate, data), data));
    const std::vector<std::uint8_t> token{'t', 'o', 'k', 'e', 'n'};
    // An envelope for this certificate alone exercises the same private key for decryption as well
    // as signing.
    EXPECT_EQ(DecryptEnveloped(AsBytes(ztest::EnvelopeFor(token, {&issued})), certificate), AsBytes(token));
  }
}

TEST_F(CmsTest, RecipientsAreMatchedByIssuerAndSerialNumber) {
  // Another CA issues a certificate with the same serial number: its key is never tried.
  ztest::TestCa otherCa;
  // Both CAs issue serial 0x42 0x42, so only the issuer tells the two recipients apart.
  const ztest::Der serial{0x42, 0x42};
  auto order = ztest::Order({{oid::kCommonName, "Mine"}}, ztest::KeyKind::Rsa);
  order.serial = serial;
  const auto mine = ca_.Issue(order);
  order.subject = {{oid::kCommonName, "Twin"}};
  const auto twin = otherCa.Issue(order);
  ztest::Install(twin, ztest::StoreLocation::User);
  const std::vector<std::uint8_t> token{1, 2, 3};
  const auto certificate = FindPersonalCertificate(twin.thumbprint);
  // The serial reads back as "4242", the same as mine's.
  EXPECT_EQ(certificate->GetSerialNumber(), "4242");
  // An envelope only for mine gives 112 although the serial matches; once twin is also a
  // recipient, the envelope decrypts.
  EXPECT_EQ(CryptoErrorId([&] { DecryptEnveloped(AsBytes(ztest::EnvelopeFor(token, {&mine})), certificate); }), 112);
  EXPECT_EQ(DecryptEnveloped(AsBytes(ztest::EnvelopeFor(token, {&mine, &twin})), certificate), AsBytes(token));
}

}  // namespace
