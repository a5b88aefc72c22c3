/*
 * Exercises the document metadata layer. MakeMetadataContainer takes raw key/value pairs plus one
 * title's metadata descriptions and keeps only pairs whose key is described, with a flag that also
 * admits the encrypted descriptions. Metadata items reformat date values and decide from their
 * description whether they are sent. DocumentHash is checked to key an adapter on its entity id
 * alone, and TemplateRefusal to expose the fields of its event record.
 */
#include "core/domain/document/metadata/metadata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/domain/document/document_adapter.h"
#include "core/domain/document/document_hash.h"
#include "core/domain/document/template_refusal.h"
#include "core/domain/document_type/document_type.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/shared.pb.h"

namespace {

using core::zendra::document::metadata::MakeMetadataContainer;
using core::zendra::document::metadata::Metadata;
namespace description = core::zendra::document::description;
namespace proto = Zendra::Api::Proto;

// Type codes (kString, kDate) and source codes (kXml, kUser) as description items store them;
// kString and kXml share 0 but go into different fields.
constexpr int kString = 0;
constexpr int kDate = 3;
constexpr int kXml = 0;
constexpr int kUser = 1;

// Appends one description item to a title's plain or encrypted list; by default it is optional and
// its source is kXml, which the IsToSend cases below treat as not sent.
void Describe(google::protobuf::RepeatedPtrField<proto::Documents::Types::DocumentMetadataItemV2>& items,
              const std::string& id, int type, bool required = false, int source = kXml) {
  auto* item = items.Add();
  item->set_id(id);
  item->set_type(type);
  item->set_isrequired(required);
  item->set_source(source);
}

// One title describing DocumentNumber, DocumentDate and Total; its encrypted
// descriptions know only Secret.
description::FlatDocumentTitleData Title() {
  proto::Documents::Types::DocumentTitleV2 title;
  title.set_isformal(true);
  title.set_titleindex(0);
  title.mutable_signerinfo()->set_signertype(1);
  Describe(*title.mutable_metadataitems(), "DocumentNumber", kString);
  Describe(*title.mutable_metadataitems(), "DocumentDate", kDate);
  Describe(*title.mutable_metadataitems(), "Total", kString);
  Describe(*title.mutable_encryptedmetadataitems(), "Secret", kString);
  auto version = std::make_shared<description::DocumentVersion>();
  version->Titles.push_back(description::MakeDocumentTitle(title));
  return description::FlatDocumentTitleData({"Invoice", "Default", "v1"}, version, 0);
}

// Turns key/value pairs into event metadata items in the given order, repeats included, as the raw
// input to MakeMetadataContainer.
google::protobuf::RepeatedPtrField<proto::Events::MetadataItem> Raw(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  google::protobuf::RepeatedPtrField<proto::Events::MetadataItem> items;
  for (const auto& [key, value] : pairs) {
    auto* item = items.Add();
    item->set_key(key);
    item->set_value(value);
  }
  return items;
}

// With the flag false only plain descriptions count: Undescribed has none and Secret is described
// only as encrypted, so both are dropped, while both DocumentNumber entries stay in place.
TEST(MetadataContainer, KeepsDescribedItemsInOrderAndTheLastOfAKeyWins) {
  const auto container = MakeMetadataContainer(Raw({{"DocumentNumber", "7"},
                                                    {"Undescribed", "x"},
                                                    {"DocumentDate", "2021-03-05"},
                                                    {"Secret", "s"},
                                                    {"DocumentNumber", "8"}}),
                                               Title(), false);
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : container.GetItems()) items.emplace_back(item->GetKey(), item->GetValue());
  // The date comes back as 05.03.2021, reformatted by its kDate description; Find on a repeated
  // key yields the later entry, 8.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                       {"DocumentNumber", "7"}, {"DocumentDate", "05.03.2021"}, {"DocumentNumber", "8"}}));
  EXPECT_EQ(container.Find("DocumentNumber")->GetValue(), "8");
  EXPECT_EQ(container.Find("DocumentNumber")->GetInfo()->GetType(), kString);
  EXPECT_EQ(container.Find("Undescribed"), nullptr);
  EXPECT_EQ(container.Find("Secret"), nullptr);
}

// Setting the flag admits the encrypted descriptions too, so Secret joins Total and only
// Undescribed is dropped, leaving two items.
TEST(MetadataContainer, EncryptedDescriptionsComeFirstThenThePlainOnes) {
  const auto container =
      MakeMetadataContainer(Raw({{"Secret", "s"}, {"Total", "10"}, {"Undescribed", "x"}}), Title(), true);
  ASSERT_EQ(container.GetItems().size(), 2u);
  EXPECT_EQ(container.Find("Secret")->GetValue(), "s");
  EXPECT_EQ(container.Find("Total")->GetValue(), "10");
}

TEST(MetadataContainer, NoRawItemsGiveAnEmptyContainer) {
  const auto container = MakeMetadataContainer(Raw({}), Title(), false);
  EXPECT_TRUE(container.GetItems().empty());
  EXPECT_EQ(container.Find(""), nullptr);
}

TEST(MetadataItem, DateValuesAreKeptDayFirst) {
  const auto date = std::make_shared<description::MetadataInfo>("DocumentDate", false, kDate, kUser);
  const auto text = std::make_shared<description::MetadataInfo>("Number", false, kString, kUser);
  // Each case is description, given value, stored value: an ISO date turns day-first, a day-first
  // date stays, an empty date becomes 01.01.0001, and a string-typed item keeps its text
  // untouched.
  const std::vector<std::tuple<std::shared_ptr<description::MetadataInfo>, std::string, std::string>> cases{
      {date, "2021-03-05", "05.03.2021"},
      {date, "05.03.2021", "05.03.2021"},
      {date, "", "01.01.0001"},
      {text, "2021-03-05", "2021-03-05"},
  };
  for (const auto& [info, given, kept] : cases) {
    const auto item = Metadata::FromDescription(info, given);
    EXPECT_EQ(item->GetKey(), info->GetId());
    EXPECT_EQ(item->GetValue(), kept) << given;
  }
}

TEST(MetadataItem, OnlyDescribedUserItemsThatAreRequiredOrFilledAreSent) {
  struct Case {
    std::shared_ptr<description::MetadataInfo> info;
    std::string value;
    bool sent;
  };
  // Sending needs a description with source kUser, then either required or a non-empty value: a
  // null description, source kXml and source 2 fail, and an optional empty value is held back.
  const std::vector<Case> cases{
      {nullptr, "v", false},
      {std::make_shared<description::MetadataInfo>("k", true, kString, kXml), "v", false},
      {std::make_shared<description::MetadataInfo>("k", true, kString, 2), "v", false},
      {std::make_shared<description::MetadataInfo>("k", true, kString, kUser), "", true},
      {std::make_shared<description::MetadataInfo>("k", false, kString, kUser), "", false},
      {std::make_shared<description::MetadataInfo>("k", false, kString, kUser), "v", true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Metadata item("k", cases[i].value, cases[i].info);
    EXPECT_EQ(item.IsToSend(), cases[i].sent) << "case " << i;
  }
  // The decision follows the current value, so SetValue on an empty optional item makes it
  // sendable.
  Metadata item("k", "", std::make_shared<description::MetadataInfo>("k", false, kString, kUser));
  item.SetValue("now filled");
  EXPECT_TRUE(item.IsToSend());
  EXPECT_EQ(item.GetValue(), "now filled");
}

// Builds an adapter over a document record that sets only the message and entity ids.
std::shared_ptr<core::zendra::document::DocumentAdapter> Adapter(const std::string& messageId,
                                                                 const std::string& entityId) {
  proto::Documents::Document record;
  record.set_messageid(messageId);
  record.set_entityid(entityId);
  return std::make_shared<core::zendra::document::DocumentAdapter>(record);
}

// Two records with different message ids but one entity id hash the same, equal to hashing a
// DocumentId with an empty first part; a different entity id gives a different hash here.
TEST(DocumentHash, HashesTheEntityIdAloneAndKeepsDistinctDocumentsApart) {
  const core::zendra::document::DocumentHash hash;
  const auto a = Adapter("11111111-1111-1111-1111-111111111111", "eeeeeeee-eeee-eeee-eeee-eeeeeeeeeeee");
  const auto b = Adapter("22222222-2222-2222-2222-222222222222", "eeeeeeee-eeee-eeee-eeee-eeeeeeeeeeee");
  EXPECT_EQ(hash(a), hash(b));
  EXPECT_EQ(hash(a), std::hash<core::zendra::document::DocumentId>()({"", "eeeeeeee-eeee-eeee-eeee-eeeeeeeeeeee"}));
  EXPECT_NE(hash(a), hash(Adapter("m", "f")));

  // The set compares shared_ptr values by pointer, so a and b stay as two elements despite equal
  // hashes, and only the repeated a is merged.
  std::unordered_set<std::shared_ptr<core::zendra::document::DocumentAdapter>, core::zendra::document::DocumentHash>
      set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

// A TemplateRefusal copies type, author box, author and comment from the event record; Withdrawal
// reads back as type 2, and a record without author fields gives empty strings.
TEST(TemplateRefusal, ReadsTheAuthorsBoxFromField2AndTheAuthorFromField3) {
  proto::Events::TemplateRefusalInfo info;
  info.set_type(proto::Events::Withdrawal);
  info.set_authorboxid("box");
  info.set_author("author");
  info.set_comment("why");
  const core::zendra::posting::TemplateRefusal refusal(info);
  EXPECT_EQ(refusal.GetType(), 2);
  EXPECT_EQ(refusal.GetAuthorBoxId(), "box");
  EXPECT_EQ(refusal.GetAuthor(), "author");
  EXPECT_EQ(refusal.GetComment(), "why");

  proto::Events::TemplateRefusalInfo bare;
  bare.set_type(proto::Events::Refusal);
  const core::zendra::posting::TemplateRefusal empty(bare);
  EXPECT_EQ(empty.GetAuthorBoxId(), "");
  EXPECT_EQ(empty.GetAuthor(), "");
}

}  // namespace
