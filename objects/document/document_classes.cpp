#include "objects/document/document_classes.h"

#include <utility>

#include "addin/details/errors/not_implemented.h"

namespace {

// The object of class CX over the document, as its own interface.
template <class CX>
ATL::CComPtr<typename CX::Interface> WrapDocument(const std::shared_ptr<core::zendra::document::Document>& document,
                                                  const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  auto [itf, object] = CX::CreateInstance();
  object->Init(document, boxContext);
  return std::move(itf);
}

}  // namespace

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

ATL::CComPtr<IAct> CAct::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CAct>(document, boxContext);
}

ATL::CComPtr<IContractDocument> CContractDocument::Wrap(
    const std::shared_ptr<core::zendra::document::Document>& document,
    const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CContractDocument>(document, boxContext);
}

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

ATL::CComPtr<IUtdRevision> CUtdRevision::Wrap(const std::shared_ptr<core::zendra::document::Document>& document,
                                              const std::shared_ptr<core::zendra::api::BoxContext>& boxContext) {
  return WrapDocument<CUtdRevision>(document, boxContext);
}

// The kinds' own properties are read with the document kinds.

STDMETHODIMP CAct::get_Total(DOUBLE*) { return addin::NotImplemented(IID_IAct, u"Act.Total"); }
STDMETHODIMP CAct::get_Vat(DOUBLE*) { return addin::NotImplemented(IID_IAct, u"Act.Vat"); }
STDMETHODIMP CAct::get_Grounds(BSTR*) { return addin::NotImplemented(IID_IAct, u"Act.Grounds"); }
STDMETHODIMP CContractDocument::get_Price(BSTR*) {
  return addin::NotImplemented(IID_IContractDocument, u"ContractDocument.Price");
}
STDMETHODIMP CContractDocument::get_ContractType(BSTR*) {
  return addin::NotImplemented(IID_IContractDocument, u"ContractDocument.ContractType");
}
STDMETHODIMP CInvoice::get_Total(DOUBLE*) { return addin::NotImplemented(IID_IInvoice, u"Invoice.Total"); }
STDMETHODIMP CInvoice::get_Vat(DOUBLE*) { return addin::NotImplemented(IID_IInvoice, u"Invoice.Vat"); }
STDMETHODIMP CInvoice::get_Currency(INT*) { return addin::NotImplemented(IID_IInvoice, u"Invoice.Currency"); }
STDMETHODIMP CInvoice::get_AmendmentRequested(BOOL*) {
  return addin::NotImplemented(IID_IInvoice, u"Invoice.AmendmentRequested");
}
STDMETHODIMP CInvoice::get_Revised(BOOL*) { return addin::NotImplemented(IID_IInvoice, u"Invoice.Revised"); }
STDMETHODIMP CInvoice::get_Corrected(BOOL*) { return addin::NotImplemented(IID_IInvoice, u"Invoice.Corrected"); }
STDMETHODIMP CInvoice::get_ConfirmationDate(DATE*) {
  return addin::NotImplemented(IID_IInvoice, u"Invoice.ConfirmationDate");
}
STDMETHODIMP CInvoiceCorrection::get_TotalInc(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.TotalInc");
}
STDMETHODIMP CInvoiceCorrection::get_TotalDec(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.TotalDec");
}
STDMETHODIMP CInvoiceCorrection::get_VatInc(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.VatInc");
}
STDMETHODIMP CInvoiceCorrection::get_VatDec(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.VatDec");
}
STDMETHODIMP CInvoiceCorrection::get_Currency(INT*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.Currency");
}
STDMETHODIMP CInvoiceCorrection::get_AmendmentRequested(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.AmendmentRequested");
}
STDMETHODIMP CInvoiceCorrection::get_Revised(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.Revised");
}
STDMETHODIMP CInvoiceCorrection::get_Corrected(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.Corrected");
}
STDMETHODIMP CInvoiceCorrection::get_ConfirmationDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.ConfirmationDate");
}
STDMETHODIMP CInvoiceCorrection::get_OriginalDocumentDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.OriginalDocumentDate");
}
STDMETHODIMP CInvoiceCorrection::get_OriginalDocumentNumber(BSTR*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.OriginalDocumentNumber");
}
STDMETHODIMP CInvoiceCorrection::get_OriginalInvoiceRevisionDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.OriginalInvoiceRevisionDate");
}
STDMETHODIMP CInvoiceCorrection::get_OriginalInvoiceRevisionNumber(BSTR*) {
  return addin::NotImplemented(IID_IInvoiceCorrection, u"InvoiceCorrection.OriginalInvoiceRevisionNumber");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_TotalInc(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.TotalInc");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_TotalDec(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.TotalDec");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_VatInc(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.VatInc");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_VatDec(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.VatDec");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_Currency(INT*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.Currency");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_AmendmentRequested(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.AmendmentRequested");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_Revised(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.Revised");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_Corrected(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.Corrected");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_ConfirmationDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.ConfirmationDate");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_OriginalDocumentDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.OriginalDocumentDate");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_OriginalDocumentNumber(BSTR*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision, u"InvoiceCorrectionRevision.OriginalDocumentNumber");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_OriginalInvoiceRevisionDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision,
                               u"InvoiceCorrectionRevision.OriginalInvoiceRevisionDate");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_OriginalInvoiceRevisionNumber(BSTR*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision,
                               u"InvoiceCorrectionRevision.OriginalInvoiceRevisionNumber");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_OriginalInvoiceCorrectionDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision,
                               u"InvoiceCorrectionRevision.OriginalInvoiceCorrectionDate");
}
STDMETHODIMP CInvoiceCorrectionRevision::get_OriginalInvoiceCorrectionNumber(BSTR*) {
  return addin::NotImplemented(IID_IInvoiceCorrectionRevision,
                               u"InvoiceCorrectionRevision.OriginalInvoiceCorrectionNumber");
}
STDMETHODIMP CInvoiceRevision::get_Total(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.Total");
}
STDMETHODIMP CInvoiceRevision::get_Vat(DOUBLE*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.Vat");
}
STDMETHODIMP CInvoiceRevision::get_Currency(INT*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.Currency");
}
STDMETHODIMP CInvoiceRevision::get_AmendmentRequested(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.AmendmentRequested");
}
STDMETHODIMP CInvoiceRevision::get_Revised(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.Revised");
}
STDMETHODIMP CInvoiceRevision::get_Corrected(BOOL*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.Corrected");
}
STDMETHODIMP CInvoiceRevision::get_ConfirmationDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.ConfirmationDate");
}
STDMETHODIMP CInvoiceRevision::get_OriginalDocumentDate(DATE*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.OriginalDocumentDate");
}
STDMETHODIMP CInvoiceRevision::get_OriginalDocumentNumber(BSTR*) {
  return addin::NotImplemented(IID_IInvoiceRevision, u"InvoiceRevision.OriginalDocumentNumber");
}
STDMETHODIMP CNonformalizedProformaInvoice::get_Total(DOUBLE*) {
  return addin::NotImplemented(IID_INonformalizedProformaInvoice, u"NonformalizedProformaInvoice.Total");
}
STDMETHODIMP CNonformalizedProformaInvoice::get_Vat(DOUBLE*) {
  return addin::NotImplemented(IID_INonformalizedProformaInvoice, u"NonformalizedProformaInvoice.Vat");
}
STDMETHODIMP CNonformalizedProformaInvoice::get_Grounds(BSTR*) {
  return addin::NotImplemented(IID_INonformalizedProformaInvoice, u"NonformalizedProformaInvoice.Grounds");
}
STDMETHODIMP CNonformilizedXml::get_Total(DOUBLE*) {
  return addin::NotImplemented(IID_INonformilizedXml, u"NonformilizedXml.Total");
}
STDMETHODIMP CNonformilizedXml::get_Vat(DOUBLE*) {
  return addin::NotImplemented(IID_INonformilizedXml, u"NonformilizedXml.Vat");
}
STDMETHODIMP CNonformilizedXml::get_Grounds(BSTR*) {
  return addin::NotImplemented(IID_INonformilizedXml, u"NonformilizedXml.Grounds");
}
STDMETHODIMP CTorg12::get_Total(DOUBLE*) { return addin::NotImplemented(IID_ITorg12, u"Torg12.Total"); }
STDMETHODIMP CTorg12::get_Vat(DOUBLE*) { return addin::NotImplemented(IID_ITorg12, u"Torg12.Vat"); }
STDMETHODIMP CTorg12::get_Grounds(BSTR*) { return addin::NotImplemented(IID_ITorg12, u"Torg12.Grounds"); }
STDMETHODIMP CUcd::get_Function(BSTR*) { return addin::NotImplemented(IID_IUcd, u"Ucd.Function"); }
STDMETHODIMP CUcd::get_Grounds(BSTR*) { return addin::NotImplemented(IID_IUcd, u"Ucd.Grounds"); }
STDMETHODIMP CUcd::get_Currency(INT*) { return addin::NotImplemented(IID_IUcd, u"Ucd.Currency"); }
STDMETHODIMP CUcd::get_TotalInc(DOUBLE*) { return addin::NotImplemented(IID_IUcd, u"Ucd.TotalInc"); }
STDMETHODIMP CUcd::get_TotalDec(DOUBLE*) { return addin::NotImplemented(IID_IUcd, u"Ucd.TotalDec"); }
STDMETHODIMP CUcd::get_VatInc(DOUBLE*) { return addin::NotImplemented(IID_IUcd, u"Ucd.VatInc"); }
STDMETHODIMP CUcd::get_VatDec(DOUBLE*) { return addin::NotImplemented(IID_IUcd, u"Ucd.VatDec"); }
STDMETHODIMP CUcd::get_ConfirmationDate(DATE*) { return addin::NotImplemented(IID_IUcd, u"Ucd.ConfirmationDate"); }
STDMETHODIMP CUcd::get_AmendmentRequested(BOOL*) { return addin::NotImplemented(IID_IUcd, u"Ucd.AmendmentRequested"); }
STDMETHODIMP CUcd::get_OriginalInvoiceNumber(BSTR*) {
  return addin::NotImplemented(IID_IUcd, u"Ucd.OriginalInvoiceNumber");
}
STDMETHODIMP CUcd::get_OriginalInvoiceDate(DATE*) {
  return addin::NotImplemented(IID_IUcd, u"Ucd.OriginalInvoiceDate");
}
STDMETHODIMP CUcd::get_OriginalInvoiceRevisionNumber(BSTR*) {
  return addin::NotImplemented(IID_IUcd, u"Ucd.OriginalInvoiceRevisionNumber");
}
STDMETHODIMP CUcd::get_OriginalInvoiceRevisionDate(DATE*) {
  return addin::NotImplemented(IID_IUcd, u"Ucd.OriginalInvoiceRevisionDate");
}
STDMETHODIMP CUcd::get_Revised(BOOL*) { return addin::NotImplemented(IID_IUcd, u"Ucd.Revised"); }
STDMETHODIMP CUcd::get_Corrected(BOOL*) { return addin::NotImplemented(IID_IUcd, u"Ucd.Corrected"); }
STDMETHODIMP CUcdRevision::get_Function(BSTR*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.Function");
}
STDMETHODIMP CUcdRevision::get_Grounds(BSTR*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.Grounds");
}
STDMETHODIMP CUcdRevision::get_Currency(INT*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.Currency");
}
STDMETHODIMP CUcdRevision::get_TotalInc(DOUBLE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.TotalInc");
}
STDMETHODIMP CUcdRevision::get_TotalDec(DOUBLE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.TotalDec");
}
STDMETHODIMP CUcdRevision::get_VatInc(DOUBLE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.VatInc");
}
STDMETHODIMP CUcdRevision::get_VatDec(DOUBLE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.VatDec");
}
STDMETHODIMP CUcdRevision::get_ConfirmationDate(DATE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.ConfirmationDate");
}
STDMETHODIMP CUcdRevision::get_OriginalDocumentDate(DATE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.OriginalDocumentDate");
}
STDMETHODIMP CUcdRevision::get_OriginalDocumentNumber(BSTR*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.OriginalDocumentNumber");
}
STDMETHODIMP CUcdRevision::get_OriginalDocumentRevisionDate(DATE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.OriginalDocumentRevisionDate");
}
STDMETHODIMP CUcdRevision::get_OriginalDocumentRevisionNumber(BSTR*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.OriginalDocumentRevisionNumber");
}
STDMETHODIMP CUcdRevision::get_OriginalDocumentCorrectionDate(DATE*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.OriginalDocumentCorrectionDate");
}
STDMETHODIMP CUcdRevision::get_OriginalDocumentCorrectionNumber(BSTR*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.OriginalDocumentCorrectionNumber");
}
STDMETHODIMP CUcdRevision::get_AmendmentRequested(BOOL*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.AmendmentRequested");
}
STDMETHODIMP CUcdRevision::get_Revised(BOOL*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.Revised");
}
STDMETHODIMP CUcdRevision::get_Corrected(BOOL*) {
  return addin::NotImplemented(IID_IUcdRevision, u"UcdRevision.Corrected");
}
STDMETHODIMP CUtd::get_Function(BSTR*) { return addin::NotImplemented(IID_IUtd, u"Utd.Function"); }
STDMETHODIMP CUtd::get_Grounds(BSTR*) { return addin::NotImplemented(IID_IUtd, u"Utd.Grounds"); }
STDMETHODIMP CUtd::get_Currency(INT*) { return addin::NotImplemented(IID_IUtd, u"Utd.Currency"); }
STDMETHODIMP CUtd::get_Total(DOUBLE*) { return addin::NotImplemented(IID_IUtd, u"Utd.Total"); }
STDMETHODIMP CUtd::get_Vat(DOUBLE*) { return addin::NotImplemented(IID_IUtd, u"Utd.Vat"); }
STDMETHODIMP CUtd::get_ConfirmationDate(DATE*) { return addin::NotImplemented(IID_IUtd, u"Utd.ConfirmationDate"); }
STDMETHODIMP CUtd::get_AmendmentRequested(BOOL*) { return addin::NotImplemented(IID_IUtd, u"Utd.AmendmentRequested"); }
STDMETHODIMP CUtd::get_Revised(BOOL*) { return addin::NotImplemented(IID_IUtd, u"Utd.Revised"); }
STDMETHODIMP CUtd::get_Corrected(BOOL*) { return addin::NotImplemented(IID_IUtd, u"Utd.Corrected"); }
STDMETHODIMP CUtdRevision::get_Function(BSTR*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Function");
}
STDMETHODIMP CUtdRevision::get_Grounds(BSTR*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Grounds");
}
STDMETHODIMP CUtdRevision::get_Currency(INT*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Currency");
}
STDMETHODIMP CUtdRevision::get_Total(DOUBLE*) { return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Total"); }
STDMETHODIMP CUtdRevision::get_Vat(DOUBLE*) { return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Vat"); }
STDMETHODIMP CUtdRevision::get_ConfirmationDate(DATE*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.ConfirmationDate");
}
STDMETHODIMP CUtdRevision::get_OriginalDocumentDate(DATE*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.OriginalDocumentDate");
}
STDMETHODIMP CUtdRevision::get_OriginalDocumentNumber(BSTR*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.OriginalDocumentNumber");
}
STDMETHODIMP CUtdRevision::get_AmendmentRequested(BOOL*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.AmendmentRequested");
}
STDMETHODIMP CUtdRevision::get_Revised(BOOL*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Revised");
}
STDMETHODIMP CUtdRevision::get_Corrected(BOOL*) {
  return addin::NotImplemented(IID_IUtdRevision, u"UtdRevision.Corrected");
}
