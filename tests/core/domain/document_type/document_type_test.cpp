/*
 * Tests how document type descriptions become the lookup model and are read back. MakeDocumentType
 * builds a type whose functions and versions are keyed by name, keeping the first of each name;
 * MakeDocumentVersion, MakeDocumentTitle and MakeMetadataInfo build the lower levels and clamp
 * out-of-range enum values. FlatDocumentTypeInfo and FlatDocumentTitleData give positional access
 * to one version's titles, and DocumentTypeRecord walks the tree in key order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/domain/document_type/document_type.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using namespace core::zendra::document::description;

// Builds a version message with the given number of titles, each indexed by its position and given
// an xsd url naming that position.
proto::DocumentVersionV2 Version(const std::string& text, bool isActual, int titles) {
  proto::DocumentVersionV2 version;
  version.set_version(text);
  version.set_isactual(isActual);
  for (int index = 0; index < titles; ++index) {
    auto& title = *version.add_titles();
    title.set_titleindex(index);
    title.set_xsdurl("https://x/title" + std::to_string(index) + ".xsd");
  }
  return version;
}

// Invoice with functions Default (v1 twice, then v2) and Default again.
proto::DocumentTypeDescriptionV2 Invoice() {
  proto::DocumentTypeDescriptionV2 type;
  type.set_name("Invoice");
  type.set_title("Счёт-фактура");
  type.set_requiresfnsregistration(true);
  // Docflow 7 is out of range and is expected back as 2.
  for (const int docflow : {0, 1, 7, 2}) type.add_supporteddocflows(docflow);
  auto& function = *type.add_functions();
  function.set_name("Default");
  *function.add_versions() = Version("v1", true, 2);
  *function.add_versions() = Version("v1", false, 1);
  *function.add_versions() = Version("v2", false, 0);
  auto& again = *type.add_functions();
  again.set_name("Default");
  *again.add_versions() = Version("v9", true, 0);
  return type;
}

// The second Default function (with v9) is discarded, and the second v1 is too, so the kept v1 is
// the actual one with two titles, beside v2.
TEST(DocumentTypeTest, FirstFunctionAndVersionOfANameWinDocflowsClamped) {
  const auto [name, type] = MakeDocumentType(Invoice());
  EXPECT_EQ(name, "Invoice");
  EXPECT_EQ(type->Title, "Счёт-фактура");
  EXPECT_TRUE(type->RequiresFnsRegistration);
  EXPECT_EQ(type->SupportedDocflows, (std::vector<int>{0, 1, 2, 2}));
  ASSERT_EQ(type->Functions.size(), 1u);
  const auto& versions = type->Functions.at("Default")->Versions;
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_TRUE(versions.at("v1")->IsActual);
  EXPECT_EQ(versions.at("v1")->Titles.size(), 2u);
}

TEST(DocumentTypeTest, VersionFlagsTitlesAndWorkflowsInOrder) {
  proto::DocumentVersionV2 message = Version("v1", true, 0);
  message.set_supportscontentpatching(true);
  message.set_supportspredefinedrecipienttitle(true);
  message.set_supportscorrectionrequest(true);
  // Workflow 5 is listed first but not default; both 3 and 4 are default, and 3 comes first.
  for (const auto& [id, isDefault] : std::vector<std::pair<int, bool>>{{5, false}, {3, true}, {4, true}}) {
    auto& workflow = *message.add_workflows();
    workflow.set_id(id);
    workflow.set_isdefault(isDefault);
  }
  auto& title = *message.add_titles();
  title.set_titleindex(1);
  title.set_isformal(true);
  title.set_userdataxsdurl("https://x/user.xsd");
  title.mutable_signerinfo()->set_signertype(1);
  *message.add_titles() = Version("v", false, 1).titles(0);

  // Encrypting was never set so reads false; the predefined-recipient-title flag surfaces as
  // SupportsTemplateRecipientTitle, and workflows keep their given order.
  const auto version = MakeDocumentVersion(message);
  EXPECT_TRUE(version->SupportsContentPatching);
  EXPECT_FALSE(version->SupportsEncrypting);
  EXPECT_TRUE(version->SupportsTemplateRecipientTitle);
  EXPECT_TRUE(version->SupportsCorrectionRequest);
  ASSERT_EQ(version->Workflows.size(), 3u);
  EXPECT_EQ(version->Workflows[0]->Id, 5);

  const FlatDocumentTypeInfo info(std::make_shared<FlatDocumentTypeData>(
      FlatDocumentTypeData{{"Invoice", "Default", "v1"}, std::make_shared<DocumentType>(),
                           std::make_shared<DocumentFunction>(), version}));
  // Titles keep message order rather than index order, so item 0 is the one with index 1 and item
  // 1 is the copied index-0 title.
  ASSERT_EQ(info.GetCount(), 2u);
  const FlatDocumentTitleData first = info.GetItem(0);
  EXPECT_EQ(first.GetTitleIndex(), 1);
  EXPECT_TRUE(first.IsFormal());
  EXPECT_EQ(first.GetUserDataXsdUrl(), "https://x/user.xsd");
  EXPECT_TRUE(first.GetSignersInfo()->GetSignerKinds().test(SignersInfo::kSigner));
  // The default workflow is the first one marked default, id 3, not the first listed.
  EXPECT_EQ(first.GetDefaultWorkflow()->Id, 3);
  EXPECT_EQ(info.GetItem(1).GetXsdUrl(), "https://x/title0.xsd");
  EXPECT_EQ(info.GetWorkflows().size(), 3u);
}

TEST(DocumentTypeTest, TitleTextsAndPositionsPastTheEnd) {
  const auto version = MakeDocumentVersion(Version("v1", true, 2));
  const DocumentTypeId id{"Invoice", "Default", "v1"};
  const FlatDocumentTitleData title(id, version, 0);
  // ToString brackets type, function, version and index with semicolons, while the cache key runs
  // them together with no separator.
  EXPECT_EQ(title.ToString(), "[Invoice; Default; v1; 0]");
  EXPECT_EQ(title.GetCacheKey(), "InvoiceDefaultv10");
  // A version with no workflows has no default, so null.
  EXPECT_EQ(title.GetDefaultWorkflow(), nullptr);

  const FlatDocumentTypeInfo info(std::make_shared<FlatDocumentTypeData>(FlatDocumentTypeData{
      id, std::make_shared<DocumentType>(), std::make_shared<DocumentFunction>(), version}));
  // Index 2 is one past a two-title version, both through GetItem and through the title
  // constructor; each must throw out_of_range with the text the test expects.
  for (const auto& attempt : std::vector<std::function<void()>>{[&] { info.GetItem(2); },
                                                                [&] { FlatDocumentTitleData(id, version, 2); }}) {
    try {
      attempt();
      ADD_FAILURE() << "no error past the end";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid vector subscript");
    }
  }
}

TEST(DocumentTypeTest, MetadataLastItemOfAnIdWinsAndEnumsClamped) {
  proto::DocumentTitleV2 message;
  struct Item {
    const char* id;
    int type;
    int source;
    bool required;
  };
  // Two items share id b; the later one (type 2, required) must replace the earlier, whose type 9
  // and source 4 are out of range.
  for (const Item& item : {Item{"b", 9, 4, false}, Item{"a", 3, 1, true}, Item{"b", 2, 0, true}}) {
    auto& added = *message.add_metadataitems();
    added.set_id(item.id);
    added.set_type(item.type);
    added.set_source(item.source);
    added.set_isrequired(item.required);
  }
  const auto title = MakeDocumentTitle(message);
  const auto all = title->MetadataItems->GetAll();
  ASSERT_EQ(all.size(), 2u);
  // a is listed first although b was given first, since items are ordered by id.
  EXPECT_EQ(all[0]->GetId(), "a");
  const auto& b = title->MetadataItems->Find("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetType(), 2);
  EXPECT_TRUE(b->IsRequired());
  EXPECT_FALSE(title->MetadataItems->Find("c"));
  // No encrypted items were given, yet the container exists and is empty.
  EXPECT_TRUE(title->EncryptedMetadataItems->GetAll().empty());

  proto::DocumentMetadataItemV2 odd;
  odd.set_type(9);
  odd.set_source(4);
  // Out-of-range values clamp: type 9 to 5 and source 4 to 2.
  EXPECT_EQ(MakeMetadataInfo(odd)->GetType(), 5);
  EXPECT_EQ(MakeMetadataInfo(odd)->GetSource(), 2);
}

// Many items out of order with repeated ids, in every title of a type: each
// title lists its own, sorted, the last of an id winning, and an item stays
// readable after the type is gone.
TEST(DocumentTypeTest, MetadataOfManyTitlesSortedPerTitleAndKeptByTheirItems) {
  proto::DocumentTypeDescriptionV2 message;
  message.set_name("Many");
  auto& version = *message.add_functions()->add_versions();
  version.set_version("v1");
  for (int t = 0; t < 3; ++t) {
    auto& title = *version.add_titles();
    for (int i = 99; i >= 0; --i) {
      // Even positions go to plain items and odd ones to encrypted; i % 40 leaves 20 distinct ids
      // on each side, each given two or three times.
      auto& item = *(i % 2 == 0 ? title.add_metadataitems() : title.add_encryptedmetadataitems());
      item.set_id("T" + std::to_string(t) + "-" + std::to_string(i % 40));
      item.set_type(i < 40 ? 1 : 0);
    }
  }
  std::shared_ptr<MetadataInfo> kept;
  {
    auto [name, type] = MakeDocumentType(message);
    const auto& titles = type->Functions.begin()->second->Versions.begin()->second->Titles;
    ASSERT_EQ(titles.size(), 3u);
    for (int t = 0; t < 3; ++t) {
      for (const auto* container : {titles[t]->MetadataItems.get(), titles[t]->EncryptedMetadataItems.get()}) {
        const auto& all = container->GetAll();
        ASSERT_EQ(all.size(), 20u);
        for (std::size_t i = 0; i < all.size(); ++i) {
          // rfind from position 0 tests that the id starts with this title's prefix.
          EXPECT_EQ(all[i]->GetId().rfind("T" + std::to_string(t) + "-", 0), 0u);
          if (i > 0) {
            // Strictly rising ids prove both sorting and that no id repeats; the order is by
            // string, so T0-10 precedes T0-2.
            EXPECT_LT(all[i - 1]->GetId(), all[i]->GetId());
          }
          // Given from 99 down, so the last of an id is the one below 40.
          EXPECT_EQ(all[i]->GetType(), 1) << all[i]->GetId();
          EXPECT_EQ(container->Find(all[i]->GetId()), all[i]);
        }
      }
    }
    // The item is taken from the last title's encrypted list just before the type goes out of
    // scope; it must stay alive through the shared pointer.
    kept = titles[2]->EncryptedMetadataItems->Find("T2-39");
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->GetId(), "T2-39");
}

TEST(DocumentTypeTest, HostRecordsListInKeyOrderAndEmptyDataForUnknownTypes) {
  const auto [name, type] = MakeDocumentType(Invoice());
  // The record walks functions and versions in key order, so v1 precedes v2, and each version
  // carries its type and function names in its id.
  const DocumentTypeRecord record(type, name);
  const auto functions = record.GetFunctions();
  ASSERT_EQ(functions.size(), 1u);
  const auto versions = functions[0].GetVersions();
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].GetVersion(), "v1");
  EXPECT_EQ(versions[0].GetId().typeNamedId, "Invoice");
  EXPECT_EQ(versions[0].GetId().function, "Default");
  const auto titles = versions[0].GetTitles();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[1].ToString(), "[Invoice; Default; v1; 1]");

  // An unknown type id yields data with no titles and an empty label; a default-built title has an
  // empty version and no title.
  const auto empty = MakeEmptyFlatDocumentTypeData({"Unknown", "F", "1"});
  const FlatDocumentTypeInfo info(empty);
  EXPECT_EQ(info.GetCount(), 0u);
  EXPECT_TRUE(info.GetLabel().empty());
  const FlatDocumentTitleData none;
  EXPECT_TRUE(none.GetVersion().empty());
  EXPECT_FALSE(none.GetTitle());
}

}  // namespace
