// The schema conventions at the wire level: defaults, closed enumerations,
// unknown fields, repeated scalars, required fields at any depth.
#include <gtest/gtest.h>

#include "wire.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/docflow/docflow_status.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace proto = Zendra::Api::Proto;
namespace documents = Zendra::Api::Proto::Documents;
namespace events = Zendra::Api::Proto::Events;

// Getters return the declared default when a field is unset, and these expectations pin which
// enumerator or number each declared default is.
TEST(SchemaConventions, NonZeroDefaultsHoldWhenAbsentAndAfterClear) {
  documents::Document document;
  EXPECT_EQ(document.documenttype(), documents::DocumentTypeEnum::UnknownDocumentType);
  EXPECT_EQ(document.lockmode(), events::None);
  documents::ResolutionStatus resolution;
  EXPECT_EQ(resolution.type(), documents::UnknownResolutionStatus);

  events::Message message;
  EXPECT_EQ(message.lockmode(), events::None);
  events::Entity entity;
  EXPECT_EQ(entity.attachmenttype(), events::UnknownAttachmentType);
  EXPECT_EQ(events::ResolutionInfo().resolutiontype(), events::UnknownResolutionType);
  EXPECT_EQ(events::ResolutionRequestInfo().requesttype(), events::UnknownResolutionRequestType);

  EXPECT_EQ(proto::Box().invoiceformatversion(), proto::v5_02);
  EXPECT_EQ(proto::OrganizationUserPermissions().documentaccesslevel(), proto::UnknownDocumentAccessLevel);
  EXPECT_EQ(Zendra::Api::Proto::Employees::EmployeePermissions().documentaccesslevel(),
            proto::UnknownDocumentAccessLevel);
  // This default is the plain integer -1, not zero.
  EXPECT_EQ(documents::Types::SignerInfoV2().extendeddocumenttitletype(), -1);

  proto::TimeBasedFilter filter;
  filter.set_sortdirection(proto::Descending);
  // Clear drops both the value and its presence, so the getter falls back to the declared default
  // Ascending instead of keeping Descending.
  filter.Clear();
  EXPECT_FALSE(filter.has_sortdirection());
  EXPECT_EQ(filter.sortdirection(), proto::Ascending);

  // Defaults are not written: a default-constructed message serializes to nothing.
  EXPECT_EQ(document.SerializePartialAsString(), "");
  EXPECT_EQ(filter.SerializePartialAsString(), "");
}

TEST(SchemaConventions, NegativeEnumValuesTravelAsTenByteVarints) {
  proto::OrganizationUserPermissions permissions;
  // Setting the field explicitly marks it present, so it is written even though it equals the
  // declared default.
  permissions.set_documentaccesslevel(proto::UnknownDocumentAccessLevel);
  const std::string bytes = permissions.SerializePartialAsString();
  EXPECT_EQ(bytes, wire::vint(3, -1));
  // The enum value -1 is sign-extended to 64 bits and takes ten varint bytes; with the one-byte
  // tag for field 3 the total is 11.
  EXPECT_EQ(bytes.size(), 11u);

  documents::Document document;
  // Field 6 appears twice; for a singular field the later occurrence decides the value, here 41.
  ASSERT_TRUE(document.ParsePartialFromString(wire::vint(6, -1) + wire::vint(6, 41)));
  EXPECT_EQ(document.documenttype(), documents::DocumentTypeEnum::UniversalTransferDocument);
}

// An optional enumeration field with a value outside its enumeration: the field
// stays absent, and the value is written back after the known fields.
TEST(SchemaConventions, OutOfRangeOptionalEnumIsKeptAmongUnknownFields) {
  // known holds a field the message accepts; unknown holds the enum field whose value the parser
  // rejects.
  struct Case {
    const char* what;
    std::string known;
    std::string unknown;
  };
  const Case cases[] = {
      {"attachment type in a gap", wire::bytes(2, "e"), wire::vint(5, 31)},
      {"attachment type below the range", wire::bytes(2, "e"), wire::vint(5, -2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events::Entity entity;
    // The strict parse succeeds because the rejected enum field is not required; its record lands
    // among the unknown fields instead.
    ASSERT_TRUE(entity.ParseFromString(c.unknown + c.known));
    EXPECT_FALSE(entity.has_attachmenttype());
    EXPECT_EQ(entity.attachmenttype(), events::UnknownAttachmentType);
    EXPECT_EQ(entity.SerializeAsString(), c.known + c.unknown);
  }

  proto::Counteragent counteragent;
  // Status value 4 is not stored, yet the same bytes come back out through the unknown fields.
  ASSERT_TRUE(counteragent.ParsePartialFromString(wire::vint(3, 4)));
  EXPECT_EQ(counteragent.status(), proto::UnknownCounteragentStatus);
  EXPECT_EQ(counteragent.SerializePartialAsString(), wire::vint(3, 4));

  proto::Box box;
  ASSERT_TRUE(box.ParsePartialFromString(wire::vint(4, 3)));
  // The rejected value leaves the declared default v5_02 visible through the getter.
  EXPECT_EQ(box.invoiceformatversion(), proto::v5_02);

  Zendra::Api::Proto::Docflow::DocflowStatusModel model;
  // Severity rejects value 5 and stays absent, yet the strict parse still passes, so severity is
  // not required.
  ASSERT_TRUE(model.ParseFromString(wire::vint(1, 5)));
  EXPECT_FALSE(model.has_severity());

  // A repeated enumeration keeps its valid elements in order.
  events::ResolutionRequestInfo request;
  ASSERT_TRUE(request.ParseFromString(wire::bytes(2, "a") + wire::vint(5, 1) + wire::vint(5, 7) + wire::vint(5, 2)));
  ASSERT_EQ(request.actions_size(), 2);
  EXPECT_EQ(request.actions(0), events::ApproveAction);
  EXPECT_EQ(request.actions(1), events::DisapproveAction);
  // Only the rejected element 7 is kept aside, encoded again as a single field 5 varint.
  EXPECT_EQ(request.unknown_fields(), wire::vint(5, 7));
}

TEST(SchemaConventions, OutOfRangeRequiredEnumCountsAsMissing) {
  events::BoxEventList page;
  // Value 3 is rejected for the required enum in field 3, so that field counts as missing; value 2
  // is accepted and completes the message.
  ASSERT_TRUE(page.ParsePartialFromString(wire::vint(3, 3)));
  EXPECT_FALSE(page.IsInitialized());
  ASSERT_TRUE(page.ParsePartialFromString(wire::vint(3, 2)));
  EXPECT_TRUE(page.IsInitialized());

  events::TemplateRefusalInfo refusal;
  // Value 3 for field 1 is rejected, leaving that required field missing even though field 2 is
  // present.
  ASSERT_TRUE(refusal.ParsePartialFromString(wire::vint(1, 3) + wire::bytes(2, "box")));
  EXPECT_FALSE(refusal.IsInitialized());

  proto::Organization organization;
  const std::string base = wire::bytes(1, "org") + wire::bytes(2, "inn") + wire::bytes(4, "name");
  // The base fills fields 1, 2 and 4; field 22 then decides completeness, with 2 rejected and 1
  // accepted.
  ASSERT_TRUE(organization.ParsePartialFromString(base + wire::vint(22, 2)));
  EXPECT_FALSE(organization.IsInitialized());
  ASSERT_TRUE(organization.ParsePartialFromString(base + wire::vint(22, 1)));
  EXPECT_TRUE(organization.IsInitialized());
}

TEST(SchemaConventions, RepeatedScalarsAreWrittenUnpackedAndReadEitherWay) {
  documents::Types::DocumentTypeDescriptionV2 type;
  const std::string names = wire::bytes(1, "T") + wire::bytes(2, "Title");
  const std::string registration = wire::vint(4, 1);
  // Field 3 arrives packed, as one length-delimited record holding the varints 0, 1 and 7.
  const std::string packed = wire::bytes(3, wire::varint(0) + wire::varint(1) + wire::varint(7));
  ASSERT_TRUE(type.ParseFromString(names + registration + packed));
  ASSERT_EQ(type.supporteddocflows_size(), 3);
  EXPECT_EQ(type.supporteddocflows(2), 7);
  // On output each element gets its own field 3 record, and field 3 comes before field 4 because
  // serialization follows field numbers, not input order.
  EXPECT_EQ(type.SerializeAsString(),
            names + wire::vint(3, 0) + wire::vint(3, 1) + wire::vint(3, 7) + registration);
}

TEST(SchemaConventions, EmptyBodyParsesToAMessageWithNoFieldSet) {
  events::Message message;
  // An empty body sets nothing; Message has at least one required field, so the strict parse of
  // the same body fails.
  ASSERT_TRUE(message.ParsePartialFromString(""));
  EXPECT_FALSE(message.has_messageid());
  EXPECT_FALSE(message.IsInitialized());
  EXPECT_FALSE(message.ParseFromString(""));
}

TEST(SchemaConventions, FullTypeNamesFollowThePackages) {
  // GetTypeName returns the package-qualified name, so these strings follow the package
  // declaration of each schema.
  EXPECT_EQ(documents::Document().GetTypeName(), "Zendra.Api.Proto.Documents.Document");
  EXPECT_EQ(events::Message().GetTypeName(), "Zendra.Api.Proto.Events.Message");
  EXPECT_EQ(events::SignedContent().GetTypeName(), "Zendra.Api.Proto.Events.SignedContent");
  EXPECT_EQ(proto::DocflowStatusV3().GetTypeName(), "Zendra.Api.Proto.DocflowStatusV3");
  EXPECT_EQ(Zendra::Api::Proto::Workflows::ParticipantSetting().GetTypeName(),
            "Zendra.Api.Proto.Workflows.ParticipantSetting");
}
