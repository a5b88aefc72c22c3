/*
 * Declares each document class as ComBridgingClassBase over itself, its interface, the bridge
 * template and IDocumentBase, together with its Wrap and its own property reads. The extern
 * templates tell every unit that includes this header that the bridges are instantiated elsewhere,
 * so the long forwarder bodies are not compiled again in each one. The base members come from the
 * bridge, and the members declared here cover only what each IX adds on top.
 */
#pragma once

// The fifteen document classes. Each is its kind's dual interface over the
// one implementation of IDocumentBase (CDocumentBaseBridge); thirteen add
// typed properties of their own, read from the core document by the table in
// document_kinds.cpp. CDocument is the class of every type without one of its own.
// Made only by their Wrap helpers, through CDocumentBase::CreateDocumentObject
// (the entity object makes CDocument directly).

#include <memory>

#include "addin/details/com_bridging_class_base.h"
#include "objects/document/document_bridge.h"

namespace core::zendra::api {
// Only declared: Wrap uses these types only inside shared_ptr references, which need no complete
// type.
class BoxContext;
}
namespace core::zendra::document {
class Document;
}

// The object of class CX over the document, initialised, as its own interface.
#define ZENDRA_DOCUMENT_CLASS_HELPERS(CX, IX)                                                     \
 public:                                                                                          \
  static ATL::CComPtr<IX> Wrap(const std::shared_ptr<core::zendra::document::Document>& document, \
                               const std::shared_ptr<core::zendra::api::BoxContext>& boxContext);

// Each extern line matches an explicit instantiation in document_classes.cpp and stops implicit
// instantiation in the including unit.
extern template class CDocumentBaseBridge<IAct>;
extern template class CDocumentBaseBridge<IContractDocument>;
extern template class CDocumentBaseBridge<IDocument>;
extern template class CDocumentBaseBridge<IInvoice>;
extern template class CDocumentBaseBridge<IInvoiceCorrection>;
extern template class CDocumentBaseBridge<IInvoiceCorrectionRevision>;
extern template class CDocumentBaseBridge<IInvoiceRevision>;
extern template class CDocumentBaseBridge<INonformalizedDocument>;
extern template class CDocumentBaseBridge<INonformalizedProformaInvoice>;
extern template class CDocumentBaseBridge<INonformilizedXml>;
extern template class CDocumentBaseBridge<ITorg12>;
extern template class CDocumentBaseBridge<IUcd>;
extern template class CDocumentBaseBridge<IUcdRevision>;
extern template class CDocumentBaseBridge<IUtd>;
extern template class CDocumentBaseBridge<IUtdRevision>;

// A property added to IAct needs a declaration here and a definition with the other typed reads,
// or CAct stays abstract and Wrap no longer compiles.
class CAct : public ComBridgingClassBase<CAct, IAct, CDocumentBaseBridge, IDocumentBase> {
  // The macro opens a public: section, so Wrap and the property reads after it are public even
  // though class members default to private. A member placed before the macro would be private.
  ZENDRA_DOCUMENT_CLASS_HELPERS(CAct, IAct)
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
};

class CContractDocument
    : public ComBridgingClassBase<CContractDocument, IContractDocument, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CContractDocument, IContractDocument)
  STDMETHOD(get_Price)(BSTR* value) override;
  STDMETHOD(get_ContractType)(BSTR* value) override;
};

// No own properties; the object exposes only the IDocumentBase members through IDocument.
class CDocument : public ComBridgingClassBase<CDocument, IDocument, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CDocument, IDocument)
};

// The VARIANT_BOOL outs here take VARIANT_TRUE (-1) or VARIANT_FALSE (0), not the TRUE and FALSE
// of the base members' BOOL outs.
class CInvoice : public ComBridgingClassBase<CInvoice, IInvoice, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CInvoice, IInvoice)
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
};

// Increase and decrease pairs, for both total and VAT, take the place of the single Total and Vat
// of the invoice classes.
class CInvoiceCorrection
    : public ComBridgingClassBase<CInvoiceCorrection, IInvoiceCorrection, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CInvoiceCorrection, IInvoiceCorrection)
  STDMETHOD(get_TotalInc)(DOUBLE* value) override;
  STDMETHOD(get_TotalDec)(DOUBLE* value) override;
  STDMETHOD(get_VatInc)(DOUBLE* value) override;
  STDMETHOD(get_VatDec)(DOUBLE* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalInvoiceRevisionDate)(DATE* value) override;
  STDMETHOD(get_OriginalInvoiceRevisionNumber)(BSTR* value) override;
};

// The same members as CInvoiceCorrection, plus the original invoice correction's date and number.
class CInvoiceCorrectionRevision : public ComBridgingClassBase<CInvoiceCorrectionRevision, IInvoiceCorrectionRevision,
                                                               CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CInvoiceCorrectionRevision, IInvoiceCorrectionRevision)
  STDMETHOD(get_TotalInc)(DOUBLE* value) override;
  STDMETHOD(get_TotalDec)(DOUBLE* value) override;
  STDMETHOD(get_VatInc)(DOUBLE* value) override;
  STDMETHOD(get_VatDec)(DOUBLE* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalInvoiceRevisionDate)(DATE* value) override;
  STDMETHOD(get_OriginalInvoiceRevisionNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalInvoiceCorrectionDate)(DATE* value) override;
  STDMETHOD(get_OriginalInvoiceCorrectionNumber)(BSTR* value) override;
};

// The invoice members, plus the original document's date and number.
class CInvoiceRevision
    : public ComBridgingClassBase<CInvoiceRevision, IInvoiceRevision, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CInvoiceRevision, IInvoiceRevision)
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentNumber)(BSTR* value) override;
};

// Like CDocument, adds nothing beyond the IDocumentBase members.
class CNonformalizedDocument
    : public ComBridgingClassBase<CNonformalizedDocument, INonformalizedDocument, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CNonformalizedDocument, INonformalizedDocument)
};

// The same three reads as CAct: Total, Vat and Grounds.
class CNonformalizedProformaInvoice
    : public ComBridgingClassBase<CNonformalizedProformaInvoice, INonformalizedProformaInvoice, CDocumentBaseBridge,
                                  IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CNonformalizedProformaInvoice, INonformalizedProformaInvoice)
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
};

// Again the Total, Vat and Grounds trio, over its own interface.
class CNonformilizedXml
    : public ComBridgingClassBase<CNonformilizedXml, INonformilizedXml, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CNonformilizedXml, INonformilizedXml)
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
};

// The Total, Vat and Grounds trio once more.
class CTorg12 : public ComBridgingClassBase<CTorg12, ITorg12, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CTorg12, ITorg12)
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
};

// Carries Function and the increase and decrease pairs. Its original fields are named
// OriginalInvoice and OriginalInvoiceRevision.
class CUcd : public ComBridgingClassBase<CUcd, IUcd, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CUcd, IUcd)
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_TotalInc)(DOUBLE* value) override;
  STDMETHOD(get_TotalDec)(DOUBLE* value) override;
  STDMETHOD(get_VatInc)(DOUBLE* value) override;
  STDMETHOD(get_VatDec)(DOUBLE* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_OriginalInvoiceNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalInvoiceDate)(DATE* value) override;
  STDMETHOD(get_OriginalInvoiceRevisionNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalInvoiceRevisionDate)(DATE* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
};

// Unlike CUcd, the original fields are named OriginalDocument, with revision and correction pairs,
// so they are not interchangeable by name with CUcd's.
class CUcdRevision : public ComBridgingClassBase<CUcdRevision, IUcdRevision, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CUcdRevision, IUcdRevision)
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_TotalInc)(DOUBLE* value) override;
  STDMETHOD(get_TotalDec)(DOUBLE* value) override;
  STDMETHOD(get_VatInc)(DOUBLE* value) override;
  STDMETHOD(get_VatDec)(DOUBLE* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalDocumentRevisionDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentRevisionNumber)(BSTR* value) override;
  STDMETHOD(get_OriginalDocumentCorrectionDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentCorrectionNumber)(BSTR* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
};

// Function with a single Total and Vat, rather than the increase and decrease pairs of CUcd.
class CUtd : public ComBridgingClassBase<CUtd, IUtd, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CUtd, IUtd)
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
};

// The CUtd members plus the original document's date and number.
class CUtdRevision : public ComBridgingClassBase<CUtdRevision, IUtdRevision, CDocumentBaseBridge, IDocumentBase> {
  ZENDRA_DOCUMENT_CLASS_HELPERS(CUtdRevision, IUtdRevision)
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(get_Grounds)(BSTR* value) override;
  STDMETHOD(get_Currency)(INT* value) override;
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(get_ConfirmationDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentDate)(DATE* value) override;
  STDMETHOD(get_OriginalDocumentNumber)(BSTR* value) override;
  STDMETHOD(get_AmendmentRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Revised)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Corrected)(VARIANT_BOOL* value) override;
};

#undef ZENDRA_DOCUMENT_CLASS_HELPERS
