// The document kinds' own properties as a host script reads them, late-bound:
// each member's value, or its error with the member's own source, from the
// metadata, the amendment flags, the confirmation and the type record.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/document_type/document_type.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "support/environment.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;
using views_test::Utf8;

// Error a member read gives when parsing its metadata text throws; the description carries the
// parse's own message, such as "invalid stoi argument".
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
// Error expected for "2021-13-05", whose month 13 forms no date; no description is checked for it.
constexpr HRESULT kSystemTimeToDate = static_cast<HRESULT>(0x800405F4u);
// What a date member reads when there is no date to give: a missing key, no confirmation, or, as a
// case below shows, "05.03.1965".
constexpr DATE kNoDate = -693593.0;
// COM date serial of 2021-03-05; both the "05.03.2021" and the "2021-03-05" forms read as it
// below.
constexpr DATE kMarch5th2021 = 44260.0;
constexpr std::int64_t kTicks2024 = 638396640000000000;  // 2024-01-01 00:00 UTC

using Metadata = std::vector<std::pair<std::string, std::string>>;

// What one case puts into a document: metadata pairs, which are also described on the title, an
// amendment flag word and a confirmation time.
struct Shape {
  Metadata metadata;
  int amendmentFlags = 0;
  std::int64_t confirmedAt = 0;  // ticks, 0 for none
};

std::shared_ptr<Document> MakeDocument(const std::string& typeName, const Shape& shape) {
  auto wire = document_fixtures::Record(MessageId(1), EntityId(1), 1);
  // The fixture record's own metadata is dropped, so only the case's keys exist; a member whose
  // key is absent reads its default, such as 0, empty text or kNoDate.
  wire.clear_metadata();
  for (const auto& [key, value] : shape.metadata) {
    auto* item = wire.add_metadata();
    item->set_key(key);
    item->set_value(value);
  }
  DocumentAdapter adapter(wire);
  // A record without receipt records shares the process's default ones,
  // which must stay as they are: the shape goes into records of its own.
  namespace metadata = core::zendra::document::metadata;
  adapter.AmendmentRequestMetadata = std::make_shared<metadata::AmendmentRequestMetadata>();
  adapter.AmendmentRequestMetadata->AmendmentFlags = shape.amendmentFlags;
  adapter.ConfirmationMetadata = std::make_shared<metadata::ConfirmationMetadata>();
  // A zero time leaves DateTime unset, so ConfirmationDate reads kNoDate, as in the second Invoice
  // case.
  if (shape.confirmedAt != 0)
    adapter.ConfirmationMetadata->DateTime = core::utils::DateTime(shape.confirmedAt, core::utils::DateTime::kUtc);
  auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
  auto other = document_fixtures::MakeBox(document_fixtures::kOtherBox);
  // The title describes every key the document carries, as texts: a key the
  // title does not describe is not read.
  namespace description = core::zendra::document::description;
  auto wireType = document_fixtures::UtdType();
  // Only the first title of the first version of the first function gets the items; each key is
  // described as type 0, not required, source 0.
  auto* title = wireType.mutable_functions(0)->mutable_versions(0)->mutable_titles(0);
  for (const auto& [key, value] : shape.metadata) {
    auto* item = title->add_metadataitems();
    item->set_id(key);
    item->set_type(0);
    item->set_isrequired(false);
    item->set_source(0);
  }
  // The made type is looked up by function "СЧФДОП" and then version "utd970"; at() throws if the
  // fixture type lacks either.
  auto [name, made] = description::MakeDocumentType(wireType);
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  // Only the type name in the id differs from case to case, yet it alone decides the member set
  // and the source prefix the reads below see.
  data->Id = {typeName, "СЧФДОП", "utd970"};
  data->Type = made;
  data->Function = made->Functions.at("СЧФДОП");
  data->Version = data->Function->Versions.at("utd970");
  description::FlatDocumentTypeInfo typeInfo(data);
  return std::make_shared<Document>(std::move(adapter), std::move(typeInfo), own, own, other, nullptr, nullptr);
}

class KindMembers : public BoxService {
 protected:
  LateBoundObject Object(const std::string& typeName, const Shape& shape = {}) {
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(MakeDocument(typeName, shape), context);
    return LateBoundObject(object.p);
  }
  // The zone is pinned so that dates converted from UTC read as Tokyo local times, nine hours
  // ahead.
  ztest::TimeZoneFor zone{"Asia/Tokyo"};
};

// What one read should give: a value, or an error with its description.
struct Expect {
  // The member read by name, as the host would ask for it.
  const char16_t* member;
  // Its variant type picks the comparison: a BSTR is compared as text, anything else as a double.
  ATL::CComVariant value;
  // Anything other than S_OK means the read must fail with this error, and the value is then not
  // checked.
  HRESULT error = S_OK;
  // Left null, the failure's description is not checked.
  const char16_t* description = nullptr;
};
// A failing read has an empty value, which the loop never looks at.
Expect Fails(const char16_t* member, HRESULT error, const char16_t* description = nullptr) {
  return {member, ATL::CComVariant(), error, description};
}

// Works on a copy, so integers like 643 and dates compare as doubles, the same way as the result's
// Double().
double AsDouble(ATL::CComVariant value) {
  EXPECT_EQ(value.ChangeType(VT_R8), S_OK);
  return value.dblVal;
}

TEST_F(KindMembers, EachMemberReadsItsSourceByItsRule) {
  struct Case {
    const char* type;
    const char16_t* prefix;  // the class's name in the source
    Shape shape;
    std::vector<Expect> reads;
  };
  // Traced reads: "1234,56" gives 1234 because the comma stops the number, while "643 RUB", " 12"
  // and "18 %" give 643, 12 and 18. A missing total reads 0, but a missing currency fails on an
  // empty text, as the lowercase "totalsum" case shows. "1e999" and "99999999999" overflow. The
  // prefix is not always the type name: Torg12 answers as "NonformilizedXml." and XmlTorg12 as
  // "Torg12.".
  const Case cases[] = {
      {"Invoice",
       u"Invoice.",
       {{{"TotalSum", "1200.50"}, {"TotalVat", "200.08"}, {"CurrencyCode", "643"}}},
       {{u"Total", 1200.5}, {u"Vat", 200.08}, {u"Currency", 643}}},
      {"Invoice",
       u"Invoice.",
       {{{"totalsum", "5"}}},
       {{u"Total", 0.0},
        {u"Vat", 0.0},
        Fails(u"Currency", kComError, u"invalid stoi argument"),
        {u"AmendmentRequested", 0},
        {u"Revised", 0},
        {u"Corrected", 0},
        {u"ConfirmationDate", kNoDate}}},
      {"InvoiceRevision",
       u"InvoiceRevision.",
       {{{"TotalSum", "1234,56"}, {"TotalVat", "abc"}, {"CurrencyCode", "643 RUB"}}},
       {{u"Total", 1234.0}, Fails(u"Vat", kComError, u"invalid stod argument"), {u"Currency", 643}}},
      {"XmlAcceptanceCertificate",
       u"Act.",
       {{{"TotalSum", "1e999"}, {"Grounds", "Договор №5"}}},
       {Fails(u"Total", kComError, u"stod argument out of range"), {u"Vat", 0.0}, {u"Grounds", u"Договор №5"}}},
      {"Contract",
       u"ContractDocument.",
       {{{"ContractPrice", "1 000 000,00"}}},
       {{u"Price", u"1 000 000,00"}, {u"ContractType", u""}}},
      {"InvoiceCorrection",
       u"InvoiceCorrection.",
       {{{"OriginalDocumentDate", "05.03.2021"},
         {"OriginalDocumentRevisionDate", "2021-03-05"},
         {"OriginalDocumentRevisionNumber", "R-2"},
         {"CurrencyCode", "99999999999"},
         {"TotalSum", "7"},
         {"CorrectionTotalInc", "1.5"},
         {"CorrectionVatDec", "-2"}}},
       {{u"OriginalDocumentDate", kMarch5th2021},
        {u"OriginalInvoiceRevisionDate", kMarch5th2021},
        {u"OriginalInvoiceRevisionNumber", u"R-2"},
        {u"OriginalDocumentNumber", u""},
        Fails(u"Currency", kComError, u"stoi argument out of range"),
        {u"TotalInc", 1.5},  // TotalInc reads its own key, not "TotalSum"
        {u"TotalDec", 0.0},
        {u"VatDec", -2.0}}},
      {"InvoiceCorrectionRevision",
       u"InvoiceCorrectionRevision.",
       {{{"OriginalDocumentDate", "05.03.1965"},
         {"OriginalDocumentCorrectionDate", "2021-13-05"},
         {"OriginalDocumentCorrectionNumber", "C-1"}}},
       {{u"OriginalDocumentDate", kNoDate},
        {u"OriginalInvoiceRevisionDate", kNoDate},
        Fails(u"OriginalInvoiceCorrectionDate", kSystemTimeToDate),
        {u"OriginalInvoiceCorrectionNumber", u"C-1"}}},
      {"ProformaInvoice", u"NonformalizedProformaInvoice.", {{{"TotalVat", "18 %"}}}, {{u"Vat", 18.0}}},
      {"Torg12", u"NonformilizedXml.", {{{"Grounds", "g"}}}, {{u"Grounds", u"g"}, {u"Total", 0.0}}},
      {"XmlTorg12", u"Torg12.", {{{"TotalSum", " 12"}}}, {{u"Total", 12.0}, {u"Grounds", u""}}},
      {"UniversalCorrectionDocument",
       u"Ucd.",
       {{{"OriginalDocumentNumber", "N-1"}, {"OriginalDocumentDate", "05.03.2021"}, {"CorrectionVatInc", "3"}}},
       {{u"OriginalInvoiceNumber", u"N-1"}, {u"OriginalInvoiceDate", kMarch5th2021}, {u"VatInc", 3.0}}},
      {"UniversalCorrectionDocumentRevision",
       u"UcdRevision.",
       {{{"OriginalDocumentCorrectionNumber", "C-9"}, {"OriginalDocumentRevisionDate", "2021-03-05"}}},
       {{u"OriginalDocumentCorrectionNumber", u"C-9"},
        {u"OriginalDocumentRevisionDate", kMarch5th2021},
        Fails(u"Currency", kComError, u"invalid stoi argument")}},
      {"UniversalTransferDocument", u"Utd.", {{{"CurrencyCode", "-5"}}}, {{u"Currency", -5}, {u"Grounds", u""}}},
      {"UniversalTransferDocumentRevision",
       u"UtdRevision.",
       {{{"OriginalDocumentNumber", "U-1"}}},
       {{u"OriginalDocumentNumber", u"U-1"}, {u"OriginalDocumentDate", kNoDate}}},
  };
  // Each case gets its own document object, and its reads run in the listed order against it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const LateBoundObject object = Object(c.type, c.shape);
    for (const Expect& read : c.reads) {
      SCOPED_TRACE(Utf8(read.member));
      const CallResult result = object.Get(read.member);
      if (read.error == S_OK) {
        ASSERT_TRUE(result.ok()) << result;
        if (read.value.vt == VT_BSTR) {
          EXPECT_EQ(result.Text(), std::u16string(read.value.bstrVal));
        } else {
          EXPECT_EQ(result.Double(), AsDouble(read.value)) << result;
        }
        continue;
      }
      EXPECT_EQ(result.error(), read.error) << result;
      // A failure's source is the class's prefix followed by the member's name.
      EXPECT_EQ(result.source, std::u16string(c.prefix) + read.member);
      if (read.description != nullptr) {
        EXPECT_EQ(result.description, read.description);
      }
    }
  }
}

TEST_F(KindMembers, FlagsAndConfirmationComeFromTheReceiptRecords) {
  // kTicks2024 is midnight UTC, and Tokyo's nine hours ahead add 0.375 of a day.
  constexpr DATE kTokyoNine = 45292.375;  // 09:00 on 2024-01-01 in Tokyo
  // Word 5 sets bits 0 and 2, giving requested and corrected; word 6 sets bits 1 and 2, giving
  // revised and corrected. True reads as VARIANT_BOOL -1.
  const std::pair<int, std::vector<LONG>> flags[] = {{5, {-1, 0, -1}}, {6, {0, -1, -1}}};
  for (const char* type : {"Invoice", "InvoiceCorrection", "InvoiceRevision", "UniversalTransferDocument",
                           "UniversalCorrectionDocumentRevision"}) {
    for (const auto& [word, expected] : flags) {
      SCOPED_TRACE(std::string(type) + " " + std::to_string(word));
      // No metadata, the case's flag word, and a confirmation at kTicks2024.
      const LateBoundObject object = Object(type, {{}, word, kTicks2024});
      const char16_t* names[] = {u"AmendmentRequested", u"Revised", u"Corrected"};
      for (int at = 0; at < 3; ++at) {
        const CallResult flag = object.Get(names[at]);
        EXPECT_EQ(flag.vt(), VT_BOOL) << at;  // a VARIANT_BOOL, not an integer
        EXPECT_EQ(flag.value.boolVal, expected[at]) << at;
      }
      EXPECT_EQ(object.Get(u"ConfirmationDate").Double(), kTokyoNine);
    }
  }
}

TEST_F(KindMembers, FunctionIsTheDocumentFunction) {
  for (const char* type : {"UniversalTransferDocument", "UniversalTransferDocumentRevision",
                           "UniversalCorrectionDocument", "UniversalCorrectionDocumentRevision"}) {
    SCOPED_TRACE(type);
    const LateBoundObject object = Object(type);
    const CallResult function = object.Get(u"Function");
    ASSERT_TRUE(function.ok()) << function;
    EXPECT_FALSE(function.Text().empty());
    // The kinds that have a Function member give a non-empty text equal to the inherited
    // DocumentFunction.
    EXPECT_EQ(function.Text(), object.Get(u"DocumentFunction").Text());
  }
}

TEST_F(KindMembers, OwnMembersFollowTheInheritedOnes) {
  using views_test::ExpectMemberIds;
  // The kinds' own members must keep exactly these ids in this order, checked with the same
  // trailing argument for both kinds.
  ExpectMemberIds(Object("UniversalTransferDocument"),
                  {{u"Function"}, {u"Grounds"}, {u"Currency"}, {u"Total"}, {u"Vat"}, {u"ConfirmationDate"},
                   {u"AmendmentRequested"}, {u"Revised"}, {u"Corrected"}},
                  3);
  ExpectMemberIds(Object("UniversalCorrectionDocumentRevision"),
                  {{u"Function"}, {u"Grounds"}, {u"Currency"}, {u"TotalInc"}, {u"TotalDec"}, {u"VatInc"},
                   {u"VatDec"}, {u"ConfirmationDate"}, {u"OriginalDocumentDate"}, {u"OriginalDocumentNumber"},
                   {u"OriginalDocumentRevisionDate"}, {u"OriginalDocumentRevisionNumber"},
                   {u"OriginalDocumentCorrectionDate"}, {u"OriginalDocumentCorrectionNumber"},
                   {u"AmendmentRequested"}, {u"Revised"}, {u"Corrected"}},
                  3);
}

}  // namespace
