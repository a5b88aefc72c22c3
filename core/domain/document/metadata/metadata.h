#pragma once

// The typed key/value metadata of a document's title, and the items of a
// document to send. An item's key and value may be changed by the host while a
// worker reads them, so both are kept under the item's own lock and read as
// copies.

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}
namespace Zendra::Api::Proto::Events {
class MetadataItem;
}
namespace core::zendra::document::description {
class MetadataInfo;
class FlatDocumentTitleData;
}  // namespace core::zendra::document::description

namespace core::zendra::document::metadata {

class Metadata {
 public:
  // A plain item, without description.
  Metadata(std::string key, std::string value);
  Metadata(std::string key, std::string value, std::shared_ptr<description::MetadataInfo> info);
  Metadata(const Metadata&) = delete;
  Metadata& operator=(const Metadata&) = delete;

  // Keyed by the description's id. A date-typed (3) value is read day first
  // or year first and kept as "dd.MM.yyyy"; any other value as given.
  static std::unique_ptr<Metadata> FromDescription(std::shared_ptr<description::MetadataInfo> info,
                                                   const std::string& value);

  std::string GetKey() const;
  // A container indexes its items by the key they had when added: only items
  // that no container holds (those of a document to send) are renamed.
  void SetKey(std::string key);
  std::string GetValue() const;
  void SetValue(std::string value);
  // Empty for a plain item.
  const std::shared_ptr<description::MetadataInfo>& GetInfo() const { return Info; }
  // Only user-source (1) items with a description go out, and of those the
  // required ones and the ones with a value.
  bool IsToSend() const;

 private:
  mutable std::mutex lock;
  std::string Key;
  std::string Value;
  const std::shared_ptr<description::MetadataInfo> Info;
};

// A document's items in message order, and by key (the last item with a key
// wins the lookup; the list keeps both).
class MetadataContainer {
 public:
  void Add(std::shared_ptr<Metadata> item);
  // The item under `key`, or a reference to an empty pointer.
  const std::shared_ptr<Metadata>& Find(std::string_view key) const;
  const std::list<std::shared_ptr<Metadata>>& GetItems() const { return Items; }

 private:
  std::list<std::shared_ptr<Metadata>> Items;
  std::map<std::string, std::shared_ptr<Metadata>, std::less<>> ByKey;
};

// Keeps the raw items that the title describes (its encrypted descriptions
// first when `encrypted`, then its plain ones) and drops the rest. The title
// record must hold a title.
MetadataContainer MakeMetadataContainer(
    const google::protobuf::RepeatedPtrField<Zendra::Api::Proto::Events::MetadataItem>& items,
    const description::FlatDocumentTitleData& title, bool encrypted);

}  // namespace core::zendra::document::metadata
