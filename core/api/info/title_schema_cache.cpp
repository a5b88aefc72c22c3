#include "core/api/info/title_schema_cache.h"

#include <utility>

#include "core/content/representation/schema_reader.h"
#include "core/domain/document_type/document_type.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::api::info {

using document::description::FlatDocumentTitleData;
using XmlRepresentation = content::representation::xsd::XmlRepresentation;

std::string_view UserDataXsdUrlOf(const FlatDocumentTitleData& title) {
  return title.GetTitle() ? title.GetUserDataXsdUrl() : std::string_view();
}

TitleSchemaCache::TitleSchemaCache(Downloader download) : Download(std::move(download)) {}

const TitleSchema& TitleSchemaCache::GetOrLoad(const FlatDocumentTitleData& title) {
  // A record without a title has no key of its own; it shares the entry of
  // an empty download.
  std::string key = title.GetTitle() ? title.GetCacheKey() : std::string();
  {
    std::lock_guard guard(lock);
    const auto found = Schemas.find(key);
    if (found != Schemas.end()) return found->second;
  }
  // Downloaded and built outside the lock, so that other titles are not
  // held up. A schema that does not build stores nothing, so the next call
  // downloads again.
  TitleSchema schema{Download(UserDataXsdUrlOf(title)), nullptr};
  // An empty download is no schema (GetTitleXsd reports it) and has no tree.
  if (!schema.Xsd.empty()) schema.Representation = content::representation::xsd::BuildRepresentationFromXsd(schema.Xsd);
  std::lock_guard guard(lock);
  return Schemas.try_emplace(std::move(key), std::move(schema)).first->second;
}

std::shared_ptr<XmlRepresentation> TitleSchemaCache::GetTitleRepresentation(const FlatDocumentTitleData& title) {
  if (UserDataXsdUrlOf(title).empty()) return nullptr;
  const auto& representation = GetOrLoad(title).Representation;
  return representation ? representation->Clone() : nullptr;
}

std::span<const std::byte> TitleSchemaCache::GetTitleXsd(const FlatDocumentTitleData& title) {
  if (UserDataXsdUrlOf(title).empty()) return {};
  return GetOrLoad(title).Xsd;
}

}  // namespace core::zendra::api::info
