/*
 * Declares the view of a transfer section and the views of its transfer bases and waybills. Each
 * derives from ComClassBase over its interface and keeps a read-only flag plus shared ownership of
 * its model part. CTransferInfo also caches views of its carrier, employee, other issuer and
 * additional-information id, and two collections that its getters return and its Add methods grow.
 */
#pragma once

// The host's views of the transfer section of a universal transfer document:
// the section itself, its transfer bases and its waybills.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::content::old::part {
class TransferInfo;
class TransferBase;
class Waybill;
}  // namespace core::zendra::content::old::part

// The section view owns its sub-part views, which are fixed for its lifetime, and two collections
// that only grow.
class CTransferInfo : public ComClassBase<CTransferInfo, ITransferInfo> {
 public:
  // Carrier, employee, other issuer and additional-information id take the
  // flag; the transfer bases and waybills that already exist are wrapped
  // writable whatever the flag, as the received title is never posted.
  static ATL::CComPtr<ITransferInfo> Wrap(std::shared_ptr<core::zendra::content::old::part::TransferInfo> info,
                                          bool readOnly);

  STDMETHOD(get_OperationInfo)(BSTR* value) override;
  STDMETHOD(put_OperationInfo)(BSTR value) override;
  STDMETHOD(get_OperationType)(BSTR* value) override;
  STDMETHOD(put_OperationType)(BSTR value) override;
  STDMETHOD(get_TransferDate)(DATE* value) override;
  STDMETHOD(put_TransferDate)(DATE value) override;
  STDMETHOD(get_TransferTextInfo)(BSTR* value) override;
  STDMETHOD(put_TransferTextInfo)(BSTR value) override;
  STDMETHOD(get_Carrier)(IExtendedOrganizationInfo** value) override;
  // The lower-case name follows the interface member, which override requires to match exactly.
  STDMETHOD(get_employee)(IEmployee** value) override;
  STDMETHOD(get_OtherIssuer)(IOtherIssuer** value) override;
  STDMETHOD(get_CreatedThingTransferDate)(DATE* value) override;
  STDMETHOD(put_CreatedThingTransferDate)(DATE value) override;
  STDMETHOD(get_CreatedThingInfo)(BSTR* value) override;
  STDMETHOD(put_CreatedThingInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfoId)(IAdditionalInfoId** value) override;
  STDMETHOD(get_TransferBases)(IValueCollection** value) override;
  STDMETHOD(get_Waybills)(IValueCollection** value) override;
  STDMETHOD(AddTransferBase)(ITransferBase** result) override;
  STDMETHOD(AddWaybill)(IWaybill** result) override;

 private:
  // Defaults to false; Wrap overwrites it with its argument before the view is returned.
  bool readOnly = false;
  // Shared with the title that owns the section, so edits through this view reach the same model
  // object.
  std::shared_ptr<core::zendra::content::old::part::TransferInfo> info;
  ATL::CComPtr<IExtendedOrganizationInfo> carrier;
  ATL::CComPtr<IEmployee> employee;
  ATL::CComPtr<IOtherIssuer> otherIssuer;
  ATL::CComPtr<IAdditionalInfoId> additionalInfoId;
  // Holds the CTransferBase views wrapped in Wrap, followed by those appended by AddTransferBase
  // in call order.
  ATL::CComPtr<IValueCollection> transferBases;
  // Holds the CWaybill views wrapped in Wrap, followed by those appended by AddWaybill in call
  // order.
  ATL::CComPtr<IValueCollection> waybills;
};

// A flat view with four scalar properties and no cached sub-objects.
class CTransferBase : public ComClassBase<CTransferBase, ITransferBase> {
 public:
  static ATL::CComPtr<ITransferBase> Wrap(std::shared_ptr<core::zendra::content::old::part::TransferBase> base,
                                          bool readOnly);

  STDMETHOD(get_DocumentName)(BSTR* value) override;
  STDMETHOD(put_DocumentName)(BSTR value) override;
  STDMETHOD(get_DocumentNumber)(BSTR* value) override;
  STDMETHOD(put_DocumentNumber)(BSTR value) override;
  STDMETHOD(get_DocumentDate)(DATE* value) override;
  STDMETHOD(put_DocumentDate)(DATE value) override;
  STDMETHOD(get_DocumentInfo)(BSTR* value) override;
  STDMETHOD(put_DocumentInfo)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::TransferBase> base;
};

// Besides Wrap, it offers WrapToVariant for owners whose collections store VARIANT elements.
class CWaybill : public ComClassBase<CWaybill, IWaybill> {
 public:
  static ATL::CComPtr<IWaybill> Wrap(std::shared_ptr<core::zendra::content::old::part::Waybill> waybill,
                                     bool readOnly);
  // An owner's collection element: VT_DISPATCH of a new view with the flag.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::Waybill> waybill,
                                        bool readOnly);

  STDMETHOD(get_DocumentNumber)(BSTR* value) override;
  STDMETHOD(put_DocumentNumber)(BSTR value) override;
  STDMETHOD(get_DocumentDate)(DATE* value) override;
  STDMETHOD(put_DocumentDate)(DATE value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::Waybill> waybill;
};
