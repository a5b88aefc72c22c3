#pragma once

// The XSD schemas of titles with dynamic content, downloaded on demand and
// kept for the life of a box's reference data.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}
namespace core::zendra::document::description {
class FlatDocumentTitleData;
}

namespace core::zendra::api::info {

struct TitleSchema {
  std::vector<std::byte> Xsd;
  // The empty tree built from Xsd; users take Clones of it.
  std::shared_ptr<content::representation::xsd::XmlRepresentation> Representation;
};

// Titles are keyed by type, function, version and title index, so titles with
// equal keys share one download. Entries are never removed or replaced: a view
// of an entry's bytes stays valid while the cache lives. Any thread may call
// in; two first loads of one title may both download, and the first to finish
// is kept.
class TitleSchemaCache {
 public:
  using Downloader = std::function<std::vector<std::byte>(std::string_view)>;

  explicit TitleSchemaCache(Downloader download);

  TitleSchemaCache(const TitleSchemaCache&) = delete;
  TitleSchemaCache& operator=(const TitleSchemaCache&) = delete;

  // The entry of the title, downloaded from its user-data schema address
  // first when there is none.
  const TitleSchema& GetOrLoad(const document::description::FlatDocumentTitleData& title);
  // An empty pointer, without a request, when the title has no user-data
  // schema address; otherwise a private copy of the representation.
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetTitleRepresentation(
      const document::description::FlatDocumentTitleData& title);
  // An empty view, without a request, when the title has no user-data schema
  // address; otherwise a view of the stored bytes.
  std::span<const std::byte> GetTitleXsd(const document::description::FlatDocumentTitleData& title);

 private:
  const Downloader Download;
  std::mutex lock;
  std::map<std::string, TitleSchema> Schemas;
};

// The user-data schema address of the title; empty for a record without a
// title.
std::string_view UserDataXsdUrlOf(const document::description::FlatDocumentTitleData& title);

}  // namespace core::zendra::api::info
