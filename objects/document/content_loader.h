#pragma once

// The typed content of a received document as a read-only content object:
// the title is picked by the document's format version, read from its XML
// here or parsed by the service, and wrapped in the content class of its
// kind. It lives beside the content objects because the core below cannot
// make host objects.

#include <exception>
#include <functional>
#include <memory>

#include "core/posting/document/document_operations.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
}

namespace objects::document {

class ContentLoader {
 public:
  using DocumentPtr = std::shared_ptr<core::zendra::document::Document>;
  using Completion = std::function<void(ATL::CComPtr<IDispatch>, std::exception_ptr)>;

  // Title kinds: the document's own (seller's) title and the buyer's title.
  static constexpr int kOwnTitle = 0;
  static constexpr int kBuyerTitle = 1;

  explicit ContentLoader(std::shared_ptr<core::zendra::api::BoxContext> context);

  // A new read-only content object over a newly read title; null for a
  // version in no list (nothing is requested then), for empty content and
  // for the buyer title of invoices and invoice corrections. Every failure
  // is thrown, including XML that does not parse.
  ATL::CComPtr<IDispatch> GetContent(const DocumentPtr& document, int titleKind);

  // GetContent on a detached worker that owns a copy of this loader and the
  // document; `completion` is called exactly once there, with the object
  // (or null) or with the failure. Returns once the worker has started.
  void GetContentAsync(DocumentPtr document, int titleKind, Completion completion) const;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  core::zendra::document::DocumentOperations operations;
};

}  // namespace objects::document
