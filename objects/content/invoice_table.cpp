/*
 * Builds the host's views over the goods-table model. Each Wrap stores the shared model record and
 * the read-only flag, then fills its child collections once from the model's current lists and
 * passes the same flag to each child view. The getters hand out those stored collections. Each Add
 * method first refuses on a read-only view, then asks the model for a new child and appends that
 * child's view to the matching collection, so the collection and the model list grow together.
 * Scalar fields go through the ZENDRA_CONTENT_* macros, and the list fields of plain invoice lines
 * are shown as one joined text.
 */
#include "objects/content/invoice_table.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/part/custom_declaration.h"
#include "core/content/old/part/extended_invoice_item.h"
#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_table.h"
#include "core/content/old/part/invoice_totals.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/event_content.h"
#include "objects/content/item_enum_names.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;
using core::zendra::content::old::part::CustomDeclaration;
using core::zendra::content::old::part::ExtendedInvoiceItem;
using core::zendra::content::old::part::InvoiceItem;
using core::zendra::content::old::part::InvoiceTable;
using core::zendra::content::old::part::InvoiceTotals;
using core::zendra::content::old::part::StructedAdditionalInfo;

namespace {

// The texts of a list, ", " between them.
std::string JoinList(const std::vector<std::string>& list) {
  // No separator is added before the first piece, so {"643", "156"} gives "643, 156", a single
  // piece comes back unchanged, and an empty list gives the empty text.
  std::string text;
  for (std::size_t at = 0; at < list.size(); ++at) {
    if (at > 0) text += ", ";
    text += list[at];
  }
  return text;
}

// Gives a fresh collection with one variant-wrapped view per info, in the model's order, so an
// empty list gives an empty collection. OwnObject<CValueCollection> reaches the concrete
// collection behind the interface so that its Add can be called.
ATL::CComPtr<IValueCollection> WrapInfos(const std::vector<std::shared_ptr<StructedAdditionalInfo>>& infos,
                                         bool readOnly) {
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  CValueCollection* items = OwnObject<CValueCollection>(collection.p);
  for (const std::shared_ptr<StructedAdditionalInfo>& info : infos)
    items->Add(CStructedAdditionalInfo::WrapToVariant(info, readOnly));
  return collection;
}

}  // namespace

// ---- CInvoiceTable

ATL::CComPtr<IInvoiceTable> CInvoiceTable::Wrap(std::shared_ptr<InvoiceTable> table, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  // The parameter is moved from here, so everything below must read object->table rather than
  // table.
  object->table = std::move(table);
  object->items = CValueCollection::Create();
  // Rows are wrapped once, here. In this code only AddItem appends to items afterwards, which
  // keeps items in step with table->Items as long as rows are added that way.
  for (const std::shared_ptr<ExtendedInvoiceItem>& row : object->table->Items)
    AppendToCollection(object->items.p, CExtendedInvoiceItem::Wrap(row, readOnly));
  return itf;
}

// Each line supplies one of the four get_/put_ pairs the header declares for the table totals,
// under a member name such as u"InvoiceTable.Vat".
ZENDRA_CONTENT_NUMBER(CInvoiceTable, u"InvoiceTable.TotalWithVatExcluded", table, TotalWithVatExcluded)
ZENDRA_CONTENT_NUMBER(CInvoiceTable, u"InvoiceTable.Vat", table, Vat)
ZENDRA_CONTENT_NUMBER(CInvoiceTable, u"InvoiceTable.Total", table, Total)
ZENDRA_CONTENT_NUMBER(CInvoiceTable, u"InvoiceTable.TotalNet", table, TotalNet)

STDMETHODIMP CInvoiceTable::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }

// The row and its view are added before the out pointer is looked at.
STDMETHODIMP CInvoiceTable::AddItem(IExtendedInvoiceItem** result) {
  return RunMember<CInvoiceTable>(u"InvoiceTable.AddItem", [&] {
    // Checked before table->AddItem runs, so a throw on a read-only view leaves the model without
    // a new row.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedInvoiceItem> row =
        AppendToCollection(items.p, CExtendedInvoiceItem::Wrap(table->AddItem(), readOnly));
    return ReturnObject(row.p, result);
  });
}

// ---- CExtendedInvoiceItem

ATL::CComPtr<IExtendedInvoiceItem> CExtendedInvoiceItem::Wrap(std::shared_ptr<ExtendedInvoiceItem> item,
                                                              bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->item = std::move(item);
  // Custom declarations are appended one view at a time, while the infos are wrapped as variants
  // by WrapInfos.
  object->customDeclarations = CValueCollection::Create();
  for (const std::shared_ptr<CustomDeclaration>& declaration : object->item->CustomDeclarations)
    AppendToCollection(object->customDeclarations.p, CCustomDeclaration::Wrap(declaration, readOnly));
  object->structedAdditionalInfos = WrapInfos(object->item->StructedAdditionalInfos, readOnly);
  return itf;
}

// Kind picks ZENDRA_CONTENT_TEXT, _NUMBER or _ENUM by token pasting, and #Name joins the adjacent
// literals. For example, ZENDRA_ROW(NUMBER, Quantity) becomes
// ZENDRA_CONTENT_NUMBER(CExtendedInvoiceItem, u"ExtendedInvoiceItem.Quantity", item, Quantity).
// The ENUM fields are TaxRate and ItemMark, which the header passes as BSTR names.
#define ZENDRA_ROW(Kind, Name) ZENDRA_CONTENT_##Kind(CExtendedInvoiceItem, u"ExtendedInvoiceItem." #Name, item, Name)
ZENDRA_ROW(TEXT, Product)
ZENDRA_ROW(TEXT, UnitCode)
ZENDRA_ROW(TEXT, UnitName)
ZENDRA_ROW(NUMBER, Quantity)
ZENDRA_ROW(NUMBER, Price)
ZENDRA_ROW(TEXT, Excise)
ZENDRA_ROW(ENUM, TaxRate)
ZENDRA_ROW(NUMBER, SubtotalWithVatExcluded)
ZENDRA_ROW(NUMBER, Vat)
ZENDRA_ROW(NUMBER, Subtotal)
ZENDRA_ROW(ENUM, ItemMark)
ZENDRA_ROW(TEXT, AdditionalProperty)
ZENDRA_ROW(TEXT, VendorCode)
ZENDRA_ROW(NUMBER, ToRelease)
ZENDRA_ROW(TEXT, AccountDebit)
ZENDRA_ROW(TEXT, AccountCredit)
#undef ZENDRA_ROW

STDMETHODIMP CExtendedInvoiceItem::get_CustomDeclarations(IValueCollection** value) {
  // Returns the collection Wrap built, the same object on every call.
  return ReturnObject(customDeclarations.p, value);
}

STDMETHODIMP CExtendedInvoiceItem::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}

STDMETHODIMP CExtendedInvoiceItem::AddCustomDeclaration(ICustomDeclaration** result) {
  return RunMember<CExtendedInvoiceItem>(u"ExtendedInvoiceItem.AddCustomDeclaration", [&] {
    // Refused before item->AddCustomDeclaration, so a read-only row gains no declaration in the
    // model.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<ICustomDeclaration> declaration =
        AppendToCollection(customDeclarations.p, CCustomDeclaration::Wrap(item->AddCustomDeclaration(), readOnly));
    return ReturnObject(declaration.p, result);
  });
}

STDMETHODIMP CExtendedInvoiceItem::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CExtendedInvoiceItem>(u"ExtendedInvoiceItem.AddStructedAdditionalInfo", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IStructedAdditionalInfo> info =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, item->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(info.p, result);
  });
}

// ---- CInvoiceItem

ATL::CComPtr<IInvoiceItem> CInvoiceItem::Wrap(std::shared_ptr<InvoiceItem> item, bool readOnly) {
  // Unlike the extended row, a plain line has no custom declarations, so only its infos are
  // wrapped.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->item = std::move(item);
  object->structedAdditionalInfos = WrapInfos(object->item->StructedAdditionalInfos, readOnly);
  return itf;
}

ATL::CComPtr<IInvoiceItem> CInvoiceItem::WrapAndAppend(IValueCollection* collection, std::shared_ptr<InvoiceItem> item,
                                                       bool readOnly) {
  // The caller gets whatever view AppendToCollection hands back for the appended item.
  return AppendToCollection(collection, Wrap(std::move(item), readOnly));
}

// Same scheme as ZENDRA_ROW: ZENDRA_LINE(TEXT, Product) becomes ZENDRA_CONTENT_TEXT(CInvoiceItem,
// u"InvoiceItem.Product", item, Product).
#define ZENDRA_LINE(Kind, Name) ZENDRA_CONTENT_##Kind(CInvoiceItem, u"InvoiceItem." #Name, item, Name)
ZENDRA_LINE(TEXT, Product)
ZENDRA_LINE(TEXT, UnitCode)
ZENDRA_LINE(NUMBER, Quantity)
ZENDRA_LINE(NUMBER, Price)
ZENDRA_LINE(TEXT, Excise)
ZENDRA_LINE(ENUM, TaxRate)
// The model reads a text as stod does and keeps its old value when it fails.
ZENDRA_LINE(NUMBER, TotalWithVatExcluded)
ZENDRA_LINE(NUMBER, Vat)
ZENDRA_LINE(NUMBER, Total)
#undef ZENDRA_LINE

// The pieces are kept as they stand: "643, 156" keeps the blank of " 156".
#define ZENDRA_LIST(Name)                                                                                           \
  STDMETHODIMP CInvoiceItem::get_##Name(BSTR* value) {                                                              \
    return RunMember<CInvoiceItem>(u"InvoiceItem." #Name,                                                           \
                                   [&] { return ReturnText(JoinList(item->Get##Name()), value); });                 \
  }                                                                                                                 \
  STDMETHODIMP CInvoiceItem::put_##Name(BSTR value) {                                                               \
    return RunContentPut<CInvoiceItem>(u"InvoiceItem." #Name, readOnly, [&] { item->Set##Name(FromBstr(value)); }); \
  }
ZENDRA_LIST(CountriesOfOrigin)
ZENDRA_LIST(CustomsDeclarationNumbers)
#undef ZENDRA_LIST

STDMETHODIMP CInvoiceItem::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}

STDMETHODIMP CInvoiceItem::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CInvoiceItem>(u"InvoiceItem.AddStructedAdditionalInfo", [&] {
    // Checked before item->AddStructedAdditionalInfo, so a read-only line gains no info.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IStructedAdditionalInfo> info =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, item->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(info.p, result);
  });
}

// ---- CInvoiceTotals

ATL::CComPtr<IInvoiceTotals> CInvoiceTotals::Wrap(std::shared_ptr<InvoiceTotals> totals) {
  auto [itf, object] = CreateInstance();
  object->totals = std::move(totals);
  return itf;
}

// Generates only a getter. For example, ZENDRA_TOTAL(Vat) defines get_Vat, which passes
// totals->GetVat() to GetAmount under u"InvoiceTotals.Vat".
#define ZENDRA_TOTAL(Name)                                                                                            \
  STDMETHODIMP CInvoiceTotals::get_##Name(VARIANT* value) {                                                           \
    return RunMember<CInvoiceTotals>(u"InvoiceTotals." #Name, [&] { return GetAmount(totals->Get##Name(), value); }); \
  }
ZENDRA_TOTAL(Total)
ZENDRA_TOTAL(Vat)
ZENDRA_TOTAL(TotalWithVatExcluded)
#undef ZENDRA_TOTAL
