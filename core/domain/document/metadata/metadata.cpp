/*
 * Keeps each metadata item's key and value under its own mutex and builds a document's items from
 * message items, giving each the title's description of its key and indexing the kept ones by key
 * while preserving message order.
 */
#include "core/domain/document/metadata/metadata.h"

#include <utility>

#include "core/domain/document_type/document_type.h"
#include "foundation/core/utils/datetime.h"
#include "zendra/api/proto/events/shared.pb.h"

namespace core::zendra::document::metadata {

namespace {

// Description type and source numbers tested by FromDescription and IsToSend.
constexpr int kDateType = 3;
constexpr int kUserSource = 1;

}  // namespace

Metadata::Metadata(std::string key, std::string value) : Key(std::move(key)), Value(std::move(value)) {}

Metadata::Metadata(std::string key, std::string value, std::shared_ptr<description::MetadataInfo> info)
    : Key(std::move(key)), Value(std::move(value)), Info(std::move(info)) {}

std::unique_ptr<Metadata> Metadata::FromDescription(std::shared_ptr<description::MetadataInfo> info,
                                                    const std::string& value) {
  std::string key = info->GetId();
  // Only date-typed values are rewritten through DateTime; other types keep the raw text.
  std::string stored =
      info->GetType() == kDateType ? core::utils::DateTime(value, core::utils::DateTime::kUnspecified).ToString() : value;
  return std::make_unique<Metadata>(std::move(key), std::move(stored), std::move(info));
}

std::string Metadata::GetKey() const {
  std::lock_guard guard(lock);
  return Key;
}

void Metadata::SetKey(std::string key) {
  std::lock_guard guard(lock);
  Key = std::move(key);
}

std::string Metadata::GetValue() const {
  std::lock_guard guard(lock);
  return Value;
}

void Metadata::SetValue(std::string value) {
  std::lock_guard guard(lock);
  Value = std::move(value);
}

bool Metadata::IsToSend() const {
  // A plain item has no description and so never goes out.
  if (!Info || Info->GetSource() != kUserSource) return false;
  return Info->IsRequired() || !GetValue().empty();
}

void MetadataContainer::Add(std::shared_ptr<Metadata> item) {
  // The key is read before the move below; insert_or_assign lets a later item of the same key take
  // over the index while Items keeps both.
  ByKey.insert_or_assign(item->GetKey(), item);
  Items.push_back(std::move(item));
}

const std::shared_ptr<Metadata>& MetadataContainer::Find(std::string_view key) const {
  // Static, so the reference returned for a missing key outlives the call.
  static const std::shared_ptr<Metadata> empty;
  auto found = ByKey.find(key);
  return found == ByKey.end() ? empty : found->second;
}

MetadataContainer MakeMetadataContainer(
    const google::protobuf::RepeatedPtrField<Zendra::Api::Proto::Events::MetadataItem>& items,
    const description::FlatDocumentTitleData& title, bool encrypted) {
  const auto& plain = title.GetMetadataItems();
  // When not encrypted both names refer to the plain descriptions, so the fallback below is
  // skipped.
  const auto& chosen = encrypted ? title.GetEncryptedMetadataItems() : plain;
  MetadataContainer container;
  for (const auto& item : items) {
    std::shared_ptr<description::MetadataInfo> info = chosen ? chosen->Find(item.key()) : nullptr;
    if (!info && encrypted && plain) info = plain->Find(item.key());
    // Items with no description in either set are dropped.
    if (!info) continue;
    container.Add(Metadata::FromDescription(std::move(info), item.value()));
  }
  return container;
}

}  // namespace core::zendra::document::metadata
