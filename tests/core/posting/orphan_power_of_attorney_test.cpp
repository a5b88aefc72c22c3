// A power-of-attorney attachment without the signature or the signed entity
// above it reads as unknown rather than reaching for a missing parent.

#include <gtest/gtest.h>

#include <memory>

#include "core/domain/document/document_id.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attached_power_of_attorney.h"
#include "posting_fixtures.h"
#include "support/message_fixtures.h"

namespace {

using core::zendra::power_of_attorney::AttachedPowerOfAttorney;
using fixtures::Attachment;
using fixtures::Minute;

TEST(AttachedPowerOfAttorney, WithoutParentOrGrandparentItIsUnknown) {
  fixtures::MessageBuilder builder;
  builder.Add(Attachment("alone", "", 77, Minute(1)));
  builder.AddEntity(fixtures::Signature("sig", "", Minute(2))).set_isapprovementsignature(true);
  builder.Add(Attachment("signed-nothing", "sig", 77, Minute(3)));
  core::zendra::message::Message message(posting_fixtures::MakeBox(), builder.Build());
  const AttachedPowerOfAttorney::FetchFunction fetch = [](core::zendra::power_of_attorney::POAId id,
                                                          const core::zendra::document::DocumentId&) {
    return std::make_shared<core::zendra::power_of_attorney::PowerOfAttorney>(std::move(id));
  };

  const AttachedPowerOfAttorney alone(message.FindTree("alone")->FindEntity("alone"), fetch);
  EXPECT_EQ(alone.GetAffiliation(), 0);
  EXPECT_EQ(alone.GetSignatureType(), 0);
  // Under a signature with nothing signed: no affiliation, the signature's type.
  const AttachedPowerOfAttorney signedNothing(message.FindTree("sig")->FindEntity("signed-nothing"), fetch);
  EXPECT_EQ(signedNothing.GetAffiliation(), 0);
  EXPECT_EQ(signedNothing.GetSignatureType(), 2);
}

}  // namespace
