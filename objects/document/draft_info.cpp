/*
 * Builds the draft information once, from a document list and a link path, and afterwards only
 * hands out what it stored. Neither getter reaches the service or the documents again.
 */
#include "objects/document/draft_info.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/document/document.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;

ATL::CComPtr<IDraftInfo> CDraftInfo::Wrap(const std::list<std::shared_ptr<core::zendra::document::Document>>& documents,
                                          std::string pathUrl) {
  auto [itf, object] = CreateInstance();
  object->pathUrl = std::move(pathUrl);
  auto [ids, collection] = CValueCollection::CreateInstance();
  for (const auto& document : documents) {
    const auto& created = document->GetCreatedDocumentId();
    // A document is skipped only when both parts of its created id are empty. For example, three
    // documents where only the second has an id give a one-item collection.
    if (created.messageId.empty() && created.entityId.empty()) continue;
    collection->Add(ToVariant(created.ToString()));
  }
  object->createdDocumentIds = ids;
  return itf;
}

// Made with the object: nothing here can fail.
STDMETHODIMP CDraftInfo::get_CreatedDocumentIds(IValueCollection** value) {
  return ReturnObject(createdDocumentIds.p, value);
}

STDMETHODIMP CDraftInfo::get_PathURL(BSTR* value) {
  return RunMember<CDraftInfo>(u"CDraftInfo.PathURL", [&] { return ReturnText(pathUrl, value); });
}
