#pragma once

#include <list>
#include <memory>

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
}

// The document object of each core document, in the list's order; a
// document for which the factory gives no object is left out.
ATL::CComVariant MakeDocumentVariant(const std::shared_ptr<core::zendra::document::Document>& document,
                                     const std::shared_ptr<core::zendra::api::BoxContext>& boxContext);
ATL::CComPtr<IValueCollection> MakeDocumentCollection(
    const std::list<std::shared_ptr<core::zendra::document::Document>>& documents,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext);
