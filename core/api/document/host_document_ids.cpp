/*
 * Stores and loads host-side document ids through the box context's key-value storage.
 * SetOneSDocumentIds validates every id, then builds forward entries (document key to host id) and
 * reverse entries (host id to document key). It reads the current forward entries to find host ids
 * being replaced, reads their reverse entries and clears those that still name their document. It
 * then writes everything in one put before updating each Document's copy. GetOneSDocumentIds reads
 * the forward entries of a list in one call and copies them into the documents.
 */
#include "core/api/document/host_document_ids.h"

#include <cctype>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::api {

namespace {

// 8-4-4-4-12 hexadecimal digits, of either case.
bool IsGuidText(std::string_view text) {
  // 36 characters: 32 hex digits plus 4 dashes, at indexes 8, 13, 18 and 23.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool HasDocumentIdForm(std::string_view text) {
  // Two GUID texts back to back with no separator, the shape of a document key.
  return text.size() == 72 && IsGuidText(text.substr(0, 36)) && IsGuidText(text.substr(36));
}

}  // namespace

void SetOneSDocumentIds(BoxContext& context, const std::map<std::shared_ptr<document::Document>, std::string>& ids) {
  if (ids.empty()) return;
  // Every id is checked before any storage call, so one refused id sends nothing at all.
  for (const auto& [document, hostId] : ids)
    if (HasDocumentIdForm(hostId)) throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER, hostId);

  std::map<std::string, std::string> entries;
  std::map<std::string, std::string> previous;  // document key -> host id stored now
  for (const auto& [document, hostId] : ids) {
    auto key = document->GetDocumentId().ToString();
    // Reverse entry; an empty host id gets none, and its forward entry below resets the document.
    // With duplicate host ids, the later document in map order wins.
    if (!hostId.empty()) entries[hostId] = key;
    // Placeholder value that the storage read below fills with the host id stored now.
    previous.emplace(key, std::string());
    entries[std::move(key)] = hostId;
  }

  // The reverse entries of the host ids being replaced, when no pairing of
  // this call takes them over and they still name their document.
  context.KeyValueStorageGet(previous);
  std::map<std::string, std::string> stale;  // old host id -> what it names now
  std::map<std::string, std::string> owners;  // old host id -> its document key
  for (const auto& [key, oldHostId] : previous) {
    // Skipped when there was no old id, when this call writes that key itself, or when the old id
    // has key form and would wipe a document's forward entry.
    if (oldHostId.empty() || entries.count(oldHostId) != 0 || HasDocumentIdForm(oldHostId)) continue;
    stale.emplace(oldHostId, std::string());
    owners.emplace(oldHostId, key);
  }
  if (!stale.empty()) {
    context.KeyValueStorageGet(stale);
    for (const auto& [oldHostId, named] : stale)
      if (named == owners[oldHostId]) entries[oldHostId] = std::string();
  }

  context.KeyValueStoragePut(std::move(entries));
  // Copies are set only after the put returns, so a throwing put leaves them unchanged.
  for (const auto& [document, hostId] : ids) document->SetOneSDocumentId(hostId);
}

void GetOneSDocumentIds(BoxContext& context, const std::list<std::shared_ptr<document::Document>>& documents) {
  if (documents.empty()) return;
  std::map<std::string, std::string> values;
  std::unordered_map<std::string, std::shared_ptr<document::Document>> byKey;
  for (const auto& document : documents) {
    auto key = document->GetDocumentId().ToString();
    values.emplace(key, std::string());
    // With duplicate document ids, the last document of the list replaces earlier ones here.
    byKey[std::move(key)] = document;
  }
  context.KeyValueStorageGet(values);
  for (const auto& [key, hostId] : values) {
    auto found = byKey.find(key);
    if (found != byKey.end()) found->second->SetOneSDocumentId(hostId);
  }
}

}  // namespace core::zendra::api
