#pragma once

// The document to send posted under a type triple the host may change: the
// one of type name "Document", and the title kinds made for a format
// version. Its TypeNamedId, Function and Version are the triple its
// attachment stores and resolves through the box's catalogue when the
// message is converted; they also answer for the base's getters of those
// names, without a usage event.

#include <memory>

#include "addin/details/com_bridging_class_base.h"
#include "objects/outgoing/document_to_send.h"

namespace core::zendra::posting::attachment {
class OldSellerTitleAttachment;
}

class CLegacyDocumentToSend : public ComBridgingClassBase<CLegacyDocumentToSend, ILegacyDocumentToSend,
                                                          CDocumentToSendBridge, IDocumentToSend> {
 public:
  // Takes over `content` (VT_EMPTY, or the kind's content object).
  static ATL::CComPtr<ILegacyDocumentToSend> Wrap(
      VARIANT content, const std::shared_ptr<core::zendra::posting::attachment::OldSellerTitleAttachment>& attachment);

  STDMETHOD(get_TypeNamedId)(BSTR* value) override;
  STDMETHOD(put_TypeNamedId)(BSTR value) override;
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(put_Function)(BSTR value) override;
  STDMETHOD(get_Version)(BSTR* value) override;
  STDMETHOD(put_Version)(BSTR value) override;
};
