// The box's own reading of a certificate's extended signer details,
// late-bound: by thumbprint and title type name, read-only, one usage event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/tasks/admin_fixtures.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

using admin_test::U16;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;

TEST(BoxSignerDetails, GetExtendedSignerDetails2IsReadOnly) {
  // A default Session, so the box serves this call to a non-administrator; it takes a thumbprint
  // string, not a certificate view.
  admin_test::Session session;
  views_test::RecordedEvents events;
  // Clears the events from setup, so the next Take returns only those of this call.
  events.Take();
  signers::ExtendedSignerDetails kept;
  kept.set_surname("Сидоров");
  kept.set_firstname("Пётр");
  kept.set_signertype(signers::PhysicalPerson);
  kept.set_powers(signers::MemberCommission);
  kept.set_status(signers::BuyerEmployee);
  session.service.Script("GET", "/V2/ExtendedSignerDetails", Reply::With(200, kept.SerializeAsString()));

  const CallResult got =
      session.box.Call(u"GetExtendedSignerDetails2", {U16(session.user.thumbprint), u"UcdBuyer"});
  ASSERT_TRUE(got.ok()) << got;
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Box.GetExtendedSignerDetails2"});
  EXPECT_EQ(session.Sent("/V2/ExtendedSignerDetails").at(0).target,
            std::string("/V2/ExtendedSignerDetails?boxId=") + admin_test::kBox +
                "&thumbprint=" + session.user.thumbprint + "&documentTitleType=3");
  const LateBoundObject details = got.Object();
  EXPECT_EQ(details.Get(u"FirstName").Text(), u"Пётр");
  EXPECT_EQ(details.Get(u"SignerType").Text(), u"PhysicalPerson");
  EXPECT_EQ(details.Get(u"Powers").Text(), u"MemberCommission");
  EXPECT_EQ(details.Get(u"Status").Text(), u"BuyerEmployee");
  // Each refusal names its own property in the source, including OrganizationPowersBase, which the
  // reply never set.
  for (const char16_t* name : {u"FirstName", u"OrganizationPowersBase", u"Status"}) {
    const CallResult refused = details.Put(name, u"BuyerEmployee");
    EXPECT_EQ(refused.error(), admin_test::kReadOnly) << refused;
    // The expected source is built per name, for example "ExtendedSignerDetails.Status".
    EXPECT_EQ(refused.source, u"ExtendedSignerDetails." + std::u16string(name));
  }
  EXPECT_EQ(details.Get(u"FirstName").Text(), u"Пётр");
}

}  // namespace
