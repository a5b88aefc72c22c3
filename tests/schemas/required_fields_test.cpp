// Golden messages built by hand from field numbers and wire types: each parses
// to the expected values, and leaving out any one required field, at any
// depth, makes the message uninitialized while optional fields may go.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "wire.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/universal_transfer_document/universal_transfer_metadata.pb.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/power_of_attorney_to_post.pb.h"

namespace proto = Zendra::Api::Proto;
namespace documents = Zendra::Api::Proto::Documents;
namespace events = Zendra::Api::Proto::Events;

namespace {

using Fields = std::vector<std::pair<int, std::string>>;

// Concatenates pre-encoded fields in list order, leaving out every entry whose number equals skip.
// The default 0 drops nothing, since protobuf field numbers start at 1.
std::string Join(const Fields& fields, int skip = 0) {
  std::string out;
  for (const auto& [number, bytes] : fields)
    if (number != skip) out += bytes;
  return out;
}

// The list is taken by value, so the caller's list is untouched. Every entry with the given number
// gets the new bytes; a number not in the list returns an unchanged copy.
Fields With(Fields fields, int number, std::string bytes) {
  for (auto& field : fields)
    if (field.first == number) field.second = std::move(bytes);
  return fields;
}

// Every field of `fields` is required exactly when its number is in `required`.
template <class M>
void ExpectRequired(const Fields& fields, const std::set<int>& required) {
  // The full list must first pass a full parse, proving every required field is there. Then each
  // field is dropped in turn. Each partial parse clears the message before reading, and the
  // message must be incomplete exactly when the dropped number is in required.
  M message;
  ASSERT_TRUE(message.ParseFromString(Join(fields))) << message.GetTypeName();
  for (const auto& [number, bytes] : fields) {
    SCOPED_TRACE(message.GetTypeName() + " without field " + std::to_string(number));
    ASSERT_TRUE(message.ParsePartialFromString(Join(fields, number)));
    EXPECT_EQ(message.IsInitialized(), required.count(number) == 0);
  }
}

const std::string kEmpty;

// Each entry is one field keyed by its own number. Fields 4 and 33 are fixed64; enums and counters
// are varints; custom data (44), metadata (67) and the blocks at 68, 69, 71, 75 and 80 are nested
// bytes.
Fields CompleteDocument() {
  return {
      {1, wire::bytes(1, "idx")},
      {2, wire::bytes(2, "msg")},
      {3, wire::bytes(3, "ent")},
      {4, wire::fixed64(4, 7)},
      {6, wire::vint(6, 41)},
      {33, wire::fixed64(33, 637000000000000000)},
      {44, wire::bytes(44, wire::bytes(1, "k") + wire::bytes(2, "v"))},
      {46, wire::vint(46, 2)},
      {63, wire::bytes(63, "UniversalTransferDocument")},
      {64, wire::bytes(64, "default")},
      {65, wire::vint(65, -3)},
      {66, wire::bytes(66, "title")},
      {67, wire::bytes(67, wire::bytes(1, "DocumentNumber") + wire::bytes(2, "17"))},
      {68, wire::bytes(68, wire::vint(1, 3))},
      {69, wire::bytes(69, wire::vint(1, 4) + wire::fixed64(2, 5))},
      {70, wire::vint(70, 6)},
      {71, wire::bytes(71, wire::vint(1, 6) + wire::vint(2, 2))},
      {74, wire::vint(74, 0)},
      {75, wire::bytes(75, wire::vint(1, 1))},
      {76, wire::bytes(76, "utd820_05_01_01")},
      {80, wire::bytes(80, wire::bytes(1, kEmpty))},
  };
}

Fields CompleteMessage() {
  // The entity has its id at 2, attachment type 68 at 5 and creation ticks 9 as fixed64 at 12. The
  // message holds it at field 8, and fields 21 to 23 carry lock mode, message type and
  // transformation info.
  const std::string entity = wire::bytes(2, "e1") + wire::vint(5, 68) + wire::fixed64(12, 9);
  return {
      {1, wire::bytes(1, "m")},        {2, wire::fixed64(2, 11)},        {3, wire::fixed64(3, 12)},
      {4, wire::bytes(4, "from")},     {5, wire::bytes(5, "x")},         {6, wire::bytes(6, "to")},
      {8, wire::bytes(8, entity)},     {13, wire::bytes(13, "first")},   {21, wire::vint(21, 3)},
      {22, wire::vint(22, 3)},         {23, wire::bytes(23, wire::bytes(1, "a") + wire::bytes(2, "b"))},
  };
}

}  // namespace

TEST(RequiredFields, DocumentGoldenParsesToItsValues) {
  documents::Document document;
  // Reading back ties numbers to getters. Fixed64 7 becomes ExtraNumber4, 2 at 46 becomes
  // Outbound, -3 at 65 becomes the workflow id, 6 at 70 becomes a response status, and 0 at 74
  // becomes lock mode Unknown.
  ASSERT_TRUE(document.ParseFromString(Join(CompleteDocument())));
  EXPECT_EQ(document.indexkey(), "idx");
  EXPECT_EQ(document.extranumber4(), 7);
  EXPECT_EQ(document.documenttype(), documents::DocumentTypeEnum::UniversalTransferDocument);
  EXPECT_EQ(document.timestampticks(), 637000000000000000);
  EXPECT_EQ(document.customdata(0).key(), "k");
  EXPECT_EQ(document.documentdirection(), documents::Outbound);
  EXPECT_EQ(document.workflowid(), -3);
  EXPECT_EQ(document.metadata(0).value(), "17");
  EXPECT_EQ(document.recipientreceiptmetadata().receiptstatus(), documents::WaitingForReceipt);
  EXPECT_EQ(document.confirmationmetadata().datetimeticks(), 5);
  EXPECT_EQ(document.recipientresponsestatus(), documents::WithRecipientPartiallySignature);
  EXPECT_EQ(document.amendmentrequestmetadata().amendmentflags(), 6);
  EXPECT_EQ(document.lockmode(), events::Unknown);
  EXPECT_TRUE(document.docflowstatus().has_primarystatus());
  // An empty unknown set proves every byte of the golden matched a declared field.
  EXPECT_TRUE(document.unknown_fields().empty());
}

TEST(RequiredFields, DocumentRequiresItsFieldsAndThoseOfItsParts) {
  // Fields 1, 6, 33, 44, 46 and 67 may be missing; every other field of the golden is required.
  ExpectRequired<documents::Document>(CompleteDocument(), {2, 3, 4, 63, 64, 65, 66, 68, 69, 70, 71, 74, 75, 76, 80});

  // Inside a list, a document missing a part of a sub-message fails the whole list.
  documents::DocumentList list;
  // The list holds a varint 1 at field 1 and one document at field 2. This full parse proves a
  // complete document passes.
  ASSERT_TRUE(list.ParseFromString(wire::vint(1, 1) + wire::bytes(2, Join(CompleteDocument()))));
  // Each broken document swaps one field: a custom data item with only its value, confirmation
  // metadata without the time at its field 2, and response status 7. Status 7 is outside the
  // enumeration, so the required field stays unset.
  const std::string broken[] = {
      Join(With(CompleteDocument(), 44, wire::bytes(44, wire::bytes(2, "no key")))),
      Join(With(CompleteDocument(), 69, wire::bytes(69, wire::vint(1, 4)))),  // no confirmation time
      Join(With(CompleteDocument(), 70, wire::vint(70, 7))),                  // response status out of range
  };
  for (const auto& document : broken) {
    ASSERT_TRUE(list.ParsePartialFromString(wire::vint(1, 1) + wire::bytes(2, document)));
    EXPECT_FALSE(list.IsInitialized());
  }
}

TEST(RequiredFields, MessageGoldenAndItsEntities) {
  // Only fields 6, 8, 13 and 23 of the golden are optional.
  ExpectRequired<events::Message>(CompleteMessage(), {1, 2, 3, 4, 5, 21, 22});

  events::Message message;
  ASSERT_TRUE(message.ParseFromString(Join(CompleteMessage())));
  EXPECT_EQ(message.lockmode(), events::Full);
  EXPECT_EQ(message.messagetype(), documents::Template);
  EXPECT_EQ(message.entities(0).attachmenttype(), events::Title);
  EXPECT_EQ(message.entities(0).creationtimeticks(), 9);
  EXPECT_EQ(message.templatetolettertransformationinfo().messagetoboxid(), "b");

  // An optional info without its own required field fails the message.
  auto fields = CompleteMessage();
  // The second entity, e2, holds at field 13 a block with only its field 1, and that block lacks a
  // required field.
  fields.push_back({8, wire::bytes(8, wire::bytes(2, "e2") + wire::bytes(13, wire::vint(1, 1)))});
  ASSERT_TRUE(message.ParsePartialFromString(Join(fields)));
  EXPECT_FALSE(message.IsInitialized());
  // So does an entity without its id.
  fields.back() = {8, wire::bytes(8, wire::bytes(3, "e1"))};
  ASSERT_TRUE(message.ParsePartialFromString(Join(fields)));
  EXPECT_FALSE(message.IsInitialized());
}

TEST(RequiredFields, SmallerMessages) {
  // The nested block at 7 carries empty texts and field 23 is empty, yet both are optional.
  ExpectRequired<proto::Organization>({{1, wire::bytes(1, "o")},
                                       {2, wire::bytes(2, "inn")},
                                       {4, wire::bytes(4, "short")},
                                       {7, wire::bytes(7, wire::bytes(1, "b") + wire::bytes(2, "") + wire::bytes(6, ""))},
                                       {22, wire::vint(22, 0)},
                                       {23, wire::bytes(23, "")}},
                                      {1, 2, 4, 22});
  ExpectRequired<events::MessagePatch>({{1, wire::bytes(1, "m")},
                                        {2, wire::fixed64(2, 1)},
                                        {9, wire::bytes(9, wire::bytes(1, "e"))},
                                        {13, wire::bytes(13, "")},
                                        {15, wire::vint(15, 3)}},
                                       {1, 2, 13, 15});
  ExpectRequired<events::PowerOfAttorneyToPost>({{2, wire::vint(2, 1)}, {4, wire::vint(4, 0)}}, {2});
  // The status block at 4 is optional. Only field 1, here an empty text, is required.
  ExpectRequired<proto::DocflowStatusV3>(
      {{1, wire::bytes(1, "")}, {4, wire::bytes(4, wire::vint(1, 4) + wire::bytes(4, wire::bytes(1, "c") + wire::bytes(2, "t")))}},
      {1});

  // The transfer document's status is optional; its revision's is required.
  namespace utd = documents::UniversalTransferDocument;
  // Field 1 carries status 21, and it may be left out.
  const Fields transfer = {{1, wire::vint(1, 21)},
                           {2, wire::bytes(2, "")},
                           {5, wire::bytes(5, "")},
                           {6, wire::vint(6, 0)},
                           {8, wire::fixed64(8, 1)}};
  ExpectRequired<utd::UniversalTransferDocumentMetadata>(transfer, {2, 5, 6});
  utd::UniversalTransferDocumentRevisionMetadata revision;
  const std::string rest = wire::bytes(2, "") + wire::bytes(5, "") + wire::vint(6, 0) + wire::vint(8, 0) +
                           wire::bytes(9, "") + wire::bytes(10, "");
  ASSERT_TRUE(revision.ParsePartialFromString(wire::vint(1, 12) + rest));  // 10-15 do not exist
  // 12 is not a status value, so it goes to unknown fields and the required status counts as
  // absent. 16 is accepted by the full parse.
  EXPECT_FALSE(revision.IsInitialized());
  ASSERT_TRUE(revision.ParseFromString(wire::vint(1, 16) + rest));
  EXPECT_EQ(revision.status(), utd::InboundWaitingForRecipientSignature);
}

TEST(RequiredFields, EmployeePowersOfAttorney) {
  namespace employees = Zendra::Api::Proto::Employees::PowersOfAttorney;
  employees::EmployeePowerOfAttorney power;
  // The power of attorney is present but lacks its own required parts.
  ASSERT_TRUE(power.ParsePartialFromString(wire::bytes(1, kEmpty) + wire::vint(2, 1)));
  EXPECT_TRUE(power.has_powerofattorney());
  EXPECT_TRUE(power.isdefault());
  EXPECT_FALSE(power.IsInitialized());
  // Without field 1 the message is still incomplete, so the power of attorney itself is required;
  // IsDefault alone does not satisfy it.
  ASSERT_TRUE(power.ParsePartialFromString(wire::vint(2, 1)));
  EXPECT_FALSE(power.IsInitialized());

  employees::EmployeePowerOfAttorneyToUpdate update;
  // An update without a patch is complete. Creating the patch through mutable_ makes it present,
  // and its required IsDefault must then be set.
  EXPECT_TRUE(update.IsInitialized());
  update.mutable_isdefaultpatch();
  EXPECT_FALSE(update.IsInitialized());
  update.mutable_isdefaultpatch()->set_isdefault(false);
  // False is written as field 1 of the patch, nested in field 1 of the update.
  EXPECT_EQ(update.SerializeAsString(), wire::bytes(1, wire::vint(1, 0)));
}
