// The document factory: the class of a core document by its type named id.

#include <string_view>

#include "core/api/document/document.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/document/document_base.h"
#include "objects/document/document_classes.h"

namespace {

using DocumentPtr = CDocumentBase::DocumentPtr;
using BoxContextPtr = CDocumentBase::BoxContextPtr;
using Maker = ATL::CComPtr<IDocumentBase> (*)(const DocumentPtr&, const BoxContextPtr&);

// Each row's maker calls CX::Wrap and takes the result's pointer into an IDocumentBase smart
// pointer. Every class named in the table must therefore offer a static Wrap taking these two
// arguments.
template <class CX>
ATL::CComPtr<IDocumentBase> Make(const DocumentPtr& document, const BoxContextPtr& boxContext) {
  return ATL::CComPtr<IDocumentBase>(CX::Wrap(document, boxContext).p);
}

// One row of the table pairs a type named id with the maker for its class. Several ids may share
// one maker, as the Nonformalized rows do.
struct Row {
  std::string_view typeName;
  Maker make;
};

// Compared in this order, byte for byte; no row matches: CDocument. The
// unstructured act and waybill get CNonformilizedXml, their XML forms CAct
// and CTorg12.
constexpr Row kClasses[] = {
    {"Invoice", Make<CInvoice>},
    {"InvoiceCorrection", Make<CInvoiceCorrection>},
    {"InvoiceRevision", Make<CInvoiceRevision>},
    {"InvoiceCorrectionRevision", Make<CInvoiceCorrectionRevision>},
    {"Nonformalized", Make<CNonformalizedDocument>},
    {"TrustConnectionRequest", Make<CNonformalizedDocument>},
    {"CertificateRegistry", Make<CNonformalizedDocument>},
    {"PriceList", Make<CNonformalizedDocument>},
    {"PriceListAgreement", Make<CNonformalizedDocument>},
    {"ReconciliationAct", Make<CNonformalizedDocument>},
    {"ServiceDetails", Make<CNonformalizedDocument>},
    {"SupplementaryAgreement", Make<CNonformalizedDocument>},
    {"Contract", Make<CContractDocument>},
    {"ProformaInvoice", Make<CNonformalizedProformaInvoice>},
    {"XmlAcceptanceCertificate", Make<CAct>},
    {"XmlTorg12", Make<CTorg12>},
    {"AcceptanceCertificate", Make<CNonformilizedXml>},
    {"Torg12", Make<CNonformilizedXml>},
    {"UniversalTransferDocument", Make<CUtd>},
    {"UniversalTransferDocumentRevision", Make<CUtdRevision>},
    {"UniversalCorrectionDocument", Make<CUcd>},
    {"UniversalCorrectionDocumentRevision", Make<CUcdRevision>},
};

}  // namespace

// Picks the class by a linear scan of kClasses, and the first row whose name equals the document's
// type named id wins. A later row with the same id would never be reached. For example, "Torg12"
// matches the eighteenth row and gets CNonformilizedXml.
ATL::CComPtr<IDocumentBase> CDocumentBase::CreateDocumentObject(const DocumentPtr& document,
                                                                const BoxContextPtr& boxContext) {
  // A null document has no type to look up. It is refused with E_UNSUPPORTED_DOCUMENT_TYPE instead
  // of falling through to CDocument.
  if (!document) throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  // A document without a type record has the empty name.
  const auto& data = document->GetTypeInfo().GetData();
  // No row has an empty name, so a document without a type record always ends as a CDocument.
  const std::string_view typeName = data ? std::string_view(data->Id.typeNamedId) : std::string_view();
  for (const Row& row : kClasses)
    if (row.typeName == typeName) return row.make(document, boxContext);
  // Any id missing from the table gets the generic CDocument.
  return Make<CDocument>(document, boxContext);
}
