/*
 * Compiles the bridge code once for each of the fifteen document interfaces and gives each
 * document class its Wrap. Every Wrap goes through WrapDocument, so the steps of making an object
 * (create it, initialise it with the core document and box context, hand it out as the class's own
 * interface) live in one place. The classes' own typed properties are not defined here.
 */
#include "objects/document/document_classes.h"

#include <utility>


namespace {

// The object of class CX over the document, as its own interface.
template <class CX>
ATL::CComPtr<typename CX::Interface> WrapDocument(const std::shared_ptr<core::zendra::document::Document>& document,
                                                  const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  // CreateInstance gives back both the interface pointer to return and the object itself. The
  // object pointer is what reaches the C++ Init, which the bridge re-exports publicly.
  auto [itf, object] = CX::CreateInstance();
  // Init runs before the pointer leaves this function, so no caller ever holds a document object
  // without its document and box context.
  object->Init(document, boxContext);
  // The interface pointer is moved into the result, so the reference taken at creation becomes the
  // caller's.
  return std::move(itf);
}

}  // namespace

// These explicit instantiations define every forwarder of each bridge here, once. A new document
// class needs its line in this list alongside its extern line in document_classes.h, and the two
// lists have to stay in step.
template class CDocumentBaseBridge<IAct>;
template class CDocumentBaseBridge<IContractDocument>;
template class CDocumentBaseBridge<IDocument>;
template class CDocumentBaseBridge<IInvoice>;
template class CDocumentBaseBridge<IInvoiceCorrection>;
template class CDocumentBaseBridge<IInvoiceCorrectionRevision>;
template class CDocumentBaseBridge<IInvoiceRevision>;
template class CDocumentBaseBridge<INonformalizedDocument>;
template class CDocumentBaseBridge<INonformalizedProformaInvoice>;
template class CDocumentBaseBridge<INonformilizedXml>;
template class CDocumentBaseBridge<ITorg12>;
template class CDocumentBaseBridge<IUcd>;
template class CDocumentBaseBridge<IUcdRevision>;
template class CDocumentBaseBridge<IUtd>;
template class CDocumentBaseBridge<IUtdRevision>;

// Each Wrap below is the same one-line call naming its own class. A new document class copies this
// pattern and needs no change to WrapDocument.
ATL::CComPtr<IAct> CAct::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CAct>(document, boxContext);
}

ATL::CComPtr<IContractDocument> CContractDocument::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CContractDocument>(document, boxContext);
}

// The entity object calls this Wrap directly as well, so any change to it reaches both ways of
// making a CDocument.
ATL::CComPtr<IDocument> CDocument::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                                        const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CDocument>(document, boxContext);
}

ATL::CComPtr<IInvoice> CInvoice::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                                      const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CInvoice>(document, boxContext);
}

ATL::CComPtr<IInvoiceCorrection> CInvoiceCorrection::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CInvoiceCorrection>(document, boxContext);
}

ATL::CComPtr<IInvoiceCorrectionRevision> CInvoiceCorrectionRevision::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CInvoiceCorrectionRevision>(document, boxContext);
}

ATL::CComPtr<IInvoiceRevision> CInvoiceRevision::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CInvoiceRevision>(document, boxContext);
}

ATL::CComPtr<INonformalizedDocument> CNonformalizedDocument::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CNonformalizedDocument>(document, boxContext);
}

ATL::CComPtr<INonformalizedProformaInvoice> CNonformalizedProformaInvoice::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CNonformalizedProformaInvoice>(document, boxContext);
}

ATL::CComPtr<INonformilizedXml> CNonformilizedXml::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CNonformilizedXml>(document, boxContext);
}

ATL::CComPtr<ITorg12> CTorg12::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                                    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CTorg12>(document, boxContext);
}

ATL::CComPtr<IUcd> CUcd::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CUcd>(document, boxContext);
}

ATL::CComPtr<IUcdRevision> CUcdRevision::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CUcdRevision>(document, boxContext);
}

ATL::CComPtr<IUtd> CUtd::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CUtd>(document, boxContext);
}

// The last of the fifteen. The Wrap functions, the instantiations above and the extern list in the
// header all name the same set of classes.
ATL::CComPtr<IUtdRevision> CUtdRevision::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CUtdRevision>(document, boxContext);
}
