// A document's receipt metadata records and its key/value metadata items,
// used late-bound.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/domain/document/metadata/metadata.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "foundation/core/utils/datetime.h"
#include "objects/document/metadata_item.h"
#include "objects/document/receipt_metadata.h"
#include "support/environment.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

namespace metadata = core::zendra::document::metadata;
using core::utils::DateTime;
using views_test::ExpectMemberIds;
using ztest::CallResult;
using ztest::LateBoundObject;

// Error a read-only item's setters return, with a fixed description and the member as its source.
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);
// The same empty date the document kinds read when a date is absent.
constexpr double kNoDate = -693593.0;
// 2024-03-01 10:00 UTC in .NET ticks; 19:00 in Tokyo as a COM date.
constexpr std::int64_t kTenOClockTicks = 638448840000000000;
// 45352 is the COM date of 2024-03-01; 10:00 UTC plus Tokyo's nine hours is 19:00, which adds
// 19/24 of a day.
constexpr double kNineteenOClockDate = 45352.0 + 19.0 / 24.0;

// A fresh record of the given class with only ReceiptStatus set; every other field keeps its
// default.
template <class Record>
std::shared_ptr<Record> WithStatus(std::int32_t status) {
  auto record = std::make_shared<Record>();
  record->ReceiptStatus = status;
  return record;
}

class ReceiptMetadata : public ::testing::Test {
 protected:
  ztest::TimeZoneFor zone{"Asia/Tokyo"};
};

// All four wrappers put the shared ReceiptStatus first, followed by their own members.
TEST_F(ReceiptMetadata, MembersKeepTheirIds) {
  ExpectMemberIds(LateBoundObject(CAmendmentRequestMetadata::Wrap(WithStatus<metadata::AmendmentRequestMetadata>(0)).p),
                  {{u"ReceiptStatus"}, {u"AmendmentRequested"}, {u"Revised"}, {u"Corrected"}});
  ExpectMemberIds(LateBoundObject(CConfirmationMetadata::Wrap(WithStatus<metadata::ConfirmationMetadata>(0)).p),
                  {{u"ReceiptStatus"}, {u"DateTimeTicks"}});
  ExpectMemberIds(
      LateBoundObject(CRecipientReceiptMetadata::Wrap(WithStatus<metadata::RecipientReceiptMetadata>(0)).p),
      {{u"ReceiptStatus"}, {u"ConfirmationMetadata"}});
  ExpectMemberIds(LateBoundObject(CSenderReceiptMetadata::Wrap(WithStatus<metadata::SenderReceiptMetadata>(0)).p),
                  {{u"ReceiptStatus"}});
}

// The four classes share the lookup; each is asked for every code.
TEST_F(ReceiptMetadata, ReceiptStatusReadsByNameAndAnUnknownCodeAsEmptyText) {
  // Codes 0 to 4 map to names; 5 and -1 are outside that range and read as empty text rather than
  // an error.
  const std::pair<std::int32_t, const char16_t*> cases[] = {
      {0, u"GeneralReceiptStatusUnknown"}, {1, u"GeneralReceiptStatusNotAcceptable"}, {2, u"HaveToCreateReceipt"},
      {3, u"WaitingForReceipt"}, {4, u"Finished"}, {5, u""}, {-1, u""}};
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(code);
    const LateBoundObject objects[] = {
        LateBoundObject(CAmendmentRequestMetadata::Wrap(WithStatus<metadata::AmendmentRequestMetadata>(code)).p),
        LateBoundObject(CConfirmationMetadata::Wrap(WithStatus<metadata::ConfirmationMetadata>(code)).p),
        LateBoundObject(CRecipientReceiptMetadata::Wrap(WithStatus<metadata::RecipientReceiptMetadata>(code)).p),
        LateBoundObject(CSenderReceiptMetadata::Wrap(WithStatus<metadata::SenderReceiptMetadata>(code)).p)};
    for (const LateBoundObject& object : objects) {
      const CallResult status = object.Get(u"ReceiptStatus");
      ASSERT_TRUE(status.ok()) << status;
      // The status is always a BSTR, whether a name was found or not.
      EXPECT_EQ(status.vt(), VT_BSTR);
      EXPECT_EQ(status.Text(), name);
    }
  }
}

TEST_F(ReceiptMetadata, AmendmentFlagsReadBitByBit) {
  struct Case {
    std::int32_t flags;
    bool requested, revised, corrected;
  };
  // Flag 1 sets only bit 0, so only requested is true; 6 sets bits 1 and 2; 7 sets all three.
  for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{6, false, true, true},
                        Case{7, true, true, true}}) {
    SCOPED_TRACE(c.flags);
    auto record = std::make_shared<metadata::AmendmentRequestMetadata>();
    record->AmendmentFlags = c.flags;
    const LateBoundObject amendment(CAmendmentRequestMetadata::Wrap(record).p);
    for (auto [member, expected] : {std::pair{u"AmendmentRequested", c.requested}, std::pair{u"Revised", c.revised},
                                    std::pair{u"Corrected", c.corrected}}) {
      const CallResult read = amendment.Get(member);
      ASSERT_TRUE(read.ok()) << read;
      // Here the flags are VT_I4 -1 or 0, while the document kinds give the same flags as VT_BOOL.
      EXPECT_EQ(read.vt(), VT_I4);
      EXPECT_EQ(read.Long(), expected ? -1 : 0) << views_test::Utf8(member);
    }
  }
}

TEST_F(ReceiptMetadata, ConfirmationTimeIsALocalDateOrTheEmptyDate) {
  auto confirmed = std::make_shared<metadata::ConfirmationMetadata>();
  confirmed->DateTime = DateTime(kTenOClockTicks, DateTime::kUtc);
  const CallResult read = LateBoundObject(CConfirmationMetadata::Wrap(confirmed).p).Get(u"DateTimeTicks");
  ASSERT_TRUE(read.ok()) << read;
  EXPECT_EQ(read.vt(), VT_DATE);
  EXPECT_NEAR(read.Double(), kNineteenOClockDate, 1e-9);

  // A confirmation whose DateTime was never set reads kNoDate rather than failing.
  const LateBoundObject unsent(CConfirmationMetadata::Wrap(std::make_shared<metadata::ConfirmationMetadata>()).p);
  EXPECT_EQ(unsent.Get(u"DateTimeTicks").Double(), kNoDate);
}

TEST_F(ReceiptMetadata, RecipientReceiptHandsOutItsOwnConfirmationEveryTime) {
  // The test relies on a default-made recipient receipt already holding a Confirmation record;
  // statuses 3 and 4 tell the two apart.
  auto receipt = WithStatus<metadata::RecipientReceiptMetadata>(3);
  receipt->Confirmation->ReceiptStatus = 4;
  const LateBoundObject recipient(CRecipientReceiptMetadata::Wrap(receipt).p);
  const LateBoundObject confirmation = recipient.Get(u"ConfirmationMetadata").Object();
  ASSERT_TRUE(confirmation);
  // Repeated reads give the same confirmation object, not a new one each time.
  EXPECT_EQ(recipient.Get(u"ConfirmationMetadata").Object().get(), confirmation.get());
  EXPECT_EQ(recipient.Get(u"ReceiptStatus").Text(), u"WaitingForReceipt");
  EXPECT_EQ(confirmation.Get(u"ReceiptStatus").Text(), u"Finished");
}

TEST(MetadataItem, MembersKeepTheirIds) {
  ExpectMemberIds(LateBoundObject(CMetadataItem::Wrap(std::make_shared<metadata::Metadata>("k", "v"), true).p),
                  {{u"Key", true}, {u"Value", true}});
}

TEST(MetadataItem, ReadOnlyItemRefusesBothSettersAndKeepsItsTexts) {
  auto record = std::make_shared<metadata::Metadata>("Номер", "42");
  // The second argument true makes the item read-only.
  const LateBoundObject item(CMetadataItem::Wrap(record, true).p);
  for (const char16_t* member : {u"Key", u"Value"}) {
    // Each write fails as DISP_E_EXCEPTION carrying kReadOnly, and neither the item nor the shared
    // record changes.
    const CallResult put = item.Put(member, u"другое");
    EXPECT_EQ(put.hr, DISP_E_EXCEPTION) << put;
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.description, u"Объект доступен только для чтения");
    EXPECT_EQ(put.source, u"MetadataItem." + std::u16string(member));
  }
  EXPECT_EQ(item.Get(u"Key").Text(), u"Номер");
  EXPECT_EQ(item.Get(u"Value").Text(), u"42");
  EXPECT_EQ(record->GetKey(), "Номер");
  EXPECT_EQ(record->GetValue(), "42");
}

// The record is shared: its owner sees what the host wrote, in UTF-8.
TEST(MetadataItem, WritableItemChangesTheSharedRecord) {
  auto record = std::make_shared<metadata::Metadata>("k", "v");
  const LateBoundObject item(CMetadataItem::Wrap(record, false).p);
  // The host's UTF-16 texts are stored in the shared record as UTF-8.
  ASSERT_TRUE(item.Put(u"Value", u"Счёт № 7").ok());
  ASSERT_TRUE(item.Put(u"Key", u"Номер счёта").ok());
  EXPECT_EQ(record->GetValue(), "Счёт № 7");
  EXPECT_EQ(record->GetKey(), "Номер счёта");
  EXPECT_EQ(item.Get(u"Value").Text(), u"Счёт № 7");
  EXPECT_EQ(item.Get(u"Key").Text(), u"Номер счёта");

  // A change made on the record shows through the item, so the item reads the record each time and
  // keeps no text of its own.
  record->SetValue("из документа");
  EXPECT_EQ(item.Get(u"Value").Text(), u"из документа");
}

TEST(MetadataItem, ContainerBecomesACollectionOfReadOnlyItemsInOrder) {
  metadata::MetadataContainer container;
  container.Add(std::make_shared<metadata::Metadata>("a", "1"));
  container.Add(std::make_shared<metadata::Metadata>("b", "2"));
  // A repeated key is kept as its own item, and the order of addition is kept.
  container.Add(std::make_shared<metadata::Metadata>("a", "3"));
  const LateBoundObject items(MakeMetadataItemCollection(container).p);
  ASSERT_EQ(items.Get(u"Count").Long(), 3);
  std::u16string read;
  for (int i = 0; i < 3; ++i) {
    const LateBoundObject item = items.Call(u"GetItem", {i}).Object();
    read += item.Get(u"Key").Text() + u"=" + item.Get(u"Value").Text() + u";";
    // Items handed out in a collection are read-only, whatever the container held.
    EXPECT_EQ(item.Put(u"Value", u"x").error(), kReadOnly);
  }
  EXPECT_EQ(read, u"a=1;b=2;a=3;");
  // An empty container gives an empty collection and no error.
  EXPECT_EQ(LateBoundObject(MakeMetadataItemCollection(metadata::MetadataContainer()).p).Get(u"Count").Long(), 0);
}

}  // namespace
