// A document's signature, made at test time, with its certificate, dates and
// author, used late-bound. The author is looked up in the box's users over
// the loopback service.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/box/box.h"
#include "core/domain/document/message/signature.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/message.h"
#include "crypto/signature_info.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "objects/document/signature.h"
#include "support/cert_fixtures.h"
#include "support/environment.h"
#include "support/message_fixtures.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

namespace proto = Zendra::Api::Proto;
using core::zendra::document::message::Signature;
using test_support::Reply;
using views_test::ExpectMemberIds;
using ztest::CallResult;
using ztest::LateBoundObject;

// The exact value SignatureAuthenticityDate gives when the signature carries no time-stamp. It is
// compared with ==, so any change in how that empty date is written out makes the test fail.
constexpr double kNoDate = -693593.0;

// Each test gets a fresh loopback service scripted in SetUp, a box context whose API client points
// at it, and a test CA whose one issued certificate signs every signature the fixture makes.
class Signatures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The replies are scripted before the context is made, so any request sent while the context
    // or a wrapper is built already finds them. The users reply lists me, u1 and u2, which the
    // author tests look up.
    service.Script("GET", "/GetMyEmployee",
                   Reply::With(200, reference_data_test::EmployeeMessage("me", false).SerializeAsString()));
    service.Script("GET", "/GetOrganizationUsers", Reply::With(200, reference_data_test::UsersReply({"me", "u1", "u2"})));
    auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
    // The client sends every API call to the loopback service's URL, so no real service is
    // reached.
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(settings);
    client->SetBaseUrl(service.url());
    const proto::Organization organization = views_test::Organization();
    // The context is authorized with a fixed token and credentials, and nothing here logs in.
    core::zendra::api::info::AuthorizedContextInfo info(core::zendra::api::info::UnauthorizedContextInfo(), "token-1",
                                                        core::zendra::api::info::Credentials{"login", "password"});
    // The context is built on the organization's first box, and its employee source is
    // kEmployeeFromService.
    context = std::make_shared<core::zendra::api::BoxContext>(
        std::make_shared<core::zendra::api::Api>(client), info,
        core::zendra::box::MakeBox(organization, organization.boxes(0)),
        core::zendra::api::info::BoxContextInfo::kEmployeeFromService);
  }

  // A signature by the signer over a few bytes, on an entity whose author is
  // `author` (none when empty).
  std::shared_ptr<Signature> SignedBy(const std::string& author) {
    fixtures::MessageBuilder builder;
    // The signature entity "sig" names "doc" as its parent, so the attachment must be in the
    // message for the tree to hold the signature.
    builder.Add(fixtures::Attachment("doc", "", 0, fixtures::Minute(0)));
    auto& entity = builder.AddEntity(fixtures::Signature("sig", "doc", fixtures::Minute(1)));
    // An empty author leaves authoruserid unset, which is the case where AuthorEmployee reads
    // empty without any user load.
    if (!author.empty()) entity.set_authoruserid(author);
    const core::zendra::message::Message message(builder.Build());
    // The CMS covers the three bytes d, o, c and is signed only by `signer`, so its certificate is
    // the one the Certificate member must return.
    const ztest::Der cms = ztest::SignedByAll({'d', 'o', 'c'}, {&signer});
    // ParseSignature takes a length and a byte pointer, so the DER buffer is viewed as std::byte.
    const auto details = core::utils::crypto::ParseSignature(cms.size(), reinterpret_cast<const std::byte*>(cms.data()));
    EXPECT_TRUE(details.has_value());
    // The Signature pairs the parsed details with the entity found by id in the message's first
    // tree.
    return std::make_shared<Signature>(*details, message.GetTrees()[0]->FindEntity("sig"));
  }
  // The author lookup runs inside CSignature::Wrap. The tests count a user load right after Wrap,
  // before any member is read, and a failing load throws out of Wrap itself.
  LateBoundObject Wrap(const std::string& author) { return LateBoundObject(CSignature::Wrap(SignedBy(author), context).p); }
  // Counts requests to /GetOrganizationUsers, so the author tests can tell a reload from an answer
  // given without one.
  std::size_t UserLoads() const { return service.sent("/GetOrganizationUsers"); }

  // Declared first, so it is constructed before every other member and destroyed after all of
  // them.
  ztest::TimeZoneFor zone{"Asia/Tokyo"};
  test_support::TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  ztest::TestCa ca;
  // The initializer calls ca.Issue, so `ca` must be declared above `signer`, because members are
  // initialized in declaration order.
  ztest::IssuedCertificate signer = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Иванова Мария"}}));
};

TEST_F(Signatures, MembersKeepTheirIds) {
  // Pins the four members and their order, which ExpectMemberIds checks against their dispatch
  // ids.
  ExpectMemberIds(Wrap(""), {{u"Certificate"}, {u"SignDate"}, {u"SignatureAuthenticityDate"}, {u"AuthorEmployee"}});
}

TEST_F(Signatures, CertificateIsTheSignersAndANewObjectOnEveryRead) {
  const LateBoundObject signature = Wrap("u1");
  const CallResult first = signature.Get(u"Certificate");
  ASSERT_TRUE(first.ok()) << first;
  EXPECT_EQ(views_test::Utf8(first.Object().Get(u"Thumbprint").Text()), signer.thumbprint);
  EXPECT_EQ(first.Object().Get(u"Name").Text(), u"Иванова Мария");
  // Unlike AuthorEmployee, Certificate builds a new object on every read, so a second read never
  // gives back the first pointer.
  EXPECT_NE(signature.Get(u"Certificate").Object().get(), first.Object().get());
}

// The signing time is the moment of signing; the signature carries no
// time-stamp, so its authenticity date is the empty one.
TEST_F(Signatures, DatesAreTheSigningTimeAndTheEmptyDateWithoutATimeStamp) {
  const LateBoundObject signature = Wrap("");
  const CallResult signed_ = signature.Get(u"SignDate");
  ASSERT_TRUE(signed_.ok()) << signed_;
  EXPECT_EQ(signed_.vt(), VT_DATE);
  // Only a lower bound is checked, because the signing time is whenever the test ran.
  EXPECT_GT(signed_.Double(), 45292.0);  // after 2024-01-01
  const CallResult authenticity = signature.Get(u"SignatureAuthenticityDate");
  ASSERT_TRUE(authenticity.ok()) << authenticity;
  EXPECT_EQ(authenticity.Double(), kNoDate);
}

TEST_F(Signatures, AuthorIsLookedUpOnceAndHandedOutAsTheSameObject) {
  const LateBoundObject signature = Wrap("u2");
  // u2 is not the connection's own user, so wrapping loads the users once before any member is
  // read.
  EXPECT_EQ(UserLoads(), 1u);
  const CallResult author = signature.Get(u"AuthorEmployee");
  ASSERT_TRUE(author.ok()) << author;
  ASSERT_EQ(author.vt(), VT_DISPATCH);
  EXPECT_EQ(author.Object().Get(u"User").Object().Get(u"Id").Text(), u"u2");
  // A second read gives back the same author object, and the count staying at 1 shows that no
  // second load happened.
  EXPECT_EQ(signature.Get(u"AuthorEmployee").Object().get(), author.Object().get());
  EXPECT_EQ(UserLoads(), 1u);
}

TEST_F(Signatures, TheConnectionsOwnUserNeedsNoLoad) {
  // "me" is the employee scripted for /GetMyEmployee, so the author is found without loading the
  // organization's users.
  const CallResult author = Wrap("me").Get(u"AuthorEmployee");
  ASSERT_EQ(author.vt(), VT_DISPATCH) << author;
  EXPECT_EQ(author.Object().Get(u"User").Object().Get(u"Id").Text(), u"me");
  EXPECT_EQ(UserLoads(), 0u);
}

TEST_F(Signatures, AnAuthorTheBoxDoesNotKnowOrNoAuthorReadsEmpty) {
  const CallResult unknown = Wrap("stranger").Get(u"AuthorEmployee");
  ASSERT_TRUE(unknown.ok()) << unknown;
  EXPECT_EQ(unknown.vt(), VT_EMPTY);
  // An unknown author costs exactly one users load, after which the member reads empty rather than
  // failing.
  EXPECT_EQ(UserLoads(), 1u);  // one reload, then given up

  // With no author set, no load is sent, so the count from the unknown-author case stays at 1.
  const CallResult none = Wrap("").Get(u"AuthorEmployee");
  ASSERT_TRUE(none.ok()) << none;
  EXPECT_EQ(none.vt(), VT_EMPTY);
  EXPECT_EQ(UserLoads(), 1u);
}

// A failing lookup leaves Wrap for the document's member to report.
TEST_F(Signatures, AFailingUserLoadLeavesWrap) {
  // This replaces the users reply with a 500, so the lookup inside Wrap fails and Wrap throws
  // instead of returning a wrapper.
  service.Script("GET", "/GetOrganizationUsers", Reply::With(500, "down"));
  EXPECT_ANY_THROW(CSignature::Wrap(SignedBy("u1"), context));
}

}  // namespace
