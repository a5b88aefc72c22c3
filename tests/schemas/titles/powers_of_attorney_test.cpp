/*
 * Checks the generated powers-of-attorney protobuf classes against hand-built bytes from wire.h
 * rather than against their own output. Each test writes bytes field by field and parses them with
 * ParseFromString or ParsePartialFromString. ParseFromString fails when a required field is
 * missing; ParsePartialFromString does not. Each test then checks the accessors, IsInitialized and
 * the re-serialized bytes. PowerOfAttorneyBytes and FullId give a complete nested document that
 * later tests either embed or edit in place. The tests share no state.
 */
#include <gtest/gtest.h>

#include "tests/schemas/wire.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace poa = Zendra::Api::Proto::PowersOfAttorney;

TEST(PowerOfAttorneySchema, FullIdWireFormAndRequiredParts) {
  poa::PowerOfAttorneyFullId id;
  id.set_registrationnumber("R-1");
  id.set_issuerinn("7700");
  // The generated code writes known fields in field-number order, so this equality pins both field
  // numbers and the length-delimited wire type of each.
  EXPECT_EQ(id.SerializeAsString(), wire::bytes(1, "R-1") + wire::bytes(2, "7700"));
  EXPECT_EQ(id.GetTypeName(), "Zendra.Api.Proto.PowersOfAttorney.PowerOfAttorneyFullId");

  // Partial parsing accepts the missing field 2; IsInitialized then shows that the issuer INN is
  // required.
  ASSERT_TRUE(id.ParsePartialFromString(wire::bytes(1, "R-1")));
  EXPECT_FALSE(id.IsInitialized());
}

TEST(PowerOfAttorneySchema, SignedContentNeedsBothContents) {
  poa::PowerOfAttorneySignedContent signed_content;
  // content is the bytes of the inner content message, whose field 1 carries the text.
  const std::string content = wire::bytes(1, "<xml/>");
  // Only the content (field 1) is present, so the missing signature (field 2) leaves the message
  // uninitialized.
  ASSERT_TRUE(signed_content.ParsePartialFromString(wire::bytes(1, content)));
  EXPECT_FALSE(signed_content.IsInitialized());
  // Field 2 is the signature message, with the shelf name in its own field 2.
  ASSERT_TRUE(signed_content.ParseFromString(wire::bytes(1, content) + wire::bytes(2, wire::bytes(2, "shelf-name"))));
  EXPECT_EQ(signed_content.content().content(), "<xml/>");
  EXPECT_EQ(signed_content.signature().nameonshelf(), "shelf-name");
}

TEST(PowerOfAttorneySchema, ValidationStatusDefaultsAndErrors) {
  poa::PowerOfAttorneyValidationStatus status;
  // Empty input is valid: every field takes its default, and has_statuscode stays false.
  ASSERT_TRUE(status.ParseFromString(""));
  EXPECT_EQ(status.severity(), Zendra::Api::Proto::Docflow::UnknownDocflowStatusSeverity);
  EXPECT_EQ(status.statuscode(), poa::UnknownStatus);
  EXPECT_FALSE(status.has_statuscode());

  // Field 1 value 3 reads back as Warning, and field 2 value 2 reads back as IsValid. Field 4
  // repeats: each error holds its code in field 1 and its text in field 2.
  const std::string bytes = wire::vint(1, 3) + wire::vint(2, 2) + wire::bytes(3, "ok") +
                            wire::bytes(4, wire::bytes(1, "c1") + wire::bytes(2, "t1")) +
                            wire::bytes(4, wire::bytes(1, "c2") + wire::bytes(2, "t2"));
  ASSERT_TRUE(status.ParseFromString(bytes));
  EXPECT_EQ(status.severity(), Zendra::Api::Proto::Docflow::Warning);
  EXPECT_EQ(status.statuscode(), poa::IsValid);
  ASSERT_EQ(status.errors_size(), 2);
  EXPECT_EQ(status.errors(1).code(), "c2");
  // The bytes were written in field-number order, so re-serialization reproduces them exactly.
  EXPECT_EQ(status.SerializeAsString(), bytes);

  // An error without its text spoils the whole status.
  ASSERT_TRUE(status.ParsePartialFromString(wire::bytes(4, wire::bytes(1, "c1"))));
  // IsInitialized also descends into repeated submessages, so one incomplete error is enough.
  EXPECT_FALSE(status.IsInitialized());
}

TEST(PowerOfAttorneySchema, UndeclaredStatusCodeIsKeptButNotStored) {
  poa::PowerOfAttorneyValidationStatus status;
  // Value 5 is not in the enumeration, so the parser keeps it among the unknown fields instead of
  // setting statuscode.
  ASSERT_TRUE(status.ParseFromString(wire::vint(2, 5) + wire::bytes(3, "x")));
  EXPECT_FALSE(status.has_statuscode());
  EXPECT_EQ(status.statuscode(), poa::UnknownStatus);
  // Unknown fields are written after the known ones, so field 2 now follows field 3.
  EXPECT_EQ(status.SerializeAsString(), wire::bytes(3, "x") + wire::vint(2, 5));
}

namespace {

// A complete power of attorney: legal-entity issuer, confidant without
// organization, one machine-readable permission with one restriction.
std::string FullId() { return wire::bytes(1, "R-1") + wire::bytes(2, "7700"); }

// Fields 1 to 7 come first, then `extra`, then field 9 unless with_permissions is false. `extra`
// is meant for field 8, the nested powers of attorney; placing it there keeps the output in
// field-number order, so it round-trips. Field 4 and field 5 are timestamps whose ticks are a
// fixed64 at field 1; field 5's ticks are 0.
std::string PowerOfAttorneyBytes(const std::string& extra = {}, bool with_permissions = true) {
  const std::string issuer =
      wire::vint(1, 1) + wire::bytes(2, wire::bytes(1, "7700") + wire::bytes(2, "7701") + wire::bytes(3, "Org"));
  const std::string confidant =
      wire::bytes(1, wire::bytes(1, "Ivanov") + wire::bytes(2, "Ivan")) + wire::bytes(2, "500100732259");
  const std::string restriction =
      wire::vint(1, 1) + wire::bytes(2, "RC") + wire::bytes(3, "RN") + wire::bytes(6, "free");
  const std::string machine = wire::bytes(2, "C") + wire::bytes(3, "N") + wire::bytes(4, restriction);
  const std::string permissions =
      wire::bytes(1, wire::bytes(1, "t") + wire::bytes(3, machine)) + wire::bytes(3, "Personal");
  return wire::bytes(1, FullId()) + wire::bytes(2, issuer) + wire::bytes(3, confidant) +
         wire::bytes(4, wire::fixed64(1, 637500000000000000)) + wire::bytes(5, wire::fixed64(1, 0)) +
         wire::bytes(6, "sys") + wire::bytes(7, "file-id") + extra +
         (with_permissions ? wire::bytes(9, permissions) : std::string());
}

}  // namespace

TEST(PowerOfAttorneySchema, PowerOfAttorneyParsesAndChecksEveryLevel) {
  poa::PowerOfAttorney p;
  const std::string bytes = PowerOfAttorneyBytes();
  ASSERT_TRUE(p.ParseFromString(bytes));
  EXPECT_EQ(p.issuer().issuertype(), poa::LegalEntity);
  EXPECT_EQ(p.issuer().legalentity().kpp(), "7701");
  EXPECT_EQ(p.confidant().fullname().lastname(), "Ivanov");
  EXPECT_FALSE(p.confidant().has_organization());
  EXPECT_EQ(p.begindate().ticks(), 637500000000000000);
  EXPECT_EQ(p.system(), "sys");
  EXPECT_EQ(p.idfile(), "file-id");
  // Path: permissions info, then the first permission, its first machine-readable permission, and
  // that permission's first restriction.
  const auto& restriction = p.permissions().permissions(0).machinereadablepermissions(0).restrictions(0);
  EXPECT_EQ(restriction.number1(), 1);
  EXPECT_EQ(restriction.valuetext(), "free");
  // has_valuecode is false because the restriction bytes carry no such field.
  EXPECT_FALSE(restriction.has_valuecode());
  EXPECT_FALSE(p.permissions().has_transferpermission());
  EXPECT_EQ(p.SerializeAsString(), bytes);

  // A nested power of attorney that lacks its permissions spoils the outer one.
  const std::string nested = PowerOfAttorneyBytes({}, false);
  // The nested copy omits field 9, and IsInitialized checks nested messages, so the outer message
  // fails.
  ASSERT_TRUE(p.ParsePartialFromString(PowerOfAttorneyBytes(wire::bytes(8, nested))));
  EXPECT_EQ(p.nestedpowersofattorney_size(), 1);
  EXPECT_FALSE(p.IsInitialized());
  // With a complete nested copy the strict parse succeeds.
  ASSERT_TRUE(p.ParseFromString(PowerOfAttorneyBytes(wire::bytes(8, PowerOfAttorneyBytes()))));
}

TEST(PowerOfAttorneySchema, MissingRequiredFieldsAtDepth) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string ok = PowerOfAttorneyBytes();
  // Replaces the first occurrence of `from` in a fresh copy of the complete bytes. A miss is
  // reported but still reaches s.replace.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = ok;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    return s;
  };
  // Replacing a field by one of the same length keeps every enclosing length right.
  const Case cases[] = {
      {"restriction without Number1",
       replace(wire::vint(1, 1) + wire::bytes(2, "RC"), wire::vint(7, 1) + wire::bytes(2, "RC"))},
      {"permission without Text1", replace(wire::bytes(1, "t"), wire::bytes(4, "t"))},
      {"legal entity without KPP", replace(wire::bytes(2, "7701"), wire::bytes(4, "7701"))},
      {"confidant name without first name", replace(wire::bytes(2, "Ivan"), wire::bytes(4, "Ivan"))},
      {"timestamp without ticks", replace(wire::fixed64(1, 0), wire::fixed64(2, 0))},
      {"permissions info without JointPermissions", replace(wire::bytes(3, "Personal"), wire::bytes(4, "Personal"))},
  };
  for (const auto& c : cases) {
    poa::PowerOfAttorney p;
    // Each case must still parse partially but fail IsInitialized.
    ASSERT_TRUE(p.ParsePartialFromString(c.bytes)) << c.what;
    EXPECT_FALSE(p.IsInitialized()) << c.what;
  }
}

TEST(PowerOfAttorneySchema, IssuerTypeOutsideTheEnumerationReadsUnknown) {
  poa::PowerOfAttorneyIssuer issuer;
  // Issuer type 7 lies outside the enumeration; field 5 is the physical-entity issuer, with its
  // INN in field 1.
  ASSERT_TRUE(issuer.ParseFromString(wire::vint(1, 7) + wire::bytes(5, wire::bytes(1, "1234"))));
  EXPECT_FALSE(issuer.has_issuertype());
  EXPECT_EQ(issuer.issuertype(), poa::UnknownIssuerType);
  EXPECT_EQ(issuer.physicalentity().inn(), "1234");
  // The unknown issuer type is written after the known field.
  EXPECT_EQ(issuer.SerializeAsString(), wire::bytes(5, wire::bytes(1, "1234")) + wire::vint(1, 7));

  // The individual-entity issuer has no field 2: it is kept as unknown.
  poa::PowerOfAttorneyIssuerIndividualEntity individual;
  const std::string bytes = wire::bytes(1, "1") + wire::bytes(2, "x") + wire::bytes(3, "Name");
  ASSERT_TRUE(individual.ParseFromString(bytes));
  // Unknown field 2 moves behind the known field 3 on output.
  EXPECT_EQ(individual.SerializeAsString(), wire::bytes(1, "1") + wire::bytes(3, "Name") + wire::bytes(2, "x"));
}

TEST(PowerOfAttorneySchema, RegisterResultAndContentReplies) {
  poa::PowerOfAttorneyRegisterResult result;
  const std::string errors = wire::bytes(4, wire::bytes(1, "E1") + wire::bytes(2, "first")) +
                             wire::bytes(4, wire::bytes(1, "E2") + wire::bytes(2, "second"));
  // Only the errors (field 4) are present, so the result lacks its required field 1.
  ASSERT_TRUE(result.ParsePartialFromString(errors));
  EXPECT_FALSE(result.IsInitialized());
  // Adding field 1 completes the result; the powerofattorney field stays absent.
  ASSERT_TRUE(result.ParseFromString(wire::bytes(1, "Error") + errors));
  ASSERT_EQ(result.errors_size(), 2);
  EXPECT_EQ(result.errors(1).text(), "second");
  EXPECT_FALSE(result.has_powerofattorney());

  poa::PowerOfAttorneyContentResponse response;
  // Each content holds text at 1, a signature at 2 and the full id at 3.
  const std::string content = wire::bytes(1, "xml") + wire::bytes(2, "sig") + wire::bytes(3, FullId());
  // The second copy, at field 2, becomes the first chain element.
  ASSERT_TRUE(response.ParseFromString(wire::bytes(1, content) + wire::bytes(2, content)));
  EXPECT_EQ(response.chaincontents(0).fullid().issuerinn(), "7700");
  // A chain element without its id is refused.
  ASSERT_TRUE(response.ParsePartialFromString(wire::bytes(1, content) +
                                              wire::bytes(2, wire::bytes(1, "xml") + wire::bytes(2, "sig"))));
  EXPECT_FALSE(response.IsInitialized());
}

TEST(PowerOfAttorneySchema, PrevalidateRequestCarriesTheThumbprint) {
  poa::PowerOfAttorneyPrevalidateRequest request;
  request.mutable_confidantcertificate()->set_certificatethumbprint("0a1b");
  // The thumbprint sits in field 1 of the certificate message, which is itself field 1 of the
  // request.
  EXPECT_EQ(request.SerializeAsString(), wire::bytes(1, wire::bytes(1, "0a1b")));

  poa::PowerOfAttorneyPrevalidateResult result;
  // The validation status is required, so empty input is not initialized.
  ASSERT_TRUE(result.ParsePartialFromString(""));
  EXPECT_FALSE(result.IsInitialized());
  // An empty status message is enough, so the status itself needs none of its own fields.
  ASSERT_TRUE(result.ParseFromString(wire::bytes(1, "")));
  EXPECT_EQ(result.validationstatus().statuscode(), poa::UnknownStatus);
}
