/*
 * Provides the views of the TovTorg goods table, its lines and the transfer information. Each Wrap
 * co-owns its model and builds the nested views (lines, waybills, structured additional infos)
 * from the model's public lists with the same read-only flag. Getters for those lists return the
 * cached collections. The Add methods, refused on a read-only view, create the entry in the model
 * before appending its view. ItemToRelease hands its VARIANT to PutAmount with both a number
 * setter and a text setter.
 */
#include "objects/content/tovtorg_parts.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/part/tov_torg_table.h"
#include "core/content/old/part/tov_torg_transfer_info.h"
#include "core/content/old/part/waybill.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/employee.h"
#include "objects/content/item_enum_names.h"
#include "objects/content/transfer_info.h"

using addin::details::ReturnObject;
using addin::details::RunMember;
using core::zendra::content::old::part::StructedAdditionalInfo;
using core::zendra::content::old::part::TovTorgItem;
using core::zendra::content::old::part::TovTorgTable;
using core::zendra::content::old::part::TovTorgTransferInfo;
using core::zendra::content::old::part::Waybill;

namespace {

// Builds a fresh collection with one CStructedAdditionalInfo view per model entry, in order. Both
// the line and the transfer info use it.
ATL::CComPtr<IValueCollection> WrapInfos(const std::vector<std::shared_ptr<StructedAdditionalInfo>>& infos,
                                         bool readOnly) {
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  for (const std::shared_ptr<StructedAdditionalInfo>& info : infos)
    AppendToCollection(collection.p, CStructedAdditionalInfo::Wrap(info, readOnly));
  return collection;
}

}  // namespace

// ---- CTovTorgItem

ATL::CComPtr<ITovTorgItem> CTovTorgItem::Wrap(std::shared_ptr<TovTorgItem> item, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->item = std::move(item);
  // Reads object->item, not item, because the parameter was moved into the field just before and
  // is now empty.
  object->structedAdditionalInfos = WrapInfos(object->item->StructedAdditionalInfos, readOnly);
  return itf;
}

// A number goes to the model's number setter, which writes it with the
// member's decimals; a text is stored as given.
#define ZENDRA_LINE(Kind, Name) ZENDRA_CONTENT_##Kind(CTovTorgItem, u"TovTorgItem." #Name, item, Name)
// ZENDRA_LINE(NUMBER, Quantity) expands to ZENDRA_CONTENT_NUMBER(CTovTorgItem,
// u"TovTorgItem.Quantity", item, Quantity). TaxRate alone uses the ENUM form.
ZENDRA_LINE(TEXT, Product)
ZENDRA_LINE(TEXT, Feature)
ZENDRA_LINE(TEXT, Sort)
ZENDRA_LINE(TEXT, VendorCode)
ZENDRA_LINE(TEXT, ProductCode)
ZENDRA_LINE(TEXT, UnitName)
ZENDRA_LINE(TEXT, Unit)
ZENDRA_LINE(TEXT, PackageType)
ZENDRA_LINE(NUMBER, QuantityInPack)
ZENDRA_LINE(NUMBER, Quantity)
ZENDRA_LINE(NUMBER, Gross)
ZENDRA_LINE(NUMBER, Net)
ZENDRA_LINE(NUMBER, Price)
ZENDRA_LINE(NUMBER, SubtotalWithVatExcluded)
ZENDRA_LINE(ENUM, TaxRate)
ZENDRA_LINE(NUMBER, Vat)
ZENDRA_LINE(NUMBER, Subtotal)
ZENDRA_LINE(TEXT, ItemAccountDebit)
ZENDRA_LINE(TEXT, ItemAccountCredit)
#undef ZENDRA_LINE

STDMETHODIMP CTovTorgItem::get_ItemToRelease(VARIANT* value) {
  return RunMember<CTovTorgItem>(u"TovTorgItem.ItemToRelease",
                                 [&] { return GetAmount(item->GetItemToRelease(), value); });
}

// Its put reports under the context the host has always seen, one letter short.
STDMETHODIMP CTovTorgItem::put_ItemToRelease(VARIANT value) {
  // PutAmount reads the VARIANT as AmountKind::NumberWithTextInput and calls one of the two
  // lambdas, each forwarding to the SetItemToRelease overload for its type. Both run inside
  // RunContentPut under this line's read-only flag.
  return RunContentPut<CTovTorgItem>(u"TovTorgItem.ItemToReleas", readOnly, [&] {
    PutAmount(
        value, AmountKind::NumberWithTextInput, [&](double number) { item->SetItemToRelease(number); },
        [&](const std::string& text) { item->SetItemToRelease(text); });
  });
}

// Returns the collection made in Wrap, with no context around the call.
STDMETHODIMP CTovTorgItem::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}

// ThrowIfReadOnly runs before the model is touched. Then the model's new entry is wrapped and
// appended to structedAdditionalInfos, and that same view is returned.
STDMETHODIMP CTovTorgItem::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CTovTorgItem>(u"TovTorgItem.AddStructedAdditionalInfo", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IStructedAdditionalInfo> info =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, item->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(info.p, result);
  });
}

// ---- CTovTorgTable

ATL::CComPtr<ITovTorgTable> CTovTorgTable::Wrap(std::shared_ptr<TovTorgTable> table, bool readOnly) {
  // Each model line in Items gets its CTovTorgItem view now. The loop reads object->table because
  // table was moved into it.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->table = std::move(table);
  object->items = CValueCollection::Create();
  for (const std::shared_ptr<TovTorgItem>& line : object->table->Items)
    AppendToCollection(object->items.p, CTovTorgItem::Wrap(line, readOnly));
  return itf;
}

// Table totals use the number form like the line amounts: ZENDRA_TOTAL(Total) gives get_Total and
// put_Total over table under u"TovTorgTable.Total".
#define ZENDRA_TOTAL(Name) ZENDRA_CONTENT_NUMBER(CTovTorgTable, u"TovTorgTable." #Name, table, Name)
ZENDRA_TOTAL(TotalQuantity)
ZENDRA_TOTAL(TotalGross)
ZENDRA_TOTAL(TotalNet)
ZENDRA_TOTAL(TotalWithVatExcluded)
ZENDRA_TOTAL(TotalVat)
ZENDRA_TOTAL(Total)
#undef ZENDRA_TOTAL

STDMETHODIMP CTovTorgTable::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }

// The line and its view are added before the out pointer is looked at.
STDMETHODIMP CTovTorgTable::AddItem(ITovTorgItem** result) {
  // On a read-only table nothing is added. Otherwise table->AddItem makes the model line, its view
  // is wrapped with the table's flag and appended to items, and AppendToCollection hands back the
  // appended view to return.
  return RunMember<CTovTorgTable>(u"TovTorgTable.AddItem", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<ITovTorgItem> line = AppendToCollection(items.p, CTovTorgItem::Wrap(table->AddItem(), readOnly));
    return ReturnObject(line.p, result);
  });
}

// ---- CTovTorgTransferInfo

ATL::CComPtr<ITovTorgTransferInfo> CTovTorgTransferInfo::Wrap(std::shared_ptr<TovTorgTransferInfo> info,
                                                              bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  // Children are built from object->info because info was moved into the field. Employee, other
  // issuer, waybills and infos all take this view's flag.
  object->employee = CEmployee::Wrap(object->info->GetEmployee(), readOnly);
  object->otherIssuer = COtherIssuer::Wrap(object->info->GetOtherIssuer(), readOnly);
  object->waybills = CValueCollection::Create();
  for (const std::shared_ptr<Waybill>& waybill : object->info->Waybills)
    AppendToCollection(object->waybills.p, CWaybill::Wrap(waybill, readOnly));
  object->structedAdditionalInfos = WrapInfos(object->info->StructedAdditionalInfos, readOnly);
  return itf;
}

ZENDRA_CONTENT_TEXT(CTovTorgTransferInfo, u"TovTorgTransferInfo.OperationInfo", info, OperationInfo)
ZENDRA_CONTENT_DATE(CTovTorgTransferInfo, u"TovTorgTransferInfo.TransferDate", info, TransferDate)
ZENDRA_CONTENT_TEXT(CTovTorgTransferInfo, u"TovTorgTransferInfo.Attachment", info, Attachment)

STDMETHODIMP CTovTorgTransferInfo::get_Waybills(IValueCollection** value) { return ReturnObject(waybills.p, value); }

STDMETHODIMP CTovTorgTransferInfo::get_employee(IEmployee** value) { return ReturnObject(employee.p, value); }

STDMETHODIMP CTovTorgTransferInfo::get_OtherIssuer(IOtherIssuer** value) { return ReturnObject(otherIssuer.p, value); }

STDMETHODIMP CTovTorgTransferInfo::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}

// Same order as AddItem: read-only test, model waybill, appended view, returned view.
STDMETHODIMP CTovTorgTransferInfo::AddWaybill(IWaybill** result) {
  return RunMember<CTovTorgTransferInfo>(u"TovTorgTransferInfo.AddWaybill", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IWaybill> waybill = AppendToCollection(waybills.p, CWaybill::Wrap(info->AddWaybill(), readOnly));
    return ReturnObject(waybill.p, result);
  });
}

// As in CTovTorgItem::AddStructedAdditionalInfo, but the entry goes into the transfer info's own
// list.
STDMETHODIMP CTovTorgTransferInfo::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CTovTorgTransferInfo>(u"TovTorgTransferInfo.AddStructedAdditionalInfo", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IStructedAdditionalInfo> added =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, info->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(added.p, result);
  });
}
