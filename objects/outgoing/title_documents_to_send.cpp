/*
 * Defines Wrap for each formalized title kind. It first builds the content object over the
 * attachment's title model, then creates the instance and passes both to Init. The model is found
 * by casting the attachment to its content part; when that cast fails, a null model goes to
 * WrapContent.
 */
#include "objects/outgoing/title_documents_to_send.h"

#include "core/posting/attachment/model_seller_title_attachments.h"
#include "objects/outgoing/content_objects.h"

namespace {

namespace old = core::zendra::content::old;
using core::zendra::posting::attachment::WithContentRepresentation;

// The content object of class `className` over the attachment's model of
// type Model, made before the document object so that a failure leaves
// nothing behind.
template <class Model, class Attachment>
ATL::CComVariant ContentOf(const Attachment& attachment, std::string_view className) {
  std::shared_ptr<Model> model;
  // A dynamic cast, because one class serves attachments with and without a content part, as
  // CUcdToSend and CUtdToSend do; a failing cast leaves model null.
  if (const auto* part = dynamic_cast<const WithContentRepresentation<Model>*>(attachment.get()))
    model = part->GetRepresentation();
  return objects::outgoing::WrapContent(className, std::move(model));
}

}  // namespace

// ContentOf runs before CreateInstance, so a throw while making the content leaves no instance
// behind.
#define ZENDRA_TITLE_KIND(CX, Model, ContentClass)                                 \
  ATL::CComPtr<CX::Interface> CX::Wrap(const std::shared_ptr<Attachment>& attachment) { \
    const ATL::CComVariant content = ContentOf<Model>(attachment, ContentClass);   \
    auto [itf, object] = CreateInstance();                                         \
    object->Init(content, attachment);                                             \
    return itf;                                                                    \
  }

// Revisions share the model and content class of their base kind: an invoice revision shows a
// CInvoiceContent, and a correction revision shows a CInvoiceCorrectionContent.
ZENDRA_TITLE_KIND(CInvoiceToSend, old::Invoice, "CInvoiceContent")
ZENDRA_TITLE_KIND(CInvoiceRevisionToSend, old::Invoice, "CInvoiceContent")
ZENDRA_TITLE_KIND(CInvoiceCorrectionToSend, old::InvoiceCorrection, "CInvoiceCorrectionContent")
ZENDRA_TITLE_KIND(CInvoiceCorrectionRevisionToSend, old::InvoiceCorrection, "CInvoiceCorrectionContent")
ZENDRA_TITLE_KIND(CTovTorgToSend, old::TovTorgSellerTitle, "CTovTorgSellerContent")
ZENDRA_TITLE_KIND(CXmlAct552ToSend, old::Act552SellerTitle, "CAct552SellerContent")
ZENDRA_TITLE_KIND(CXmlActToSend, old::ActSellerTitle, "CActSellerContent")
ZENDRA_TITLE_KIND(CXmlTorg12ToSend, old::Torg12SellerTitle, "CTorg12SellerContent")
ZENDRA_TITLE_KIND(CUcdToSend, old::UcdSellerTitle, "CUcdSellerContent")
ZENDRA_TITLE_KIND(CUtdToSend, old::UtdSellerTitle, "CUtdSellerContent")
#undef ZENDRA_TITLE_KIND
