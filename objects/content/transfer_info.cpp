/*
 * Implements the views of a transfer section. Wrap builds each view over a shared model part,
 * wraps the fixed sub-parts once, and fills the collections with views of the elements already in
 * the model; the getters then hand out those cached objects. Scalar properties are generated by
 * the ZENDRA_CONTENT_TEXT and ZENDRA_CONTENT_DATE macros, each given a qualified name, the member
 * holding the model and the property. Each Add method first checks the flag, then adds to the
 * model, wraps the new element and appends its view.
 */
#include "objects/content/transfer_info.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/part/transfer_base.h"
#include "core/content/old/part/transfer_info.h"
#include "core/content/old/part/waybill.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/employee.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"

using addin::details::ReturnObject;
using core::zendra::content::old::part::TransferBase;
using core::zendra::content::old::part::TransferInfo;
using core::zendra::content::old::part::Waybill;

// ---- CTransferInfo

ATL::CComPtr<ITransferInfo> CTransferInfo::Wrap(std::shared_ptr<TransferInfo> info, bool readOnly) {
  // CreateInstance returns both the interface to hand back and the object itself, so private
  // fields are set before any caller sees the view.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  // The model is reached through object->info because the parameter info is empty after the move
  // above.
  TransferInfo& model = *object->info;
  object->carrier = CExtendedOrganizationInfo::Wrap(model.GetCarrier(), readOnly);
  object->employee = CEmployee::Wrap(model.GetEmployee(), readOnly);
  object->otherIssuer = COtherIssuer::Wrap(model.GetOtherIssuer(), readOnly);
  object->additionalInfoId = CAdditionalInfoId::Wrap(model.GetAdditionalInfoId(), readOnly);
  object->transferBases = CValueCollection::Create();
  // Views of existing bases and waybills are wrapped with false, unlike those made later by
  // AddTransferBase and AddWaybill, which take readOnly.
  for (const std::shared_ptr<TransferBase>& base : model.GetTransferBases())
    AppendToCollection(object->transferBases.p, CTransferBase::Wrap(base, false));
  object->waybills = CValueCollection::Create();
  for (const std::shared_ptr<Waybill>& waybill : model.GetWaybills())
    AppendToCollection(object->waybills.p, CWaybill::Wrap(waybill, false));
  return itf;
}

// Each macro line supplies the get_ and put_ pair the header declares for that property, reading
// and writing it on info.
ZENDRA_CONTENT_TEXT(CTransferInfo, u"TransferInfo.OperationInfo", info, OperationInfo)
ZENDRA_CONTENT_TEXT(CTransferInfo, u"TransferInfo.OperationType", info, OperationType)
ZENDRA_CONTENT_DATE(CTransferInfo, u"TransferInfo.TransferDate", info, TransferDate)
ZENDRA_CONTENT_TEXT(CTransferInfo, u"TransferInfo.TransferTextInfo", info, TransferTextInfo)
ZENDRA_CONTENT_DATE(CTransferInfo, u"TransferInfo.CreatedThingTransferDate", info, CreatedThingTransferDate)
ZENDRA_CONTENT_TEXT(CTransferInfo, u"TransferInfo.CreatedThingInfo", info, CreatedThingInfo)

STDMETHODIMP CTransferInfo::get_Carrier(IExtendedOrganizationInfo** value) { return ReturnObject(carrier.p, value); }
// Getters return the view built in Wrap, so repeated reads reach the same object rather than a
// fresh wrapper.
STDMETHODIMP CTransferInfo::get_employee(IEmployee** value) { return ReturnObject(employee.p, value); }
STDMETHODIMP CTransferInfo::get_OtherIssuer(IOtherIssuer** value) { return ReturnObject(otherIssuer.p, value); }
STDMETHODIMP CTransferInfo::get_AdditionalInfoId(IAdditionalInfoId** value) {
  return ReturnObject(additionalInfoId.p, value);
}
STDMETHODIMP CTransferInfo::get_TransferBases(IValueCollection** value) { return ReturnObject(transferBases.p, value); }
STDMETHODIMP CTransferInfo::get_Waybills(IValueCollection** value) { return ReturnObject(waybills.p, value); }

// The element and its view are added before the out pointer is looked at.
STDMETHODIMP CTransferInfo::AddTransferBase(ITransferBase** result) {
  return addin::details::RunMember<CTransferInfo>(u"TransferInfo.AddTransferBase", [&] {
    // The check comes before info->AddTransferBase, so a refused call changes neither the model
    // nor transferBases.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<ITransferBase> base =
        AppendToCollection(transferBases.p, CTransferBase::Wrap(info->AddTransferBase(), readOnly));
    return ReturnObject(base.p, result);
  });
}

STDMETHODIMP CTransferInfo::AddWaybill(IWaybill** result) {
  return addin::details::RunMember<CTransferInfo>(u"TransferInfo.AddWaybill", [&] {
    ThrowIfReadOnly(readOnly);
    // Same order as AddTransferBase: flag check, model element, wrap with readOnly, append to
    // waybills.
    ATL::CComPtr<IWaybill> waybill = AppendToCollection(waybills.p, CWaybill::Wrap(info->AddWaybill(), readOnly));
    return ReturnObject(waybill.p, result);
  });
}

// ---- CTransferBase

ATL::CComPtr<ITransferBase> CTransferBase::Wrap(std::shared_ptr<TransferBase> base, bool readOnly) {
  // A transfer base has no sub-parts, so only the flag and the model pointer are set.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->base = std::move(base);
  return itf;
}

ZENDRA_CONTENT_TEXT(CTransferBase, u"TransferBase.DocumentName", base, DocumentName)
ZENDRA_CONTENT_TEXT(CTransferBase, u"TransferBase.DocumentNumber", base, DocumentNumber)
ZENDRA_CONTENT_DATE(CTransferBase, u"TransferBase.DocumentDate", base, DocumentDate)
ZENDRA_CONTENT_TEXT(CTransferBase, u"TransferBase.DocumentInfo", base, DocumentInfo)

// ---- CWaybill

ATL::CComPtr<IWaybill> CWaybill::Wrap(std::shared_ptr<Waybill> waybill, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->waybill = std::move(waybill);
  return itf;
}

// Passes waybill straight on to Wrap by move and packs the resulting interface with
// MakeDispatchVariant.
ATL::CComVariant CWaybill::WrapToVariant(std::shared_ptr<Waybill> waybill, bool readOnly) {
  return MakeDispatchVariant(Wrap(std::move(waybill), readOnly));
}

ZENDRA_CONTENT_TEXT(CWaybill, u"Waybill.DocumentNumber", waybill, DocumentNumber)
ZENDRA_CONTENT_DATE(CWaybill, u"Waybill.DocumentDate", waybill, DocumentDate)
