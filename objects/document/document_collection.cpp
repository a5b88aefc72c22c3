/*
 * Turns core documents into host-visible objects. MakeDocumentVariant asks
 * CDocumentBase::CreateDocumentObject for one document's object and boxes it as an IDispatch
 * variant. MakeDocumentCollection fills a new value collection with one such variant per list
 * entry, in list order.
 */
#include "objects/document/document_collection.h"

#include "addin/details/conversions.h"
#include "addin/support/value_collection.h"
#include "objects/document/document_base.h"

ATL::CComVariant MakeDocumentVariant(const std::shared_ptr<core::zendra::document::Document>& document,
                                     const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, boxContext);
  return ToVariant(ATL::CComPtr<IDispatch>(object.p));
}

ATL::CComPtr<IValueCollection> MakeDocumentCollection(
    const std::list<std::shared_ptr<core::zendra::document::Document>>& documents,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  // The collection is sized to the list once, and then one variant is added per document.
  collection->Reserve(documents.size());
  for (const auto& document : documents) collection->Add(MakeDocumentVariant(document, boxContext));
  return itf;
}
