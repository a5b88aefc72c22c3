#pragma once

// The documents to send that post a file the host already has, one class per
// kind: the header values of their kind (number, date, and for acts and
// waybills grounds and totals, for contracts type and price) are read and
// written in the kind's attachment, which posts them as metadata. FileName
// is the base's. Their Content is empty: there is no title model.

#include <memory>

#include "addin/details/com_bridging_class_base.h"
#include "objects/outgoing/document_to_send.h"

namespace core::zendra::posting::attachment {
class AccetanceCertificateSellerAttachment;
class CertificateRegistrySellerAttachment;
class ContractSellerAttachment;
class NonformalizedSellerAttachment;
class PriceListAgreementSellerAttachment;
class ProformaInvoiceSellerAttachment;
class ReconciliationActSellerAttachment;
class ServiceDetailsSellerAttachment;
class Torg12SellerAttachment;
}  // namespace core::zendra::posting::attachment

// The kind's attachment class, its Wrap, and the number and date every
// file kind has.
#define ZENDRA_FILE_DOCUMENT_TO_SEND(IX, Kind)                                 \
 public:                                                                       \
  using Attachment = core::zendra::posting::attachment::Kind;                  \
  static ATL::CComPtr<IX> Wrap(const std::shared_ptr<Attachment>& attachment); \
                                                                               \
  STDMETHOD(get_DocumentDate)(DATE * value) override;                          \
  STDMETHOD(put_DocumentDate)(DATE value) override;                            \
  STDMETHOD(get_DocumentNumber)(BSTR * value) override;                        \
  STDMETHOD(put_DocumentNumber)(BSTR value) override;

// Grounds, Total and Vat of the acts and waybills.
#define ZENDRA_TOTALS_MEMBERS                     \
  STDMETHOD(get_Total)(VARIANT * value) override; \
  STDMETHOD(put_Total)(VARIANT value) override;   \
  STDMETHOD(get_Vat)(VARIANT * value) override;   \
  STDMETHOD(put_Vat)(VARIANT value) override;     \
  STDMETHOD(get_Grounds)(BSTR * value) override;  \
  STDMETHOD(put_Grounds)(BSTR value) override;

class CActToSend : public ComBridgingClassBase<CActToSend, IActToSend, CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(IActToSend, AccetanceCertificateSellerAttachment)
  ZENDRA_TOTALS_MEMBERS
};

class CProformaInvoiceToSend : public ComBridgingClassBase<CProformaInvoiceToSend, IProformaInvoiceToSend,
                                                           CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(IProformaInvoiceToSend, ProformaInvoiceSellerAttachment)
  ZENDRA_TOTALS_MEMBERS
};

class CTorg12ToSend
    : public ComBridgingClassBase<CTorg12ToSend, ITorg12ToSend, CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(ITorg12ToSend, Torg12SellerAttachment)
  ZENDRA_TOTALS_MEMBERS
};

// Price and ContractPrice are one value.
class CContractToSend
    : public ComBridgingClassBase<CContractToSend, IContractToSend, CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(IContractToSend, ContractSellerAttachment)
  STDMETHOD(get_ContractType)(BSTR* value) override;
  STDMETHOD(put_ContractType)(BSTR value) override;
  STDMETHOD(get_Price)(BSTR* value) override;
  STDMETHOD(put_Price)(BSTR value) override;
  STDMETHOD(get_ContractPrice)(BSTR* value) override;
  STDMETHOD(put_ContractPrice)(BSTR value) override;
};

class CCertificateRegistryToSend : public ComBridgingClassBase<CCertificateRegistryToSend, ICertificateRegistryToSend,
                                                               CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(ICertificateRegistryToSend, CertificateRegistrySellerAttachment)
};

class CNonformalizedDocumentToSend
    : public ComBridgingClassBase<CNonformalizedDocumentToSend, INonformalizedDocumentToSend, CDocumentToSendBridge,
                                  IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(INonformalizedDocumentToSend, NonformalizedSellerAttachment)
};

class CPriceListAgreementToSend : public ComBridgingClassBase<CPriceListAgreementToSend, IPriceListAgreementToSend,
                                                              CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(IPriceListAgreementToSend, PriceListAgreementSellerAttachment)
};

class CReconciliationActToSend : public ComBridgingClassBase<CReconciliationActToSend, IReconciliationActToSend,
                                                             CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(IReconciliationActToSend, ReconciliationActSellerAttachment)
};

class CServiceDetailsToSend : public ComBridgingClassBase<CServiceDetailsToSend, IServiceDetailsToSend,
                                                          CDocumentToSendBridge, IDocumentToSend> {
  ZENDRA_FILE_DOCUMENT_TO_SEND(IServiceDetailsToSend, ServiceDetailsSellerAttachment)
};

#undef ZENDRA_FILE_DOCUMENT_TO_SEND
#undef ZENDRA_TOTALS_MEMBERS
