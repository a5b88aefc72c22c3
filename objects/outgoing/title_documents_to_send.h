#pragma once

// The documents to send of the formalized titles, one class per kind. They
// have no members of their own: the host gets the kind's interface, and its
// Content is the content object over the attachment's title model (VT_EMPTY
// when the attachment posts given XML unread).

#include <memory>

#include "addin/details/com_bridging_class_base.h"
#include "objects/outgoing/document_to_send.h"

namespace core::zendra::posting::attachment {
class SellerTitleAttachment;
class InvoiceSellerAttachment;
class InvoiceRevisionSellerAttachment;
class InvoiceCorrectionSellerAttachment;
class InvoiceCorrectionRevisionSellerAttachment;
class TovTorgSellerAttachment;
class RezruSellerAttachment;
class XmlAcceptanceCertificateSellerAttachment;
class XmlTorg12SellerAttachment;
}  // namespace core::zendra::posting::attachment

#define ZENDRA_TITLE_DOCUMENT_TO_SEND(CX, IX, Kind)                                                         \
  class CX : public ComBridgingClassBase<CX, IX, CDocumentToSendBridge, IDocumentToSend> {                  \
   public:                                                                                                  \
    using Attachment = core::zendra::posting::attachment::Kind;                                             \
    static ATL::CComPtr<IX> Wrap(const std::shared_ptr<Attachment>& attachment);                            \
  };

ZENDRA_TITLE_DOCUMENT_TO_SEND(CInvoiceToSend, IInvoiceToSend, InvoiceSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CInvoiceRevisionToSend, IInvoiceRevisionToSend, InvoiceRevisionSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CInvoiceCorrectionToSend, IInvoiceCorrectionToSend, InvoiceCorrectionSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CInvoiceCorrectionRevisionToSend, IInvoiceCorrectionRevisionToSend,
                              InvoiceCorrectionRevisionSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CTovTorgToSend, ITovTorgToSend, TovTorgSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CXmlAct552ToSend, IXmlAct552ToSend, RezruSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CXmlActToSend, IXmlActToSend, XmlAcceptanceCertificateSellerAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CXmlTorg12ToSend, IXmlTorg12ToSend, XmlTorg12SellerAttachment)
// Each serves several kinds; the model is reached through the attachment's
// content part, and an attachment without one has VT_EMPTY content.
ZENDRA_TITLE_DOCUMENT_TO_SEND(CUcdToSend, IUcdToSend, SellerTitleAttachment)
ZENDRA_TITLE_DOCUMENT_TO_SEND(CUtdToSend, IUtdToSend, SellerTitleAttachment)

#undef ZENDRA_TITLE_DOCUMENT_TO_SEND
