#pragma once

// The document to send of a type the host names by its triple, for the second
// package send task: posted as the given bytes, or as the service's XML of
// the XSD representation the host fills through Content. It shows the type's
// description (TypeInfo) and saves what the host filled (SaveUserData).

#include <memory>

#include "addin/details/com_bridging_class_base.h"
#include "objects/outgoing/document_to_send.h"

namespace core::zendra::posting::attachment {
class UniversalSellerTitleAttachment;
}

class CCustomDocumentToSend : public ComBridgingClassBase<CCustomDocumentToSend, ICustomDocumentToSend,
                                                          CDocumentToSendBridge, IDocumentToSend> {
 public:
  // The content object over the attachment's representation is made first:
  // while it cannot be, this fails and nothing is made.
  static ATL::CComPtr<ICustomDocumentToSend> Wrap(
      std::shared_ptr<core::zendra::posting::attachment::UniversalSellerTitleAttachment> attachment);

  // The same object on every read.
  STDMETHOD(get_TypeInfo)(IFlatDocumentTypeInfo** value) override;
  STDMETHOD(SaveUserData)(BSTR path) override;

 private:
  ATL::CComPtr<IFlatDocumentTypeInfo> typeInfo;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};
