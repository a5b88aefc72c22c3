// The document type catalogue: one request per box, its order, and the
// lenient and strict lookups.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"

namespace reference_data_test {
namespace {

using core::zendra::document::description::DocumentTypeId;
using core::zendra::document::description::FlatDocumentTypeInfo;
using test_support::Gate;
using test_support::Reply;

// Act/Buyer/x; Empty (no functions); Invoice with Correction/v1 and
// Default/v2, v1 (two titles), v1 again (none); a second Invoice.
std::string Catalogue() {
  // Entries are added out of name order: Invoice comes before Act, Default comes before
  // Correction, and v2 comes before v1. Default also holds a second v1 with no titles, and a
  // second Invoice comes last. The expectations therefore show both the sorting and which
  // duplicate survives.
  types::GetDocumentTypesResponseV2 catalogue;
  auto& invoice = AddType(catalogue, "Invoice", "first");
  auto& byDefault = AddFunction(invoice, "Default");
  AddVersion(byDefault, "v2");
  auto& v1 = AddVersion(byDefault, "v1");
  AddTitle(v1, 0, "");
  AddTitle(v1, 1, "");
  AddVersion(byDefault, "v1");
  AddVersion(AddFunction(invoice, "Correction"), "v1");
  AddVersion(AddFunction(AddType(catalogue, "Act", "act"), "Buyer"), "x");
  AddType(catalogue, "Empty", "empty");
  AddType(catalogue, "Invoice", "second");
  return catalogue.SerializeAsString();
}

// Turns a lookup result into type/function/version, or "none" when it holds no data, so
// expectations compare plain strings.
std::string Named(const FlatDocumentTypeInfo& info) {
  if (!info.GetData()) return "none";
  const auto& id = info.GetData()->Id;
  return id.typeNamedId + "/" + id.function + "/" + id.version;
}

// Checks that loading is lazy: Make sends nothing, the first query sends one request, and every
// later query, lenient or strict, reuses the loaded catalogue.
TEST_F(ReferenceDataTest, TheCatalogueIsRequestedOnceAndListedInNameOrder) {
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
  auto data = Make(false);
  // Constructing the reference data does not touch the catalogue endpoint.
  EXPECT_EQ(0u, service.request_count());

  const auto types = data->GetDocumentTypes();
  std::vector<std::string> names;
  // The description title tells which of the two Invoice entries survived.
  for (const auto& entry : types) names.push_back(entry.Name + ":" + entry.Description->Title);
  // The first description of a name stays.
  EXPECT_EQ((std::vector<std::string>{"Act:act", "Empty:empty", "Invoice:first"}), names);

  std::vector<std::string> flat;
  for (const auto& info : data->GetFlatDocumentTypes()) flat.push_back(Named(info));
  // There is one entry per type, function and version, sorted at each level. Empty adds nothing
  // because it has no functions, and the repeated v1 of Default appears once.
  EXPECT_EQ(
      (std::vector<std::string>{"Act/Buyer/x", "Invoice/Correction/v1", "Invoice/Default/v1", "Invoice/Default/v2"}),
      flat);
  // The first v1 of Default, with its two titles.
  EXPECT_EQ(2u, data->GetDocumentType({"Invoice", "Default", "v1"}).GetCount());
  // An empty id must also be answered from the loaded catalogue, not by a second request.
  data->FindDocumentType({});

  // The single request carries the box id as its query.
  EXPECT_EQ(1u, Sent("/V2/GetDocumentTypes?boxId=" + std::string(kBox)));
  EXPECT_EQ(1u, service.request_count());
}

// FindDocumentType falls back level by level, while GetDocumentType needs an exact match and
// throws error 654 otherwise.
TEST_F(ReferenceDataTest, FindFallsBackToTheFirstEntryOfEachLevelAndGetDoesNot) {
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
  auto data = Make(false);
  struct Case {
    DocumentTypeId id;
    std::string found;  // FindDocumentType
    bool strict;        // GetDocumentType finds the same
  };
  // Trace of the fallback: for v9, Invoice and Default match but no version does, so the first
  // sorted version, v1, is taken. For function Nope, the first function, Correction, is taken,
  // then its first version. An unknown type gives Act, first by name. The lowercase "invoice" case
  // shows names match case-sensitively.
  const std::vector<Case> cases = {
      {{"Invoice", "Default", "v2"}, "Invoice/Default/v2", true},
      {{"Invoice", "Default", ""}, "Invoice/Default/v1", false},
      {{"Invoice", "Default", "v9"}, "Invoice/Default/v1", false},
      {{"Invoice", "Nope", "v2"}, "Invoice/Correction/v1", false},
      {{"Nope", "Default", "v2"}, "Act/Buyer/x", false},
      {{"", "", ""}, "Act/Buyer/x", false},
      {{"invoice", "Default", "v2"}, "Act/Buyer/x", false},
      // A level without entries: not found either way.
      {{"Empty", "", ""}, "none", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.typeNamedId + "/" + c.id.function + "/" + c.id.version);
    EXPECT_EQ(c.found, Named(data->FindDocumentType(c.id)));
    // Only exact matches are expected to succeed strictly.
    if (c.strict)
      EXPECT_EQ(c.found, Named(data->GetDocumentType(c.id)));
    else
      EXPECT_EQ(654, ErrorId([&] { data->GetDocumentType(c.id); }));
  }
  // All eight cases, with both lookups each, are served by one load.
  EXPECT_EQ(1u, service.request_count());
}

TEST_F(ReferenceDataTest, AnEmptyCatalogueFindsNothing) {
  // A 200 reply with an empty body parses as an empty catalogue, a valid result that is loaded
  // once and kept.
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, ""));
  auto data = Make(false);
  const auto found = data->FindDocumentType({"Invoice", "Default", "v1"});
  EXPECT_EQ(nullptr, found.GetData());
  EXPECT_EQ(0u, found.GetCount());
  try {
    data->GetDocumentType({"Invoice", "Default", "v1"});
    // Reached only if the strict lookup returned instead of throwing.
    FAIL() << "no failure";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_STREQ("E_UNSUPPORTED_DOCUMENT_TYPE", e.what());
    EXPECT_EQ(u"Неверный тип документа", e.message);
  }
  EXPECT_TRUE(data->GetDocumentTypes().empty());
  EXPECT_EQ(1u, service.request_count());
}

TEST_F(ReferenceDataTest, AFailedCatalogueLoadIsRetriedByTheNextOperation) {
  // The replies are consumed in order. The 500 throws a WebException, the next body fails to parse
  // and throws std::runtime_error, and only the third loads. Neither failure is stored, so each
  // following operation loads again.
  service.Script("GET", "/V2/GetDocumentTypes",
                 {Reply::With(500, "down"), Reply::With(200, "\x0a"), Reply::With(200, Catalogue())});
  auto data = Make(false);
  EXPECT_THROW(data->GetDocumentTypes(), core::utils::exception::WebException);
  EXPECT_THROW(data->FindDocumentType({}), std::runtime_error);
  EXPECT_EQ("Invoice/Default/v2", Named(data->GetDocumentType({"Invoice", "Default", "v2"})));
  // Three types remain: Act, Empty and the first Invoice.
  EXPECT_EQ(3u, data->GetDocumentTypes().size());
  EXPECT_EQ(3u, service.request_count());
}

TEST_F(ReferenceDataTest, ThreadsArrivingDuringTheLoadWaitForIt) {
  Gate gate;
  // The reply is held until the gate opens, so both threads call while the only load is still in
  // flight.
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()).Until(gate));
  auto data = Make(false);
  auto first = std::async(std::launch::async, [&data] { return data->GetDocumentTypes().size(); });
  auto second = std::async(std::launch::async, [&data] { return data->GetFlatDocumentTypes().size(); });
  ASSERT_TRUE(service.WaitForRequests(1));
  // This gives the second thread time to reach the load while the first request is blocked.
  // Without the pause it could arrive after the load finished, and waiting would go untested.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  gate.Open();
  EXPECT_EQ(3u, first.get());
  // The flat count matches the first test, and the single request shows the second thread waited
  // instead of loading again.
  EXPECT_EQ(4u, second.get());
  EXPECT_EQ(1u, service.request_count());
}

}  // namespace
}  // namespace reference_data_test
