// The item cache of a patch: one item per entity and creator kind, a
// document the creator declined asked again, and actions outside the table.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/patch/patch_to_send.h"
#include "foundation/core/utils/exception/exception.h"
#include "posting_fixtures.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::patch::CachedPatchItemCreator;
using core::zendra::patch::PatchContent;

// Tests the cache that puts one patch item on each entity, and the rejection of an action by
// PatchToSend. TypeInfo builds the smallest type description a Document accepts. MakeDocument
// gives every document the same message id and box, so only the entity id tells them apart.
// PickyCreator counts each entity it is asked about and returns content for one entity only. That
// lets the tests tell a cache hit, where the creator is not asked, from a declined document, where
// it is asked every time.
constexpr char kMessage[] = "00000001-1111-1111-1111-111111111111";

// A type with one title, which every document needs.
core::zendra::document::description::FlatDocumentTypeInfo TypeInfo() {
  namespace description = core::zendra::document::description;
  // One function "default" with one version "v1" and one title of index 0 is enough for
  // MakeDocumentType to build a type.
  Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2 type;
  type.set_name("Nonformalized");
  auto* version = type.add_functions()->add_versions();
  // add_functions() above already created function 0, so it is named through mutable_functions(0)
  // after the version was added to it.
  type.mutable_functions(0)->set_name("default");
  version->set_version("v1");
  version->add_titles()->set_titleindex(0);
  auto [name, made] = description::MakeDocumentType(type);
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  // The at() lookups below throw unless "default" and "v1" exist, which the proto built above
  // guarantees.
  data->Id = {name, "default", "v1"};
  data->Type = made;
  data->Function = made->Functions.at("default");
  data->Version = data->Function->Versions.at("v1");
  return description::FlatDocumentTypeInfo(data);
}

// Each call builds a fresh Document object, so two calls with the same entity give equal ids but
// different pointers.
std::shared_ptr<Document> MakeDocument(const std::string& entityId) {
  Zendra::Api::Proto::Documents::Document record;
  record.set_messageid(kMessage);
  record.set_entityid(entityId);
  auto box = posting_fixtures::MakeBox();
  return std::make_shared<Document>(core::zendra::document::DocumentAdapter(record),
                                    TypeInfo(), box, box, box,
                                    nullptr, nullptr);
}

// Approves only the entities it is told to, and counts what it is asked.
class PickyCreator : public core::zendra::patch::IPatchItemCreator {
 public:
  PickyCreator(std::map<std::string, int>* asked, std::string accepted)
      : IPatchItemCreator(nullptr), asked(asked), accepted(std::move(accepted)) {}
  // The count is raised before the decision, so declined entities are counted too.
  std::optional<PatchContent> Create(const std::shared_ptr<Document>& document) override {
    const std::string& entity = document->GetDocumentId().entityId;
    ++(*asked)[entity];
    if (entity != accepted) return std::nullopt;
    return PatchContent(std::make_shared<core::zendra::posting::attachment::ResolutionAttachment>(
        document->GetDocumentId(), 1, std::string()));
  }

 private:
  // Not owned: the map must outlive the creator, which holds because the test declares it before
  // the cache.
  std::map<std::string, int>* asked;
  std::string accepted;
};

TEST(PatchItems, AnEntityKeepsItsItemAndADeclinedDocumentIsAskedAgain) {
  std::map<std::string, int> asked;
  // The cache owns the creator it wraps.
  CachedPatchItemCreator cache(std::make_unique<PickyCreator>(&asked, "a"));
  const auto a = MakeDocument("a");
  const auto b = MakeDocument("b");
  // The second element holds only the items made by this call; it is empty on the second call
  // below, where the item for "a" comes from the cache.
  auto [all, made] = cache.Create({a, b});
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(all[0]->GetDocument(), a);

  // Another object of the same entity gets the same item.
  auto [again, none] = cache.Create({MakeDocument("a"), b});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], all[0]);
  EXPECT_TRUE(none.empty());
  // Trace: "a" is asked once in the first call and then served from the cache, while "b" is
  // declined and asked in both calls, giving 2.
  EXPECT_EQ(asked, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
}

TEST(PatchItems, AnActionOutsideTheTableIsNotImplementedAndAddsNothing) {
  // sizeof kMessage - 1 is the 36 characters of the id without its terminating null.
  core::zendra::patch::PatchToSend patch(kMessage, sizeof kMessage - 1, posting_fixtures::MakeContext("http://127.0.0.1:9"));
  try {
    patch.AddItems({MakeDocument("a")}, PatchAction{10});
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& error) {
    // what() carries the error code, while message carries the user-facing UTF-16 text.
    EXPECT_EQ(error.what(), std::string("E_NOT_IMPLEMETED"));
    EXPECT_EQ(error.message, u"Действие не реализовано");
  }
  // The throw leaves the patch with no items and its message id intact.
  EXPECT_TRUE(patch.GetItems().empty());
  EXPECT_EQ(patch.GetMessageId(), kMessage);
}

}  // namespace
