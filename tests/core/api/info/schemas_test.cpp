// The title and signers schemas: downloaded from the addresses the catalogue
// hands out, once per title key or signers description, and handed out as
// views of the stored bytes.

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>

#include "core/content/representation/xml_representation.h"
#include "fixture.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"

namespace reference_data_test {
namespace {

using core::zendra::document::description::FlatDocumentTitleData;
using test_support::Reply;

// A schema of one top-level element named `name`.
std::string Schema(const std::string& name) {
  return "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"" + name +
         "\" type=\"xs:string\"/></xs:schema>";
}

std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class SchemasTest : public ReferenceDataTest {
 protected:
  // Invoice/Default/v1 with the titles:
  //   0: index 0, /xsd/seller.xsd
  //   1: index 0 again (same key), /xsd/other.xsd
  //   2: index 1, no addresses
  //   3: index 2, /xsd/flaky.xsd, signers /xsd/signers.xsd
  //   4: index 3, /xsd/empty.xsd, signers /xsd/flaky-signers.xsd
  void SetUp() override {
    types::GetDocumentTypesResponseV2 catalogue;
    auto& version = AddVersion(AddFunction(AddType(catalogue, "Invoice", "invoice"), "Default"), "v1");
    AddTitle(version, 0, service.url() + "/xsd/seller.xsd");
    AddTitle(version, 0, service.url() + "/xsd/other.xsd");
    AddTitle(version, 1, "");
    AddTitle(version, 2, service.url() + "/xsd/flaky.xsd", service.url() + "/xsd/signers.xsd");
    AddTitle(version, 3, "/xsd/empty.xsd", "/xsd/flaky-signers.xsd");
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Script("GET", "/xsd/seller.xsd", Reply::With(200, Schema("seller")));
    service.Script("GET", "/xsd/other.xsd", Reply::With(200, Schema("other")));
    service.Script("GET", "/xsd/flaky.xsd", {Reply::With(404, "gone"), Reply::With(200, Schema("flaky"))});
    service.Script("GET", "/xsd/empty.xsd", Reply::With(200, ""));
    service.Script("GET", "/xsd/signers.xsd", Reply::With(200, Schema("signers")));
    service.Script("GET", "/xsd/flaky-signers.xsd", {Reply::With(500, "later"), Reply::With(200, Schema("s"))});
    data = Make(false);
    const auto info = data->GetDocumentType({"Invoice", "Default", "v1"});
    for (std::size_t i = 0; i < info.GetCount(); ++i) titles.push_back(info.GetItem(i));
    requestsBefore = service.request_count();
  }

  std::size_t NewRequests() const { return service.request_count() - requestsBefore; }

  std::unique_ptr<core::zendra::api::info::BoxReferenceData> data;
  std::vector<FlatDocumentTitleData> titles;
  std::size_t requestsBefore = 0;
};

TEST_F(SchemasTest, TitlesWithOneKeyShareOneDownload) {
  const auto bytes = data->GetTitleXsd(titles[0]);
  EXPECT_EQ(Schema("seller"), Text(bytes));
  // Same type, function, version and index: answered from the first download.
  EXPECT_EQ(bytes.data(), data->GetTitleXsd(titles[1]).data());
  EXPECT_EQ(bytes.data(), data->GetTitleXsd(titles[0]).data());
  EXPECT_EQ(1u, Sent("/xsd/seller.xsd"));
  EXPECT_EQ(0u, Sent("/xsd/other.xsd"));
  EXPECT_EQ(1u, NewRequests());
}

TEST_F(SchemasTest, ATitleWithoutDynamicContentMakesNoRequest) {
  EXPECT_EQ(nullptr, data->GetTitleRepresentation(titles[2]));
  EXPECT_EQ(659, ErrorId([&] { data->GetTitleXsd(titles[2]); }));
  // A record without a title reads the same.
  const FlatDocumentTitleData none;
  EXPECT_EQ(nullptr, data->GetTitleRepresentation(none));
  EXPECT_EQ(659, ErrorId([&] { data->GetTitleXsd(none); }));
  EXPECT_EQ(0u, NewRequests());
}

TEST_F(SchemasTest, AFailedOrEmptyDownloadIsNotAResult) {
  try {
    data->GetTitleXsd(titles[3]);
    FAIL() << "no failure";
  } catch (const core::utils::exception::WebException& e) {
    EXPECT_EQ(404, e.status);
  }
  // Nothing was stored: the next call downloads again.
  EXPECT_EQ(Schema("flaky"), Text(data->GetTitleXsd(titles[3])));
  EXPECT_EQ(2u, Sent("/xsd/flaky.xsd"));

  try {
    data->GetTitleXsd(titles[4]);
    FAIL() << "no failure";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_STREQ("E_EMPTY_CONTENT_REPRESENTATION", e.what());
    EXPECT_EQ(u"Отсутствует представление контента", e.message);
  }
  // An empty download is kept like any other.
  EXPECT_EQ(659, ErrorId([&] { data->GetTitleXsd(titles[4]); }));
  EXPECT_EQ(1u, Sent("/xsd/empty.xsd"));
}

TEST_F(SchemasTest, EachCallGetsItsOwnCopyOfOneBuiltTree) {
  const auto first = data->GetTitleRepresentation(titles[0]);
  const auto second = data->GetTitleRepresentation(titles[0]);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(first, second);
  ASSERT_EQ(1u, first->GetSimpleElements().size());
  first->GetSimpleElements()[0].SetValue("filled");
  EXPECT_EQ("", second->GetSimpleElements()[0].GetValue());
  EXPECT_EQ("", data->GetTitleRepresentation(titles[1])->GetSimpleElements()[0].GetValue());
  // Copies keep the identifier of the cached tree.
  EXPECT_EQ(first->GetId(), second->GetId());

  auto& signers = *titles[3].GetSignersInfo();
  const auto a = data->GetSignersRepresentation(signers);
  const auto b = data->GetSignersRepresentation(signers);
  ASSERT_NE(nullptr, a);
  EXPECT_NE(a, b);
  EXPECT_EQ("signers", a->GetSimpleElements()[0].GetName());
  EXPECT_EQ(1u, Sent("/xsd/seller.xsd"));
  EXPECT_EQ(1u, Sent("/xsd/signers.xsd"));
  EXPECT_EQ(2u, NewRequests());
}

TEST_F(SchemasTest, SignersSchemasAreKeptInTheirDescription) {
  auto& signers = *titles[3].GetSignersInfo();
  const auto bytes = data->GetSignersXsd(signers);
  EXPECT_EQ(Schema("signers"), Text(bytes));
  EXPECT_EQ(bytes.data(), data->GetSignersXsd(signers).data());
  EXPECT_EQ(1u, Sent("/xsd/signers.xsd"));

  // A failed download stores nothing; the next call tries again.
  auto& flaky = *titles[4].GetSignersInfo();
  EXPECT_THROW(data->GetSignersXsd(flaky), core::utils::exception::WebException);
  EXPECT_EQ(Schema("s"), Text(data->GetSignersXsd(flaky)));
  EXPECT_EQ(2u, Sent("/xsd/flaky-signers.xsd"));

  // Without an address: the empty pointer, the error, and never a request.
  auto& none = *titles[2].GetSignersInfo();
  EXPECT_EQ(nullptr, data->GetSignersRepresentation(none));
  EXPECT_EQ(659, ErrorId([&] { data->GetSignersXsd(none); }));
  EXPECT_EQ(659, ErrorId([&] { data->GetSignersXsd(none); }));
  EXPECT_EQ(3u, NewRequests());
}

TEST_F(SchemasTest, ASchemaThatDoesNotBuildIsAskedForAgain) {
  const std::string broken =
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"A\" type=\"Missing\"/>"
      "</xs:schema>";
  service.Script("GET", "/xsd/seller.xsd", Reply::With(200, broken));
  EXPECT_EQ(726, ErrorId([&] { data->GetTitleXsd(titles[0]); }));
  EXPECT_EQ(726, ErrorId([&] { data->GetTitleRepresentation(titles[0]); }));
  EXPECT_EQ(2u, Sent("/xsd/seller.xsd"));

  // The signers' bytes stay without a tree.
  service.Script("GET", "/xsd/signers.xsd", Reply::With(200, broken));
  auto& signers = *titles[3].GetSignersInfo();
  EXPECT_EQ(726, ErrorId([&] { data->GetSignersRepresentation(signers); }));
  EXPECT_TRUE(signers.HasSignersXsd());
  EXPECT_FALSE(signers.HasSignersRepresentation());
  EXPECT_EQ(726, ErrorId([&] { data->GetSignersXsd(signers); }));
  EXPECT_EQ(2u, Sent("/xsd/signers.xsd"));
}

}  // namespace
}  // namespace reference_data_test
