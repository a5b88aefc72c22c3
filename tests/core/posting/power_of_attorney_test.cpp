// A signed power of attorney as a posting attachment, and the power of
// attorney to attach that carries it (or a default one, or one by id) to a
// signature.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/events/power_of_attorney_to_post.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace {

using core::utils::exception::Exception;
using core::zendra::posting::attachment::PowerOfAttorneyAttachment;
using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using posting_fixtures::Bytes;
using posting_fixtures::MakeContext;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace oid = ztest::oid;

// Each test gets its own platform home and its own loopback service. It also gets a test CA
// issuing two certificates, the deputy's with an RSA key, and a box context aimed at that service.
class PowerOfAttorneyTest : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issuer = ca.Issue(ztest::Order({{oid::kCommonName, "Issuer"}}));
  ztest::IssuedCertificate deputy = ca.Issue(ztest::Order({{oid::kCommonName, "Deputy"}}, ztest::KeyKind::Rsa));
  TestService service;
  // Built from service.url(), so service must stay declared before context; members are
  // initialized in declaration order, as issuer and deputy also rely on ca being declared first.
  std::shared_ptr<core::zendra::api::BoxContext> context = MakeContext(service.url());

  // Copies the fixture bytes of the given length into a uint8_t vector, the element type the tests
  // hand to ztest::SignedByAll and compare against.
  static std::vector<std::uint8_t> Der(std::size_t size) {
    const auto bytes = Bytes(size);
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size());
  }
  // Content of the given size with a detached signature by issuer alone over exactly that content,
  // so the attachment's constructor check passes and the tests can look at how the content
  // travels.
  std::shared_ptr<PowerOfAttorneyAttachment> Signed(std::size_t size) {
    const auto content = Der(size);
    return std::make_shared<PowerOfAttorneyAttachment>(context, Bytes(content),
                                                       Bytes(ztest::SignedByAll(content, {&issuer})));
  }
};

// Returns the id of the Exception that make throws, or 0 when it returns normally; any other
// exception type escapes and fails the test.
int ErrorId(const std::function<void()>& make) {
  try {
    make();
  } catch (const Exception& e) {
    return e.GetId();
  }
  return 0;
}

// The constructor verifies: a signature by both signers over the content gives 0. A signature over
// Der(101) instead of the 100 content bytes gives 402, and so does one with no signers. An empty
// signature gives 665, and so does empty content, even when its signature covers that same empty
// content.
TEST_F(PowerOfAttorneyTest, TheSignatureIsCheckedWhenTheAttachmentIsMade) {
  const auto content = Der(100);
  const auto make = [&](std::vector<std::uint8_t> xml, std::vector<std::uint8_t> signature) {
    // The temporary attachment is built and dropped at once; only whether its constructor throws,
    // and with which id, is observed.
    return ErrorId([&] { (void)PowerOfAttorneyAttachment(context, Bytes(xml), Bytes(signature)); });
  };
  // Every signer must verify over the content.
  EXPECT_EQ(make(content, ztest::SignedByAll(content, {&issuer, &deputy})), 0);
  EXPECT_EQ(make(content, ztest::SignedByAll(Der(101), {&issuer})), 402);
  EXPECT_EQ(make(content, ztest::SignedWithoutSigners(content)), 402);
  // Emptiness is found before any verification.
  EXPECT_EQ(make(content, {}), 665);
  EXPECT_EQ(make({}, ztest::SignedByAll({}, {&issuer})), 665);
}

// 512000 bytes go inline with no request, while 1024001 bytes go to the shelf in three uploads,
// the last at partIndex=2 carrying one byte; that matches two full parts of 512000 bytes plus
// 1024001 − 1024000 = 1 byte.
TEST_F(PowerOfAttorneyTest, SignedContentTravelsInlineUpToOnePartAndOnTheShelfAbove) {
  // Every shelf upload is answered 200; the inline case must not use it, which request_count
  // staying 0 confirms.
  service.Script("POST", "/ShelfUpload", Reply::With(200));

  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneySignedContent inline_;
  Signed(512000)->ToProto(inline_);
  EXPECT_EQ(inline_.content().content().size(), 512000u);
  EXPECT_FALSE(inline_.content().has_nameonshelf());
  EXPECT_EQ(service.request_count(), 0u);

  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneySignedContent shelved;
  Signed(1024001)->ToProto(shelved);
  EXPECT_FALSE(shelved.content().has_content());
  // The shelf name is 36 characters, the length of a hyphenated UUID in text, and it reappears in
  // the upload target after the URL-encoded slash %2F.
  EXPECT_EQ(shelved.content().nameonshelf().size(), 36u);
  // The small signature stays inline beside it.
  EXPECT_TRUE(shelved.signature().has_content());
  EXPECT_FALSE(shelved.signature().has_nameonshelf());
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].target,
            "/ShelfUpload?nameOnShelf=__userId__%2F" + shelved.content().nameonshelf() + "&partIndex=2&isLastPart=1");
  EXPECT_EQ(requests[2].body.size(), 1u);
}

// Only the upload whose target has partIndex=1 gets 503. Converting through
// PowerOfAttorneyToAttach must then throw a WebException carrying that status. Two requests in all
// show that the third part is never sent after the second fails.
TEST_F(PowerOfAttorneyTest, AFailingShelfPartFailsTheConversion) {
  service.Handle("POST", "/ShelfUpload", [](const Received& request, std::size_t) {
    return request.target.find("partIndex=1") != std::string::npos ? Reply::With(503, "busy") : Reply::With(200);
  });
  const auto attachment = Signed(1024001);
  PowerOfAttorneyToAttach toAttach;
  toAttach.SetSignedContent(attachment);
  Zendra::Api::Proto::Events::PowerOfAttorneyToPost message;
  try {
    toAttach.ToProto(&message);
    // Reaching this line means ToProto swallowed the failed upload.
    FAIL() << "no exception";
  } catch (const core::utils::exception::WebException& e) {
    EXPECT_EQ(e.status, 503);
  }
  EXPECT_EQ(service.request_count(), 2u);
}

// Converts into a fresh message and returns it by value, so each check looks at one conversion
// only.
Zendra::Api::Proto::Events::PowerOfAttorneyToPost Posted(const PowerOfAttorneyToAttach& toAttach) {
  Zendra::Api::Proto::Events::PowerOfAttorneyToPost message;
  toAttach.ToProto(&message);
  return message;
}

// Sending type 0 is empty, 1 is a default or a by-id choice, 2 is a file. SetSendingType(2) alone
// also turns use-default on. SetPowerOfAttorney keeps type 2 but turns use-default off and fills
// fullid. SetUseDefault(false) after a by-id choice drops the power of attorney and returns to
// type 0 and empty.
TEST_F(PowerOfAttorneyTest, SettersKeepTheTargetAndTheSendingTypeTogether) {
  // The two POAId arguments come back in fullid as registration number and issuer INN, in that
  // order.
  const auto registered = std::make_shared<PowerOfAttorney>(POAId("77-1", "7700000001"));

  PowerOfAttorneyToAttach fresh;
  EXPECT_TRUE(fresh.IsEmpty());
  EXPECT_EQ(fresh.GetSendingType(), 0);

  PowerOfAttorneyToAttach byDefault;
  byDefault.SetUseDefault(true);
  EXPECT_FALSE(byDefault.IsEmpty());
  EXPECT_EQ(byDefault.GetSendingType(), 1);
  auto posted = Posted(byDefault);
  EXPECT_TRUE(posted.usedefault());
  EXPECT_FALSE(posted.sendingtypefile());
  EXPECT_FALSE(posted.has_fullid());

  // A file sending type survives choosing a power of attorney by id.
  PowerOfAttorneyToAttach asFile;
  asFile.SetSendingType(2);
  EXPECT_TRUE(asFile.GetUseDefault());
  EXPECT_FALSE(asFile.IsEmpty());
  posted = Posted(asFile);
  EXPECT_TRUE(posted.usedefault());
  EXPECT_TRUE(posted.sendingtypefile());
  asFile.SetPowerOfAttorney(registered);
  EXPECT_EQ(asFile.GetSendingType(), 2);
  EXPECT_FALSE(asFile.GetUseDefault());
  posted = Posted(asFile);
  EXPECT_FALSE(posted.usedefault());
  EXPECT_TRUE(posted.sendingtypefile());
  EXPECT_EQ(posted.fullid().registrationnumber(), "77-1");
  EXPECT_EQ(posted.fullid().issuerinn(), "7700000001");

  PowerOfAttorneyToAttach released;
  released.SetPowerOfAttorney(registered);
  EXPECT_EQ(released.GetSendingType(), 1);
  released.SetUseDefault(false);
  EXPECT_EQ(released.GetPowerOfAttorney(), nullptr);
  EXPECT_TRUE(released.IsEmpty());
  EXPECT_EQ(released.GetSendingType(), 0);
}

// SetSignedContent forces type 2 and use-default off. While content is set, SetSendingType(1) is
// ignored. SetSendingType(0) drops the content and leaves the object empty.
TEST_F(PowerOfAttorneyTest, SignedContentIgnoresMetaAndIsDroppedByNotUse) {
  PowerOfAttorneyToAttach toAttach;
  toAttach.SetSignedContent(Signed(10));
  EXPECT_EQ(toAttach.GetSendingType(), 2);
  EXPECT_FALSE(toAttach.GetUseDefault());
  toAttach.SetSendingType(1);
  EXPECT_EQ(toAttach.GetSendingType(), 2);
  ASSERT_NE(toAttach.GetSignedContent(), nullptr);
  const auto posted = Posted(toAttach);
  EXPECT_FALSE(posted.usedefault());
  EXPECT_TRUE(posted.sendingtypefile());
  // Ten bytes is far below the shelf threshold, so the content stays inline and no upload is
  // needed.
  EXPECT_EQ(posted.signedcontent().content().content().size(), 10u);
  EXPECT_FALSE(posted.signedcontent().signature().content().empty());

  toAttach.SetSendingType(0);
  EXPECT_EQ(toAttach.GetSignedContent(), nullptr);
  EXPECT_TRUE(toAttach.IsEmpty());
}

}  // namespace
