/*
 * Builds the host's views over an old-format correction table and its rows, each wrapping a shared
 * model object together with a read-only flag. Wrap of the table builds its two totals views and
 * one row view per existing row, and keeps them, so every get returns the same views. AddItem adds
 * a row to the model and appends its view to the kept collection. The two row classes share their
 * construction and members through macros and differ only in the accounts of the extended row.
 * Field views accept a number or a text for amounts, and a text for a followed field is parsed
 * first, so a bad one fails before the model changes.
 */
#include "objects/content/invoice_correction_table.h"

#include <string>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/part/extended_invoice_correction_item.h"
#include "core/content/old/part/invoice_correction_item.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "core/content/old/part/item_fields.h"
#include "core/content/old/part/totals_diff.h"
#include "core/content/old/utils/item_texts.h"
#include "foundation/core/utils/string/numbers.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/item_enum_names.h"
#include "objects/content/title_parts.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::ExtendedInvoiceCorrectionItem;
using core::zendra::content::old::part::InvoiceCorrectionItem;
using core::zendra::content::old::part::InvoiceCorrectionTable;
using core::zendra::content::old::part::ItemFields;
using core::zendra::content::old::part::StructedAdditionalInfo;
using core::zendra::content::old::part::TotalsDiff;

namespace {

// Makes a fresh collection with one VT_DISPATCH element per info, in the model's order; an empty
// vector gives an empty collection. Each row calls this once in its Wrap, and later infos reach
// the same collection only through AddStructedAdditionalInfo, which appends to it.
ATL::CComPtr<IValueCollection> WrapInfos(const std::vector<std::shared_ptr<StructedAdditionalInfo>>& infos,
                                         bool readOnly) {
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  // Add is a member of the concrete CValueCollection, so the new collection is reached through
  // OwnObject before elements are added; the CComPtr still holds the reference that is returned.
  CValueCollection* items = OwnObject<CValueCollection>(collection.p);
  for (const std::shared_ptr<StructedAdditionalInfo>& info : infos)
    items->Add(CStructedAdditionalInfo::WrapToVariant(info, readOnly));
  return collection;
}

// The followers of the values read a published text as stod does (the empty
// text as 0) after it is stored: a text they could not read is refused here,
// so that a failure never leaves the field changed and the amounts stale.
void CheckFollowedText(const ItemFields& fields, const std::string& text) {
  // The parsed number is discarded: Stod is called only so that a text it rejects fails the put
  // here, before the caller's setter runs. The check is skipped for an unfollowed field and for
  // the empty text. For example, "abc" fails on a followed field but is stored as is on a field
  // that nothing follows.
  if (fields.IsFollowed() && !text.empty()) static_cast<void>(core::utils::string::Stod(text));
}

}  // namespace

// ---- CInvoiceCorrectionTable

ATL::CComPtr<IInvoiceCorrectionTable> CInvoiceCorrectionTable::Wrap(std::shared_ptr<InvoiceCorrectionTable> table,
                                                                    bool readOnly) {
  // The model is moved into the object before the children are built, so every later step reads
  // object->table; the table parameter is empty after the move.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->table = std::move(table);
  // Both totals views share the model's totals objects through their shared pointers, so a read
  // shows whatever the table has written to them at that moment.
  object->totalsInc = CInvoiceTotalsDiff::Wrap(object->table->TotalsInc, readOnly);
  object->totalsDec = CInvoiceTotalsDiff::Wrap(object->table->TotalsDec, readOnly);
  // Element i of items is the view of Items[i], built in the same order; AddItem appends a view
  // for each row it adds.
  object->items = CValueCollection::Create();
  for (const std::shared_ptr<ExtendedInvoiceCorrectionItem>& row : object->table->Items)
    AppendToCollection(object->items.p, CExtendedInvoiceCorrectionItem::Wrap(row, readOnly));
  return itf;
}

// These three gets hand out the views built in Wrap without going through RunMember, so two reads
// return the same object.
STDMETHODIMP CInvoiceCorrectionTable::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }

STDMETHODIMP CInvoiceCorrectionTable::get_TotalsInc(IInvoiceTotalsDiff** value) {
  return ReturnObject(totalsInc.p, value);
}

STDMETHODIMP CInvoiceCorrectionTable::get_TotalsDec(IInvoiceTotalsDiff** value) {
  return ReturnObject(totalsDec.p, value);
}

STDMETHODIMP CInvoiceCorrectionTable::get_ManualInitialization(VARIANT_BOOL* value) {
  return RunMember<CInvoiceCorrectionTable>(u"InvoiceCorrectionTable.ManualInitialization", [&] {
    return ReturnValue(ToVariantBool(table->GetManualInitialization()), value);
  });
}

// No read-only test: the mode is switched on a read-only table too.
STDMETHODIMP CInvoiceCorrectionTable::put_ManualInitialization(VARIANT_BOOL value) {
  return RunMember<CInvoiceCorrectionTable>(u"InvoiceCorrectionTable.ManualInitialization", [&] {
    // Only the model flag changes; the totals views and the row views already built stay as they
    // are.
    table->SetManualInitialization(FromVariantBool(value));
    return S_OK;
  });
}

// The row and its view are added before the out pointer is looked at.
STDMETHODIMP CInvoiceCorrectionTable::AddItem(IExtendedInvoiceCorrectionItem** result) {
  return RunMember<CInvoiceCorrectionTable>(u"InvoiceCorrectionTable.AddItem", [&] {
    // The read-only test comes first, so a read-only table fails before the model gets a row and
    // nothing is appended.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedInvoiceCorrectionItem> row =
        AppendToCollection(items.p, CExtendedInvoiceCorrectionItem::Wrap(table->AddItem(), readOnly));
    return ReturnObject(row.p, result);
  });
}

// ---- The two row classes

// The children in the order the rows keep them: the amounts, the values
// after, the values before, the additional infos.
#define ZENDRA_CORRECTION_ROW_WRAP(Class)                                                      \
  object->readOnly = readOnly;                                                                 \
  object->item = std::move(item);                                                              \
  object->amountsInc = CAmountsDiff::Wrap(object->item->AmountsInc, readOnly);                 \
  object->amountsDec = CAmountsDiff::Wrap(object->item->AmountsDec, readOnly);                 \
  object->correctedValues = CInvoiceItemFields::Wrap(object->item->CorrectedValues, readOnly); \
  object->originalValues = CInvoiceItemFields::Wrap(object->item->OriginalValues, readOnly);   \
  object->structedAdditionalInfos = WrapInfos(object->item->StructedAdditionalInfos, readOnly);

// The Name literal is pasted after u"" and before each suffix, so expanding with
// "InvoiceCorrectionItem" gives the context u"InvoiceCorrectionItem.Product". The macro needs each
// class to have item, readOnly and the five kept views. AddStructedAdditionalInfo appends to the
// same collection that WrapInfos built.
#define ZENDRA_CORRECTION_ROW_MEMBERS(Class, Name)                                                                     \
  ZENDRA_CONTENT_TEXT(Class, u"" Name ".Product", item, Product)                                                       \
  STDMETHODIMP Class::get_OriginalValues(IInvoiceItemFields** value) { return ReturnObject(originalValues.p, value); } \
  STDMETHODIMP Class::get_CorrectedValues(IInvoiceItemFields** value) {                                                \
    return ReturnObject(correctedValues.p, value);                                                                     \
  }                                                                                                                    \
  STDMETHODIMP Class::get_AmountsInc(IAmountsDiff** value) { return ReturnObject(amountsInc.p, value); }               \
  STDMETHODIMP Class::get_AmountsDec(IAmountsDiff** value) { return ReturnObject(amountsDec.p, value); }               \
  STDMETHODIMP Class::get_StructedAdditionalInfos(IValueCollection** value) {                                          \
    return ReturnObject(structedAdditionalInfos.p, value);                                                             \
  }                                                                                                                    \
  STDMETHODIMP Class::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {                                    \
    return RunMember<Class>(u"" Name ".AddStructedAdditionalInfo", [&] {                                               \
      ThrowIfReadOnly(readOnly);                                                                                       \
      ATL::CComPtr<IStructedAdditionalInfo> info = CStructedAdditionalInfo::WrapAndAppend(                             \
          structedAdditionalInfos, item->AddStructedAdditionalInfo(), readOnly);                                       \
      return ReturnObject(info.p, result);                                                                             \
    });                                                                                                                \
  }

ATL::CComPtr<IExtendedInvoiceCorrectionItem> CExtendedInvoiceCorrectionItem::Wrap(
    std::shared_ptr<ExtendedInvoiceCorrectionItem> item, bool readOnly) {
  // The shared macro expects locals named object, item and readOnly in scope, and it moves item,
  // so item is empty once the macro has run.
  auto [itf, object] = CreateInstance();
  ZENDRA_CORRECTION_ROW_WRAP(CExtendedInvoiceCorrectionItem)
  return itf;
}

// Expands Product, the four child gets, the infos get and AddStructedAdditionalInfo for the
// extended row; its accounts are defined just below.
ZENDRA_CORRECTION_ROW_MEMBERS(CExtendedInvoiceCorrectionItem, "ExtendedInvoiceCorrectionItem")

// No read-only test: the accounts are written on a read-only row too.
#define ZENDRA_ACCOUNT(Name)                                                                                \
  STDMETHODIMP CExtendedInvoiceCorrectionItem::get_##Name(BSTR* value) {                                    \
    return RunMember<CExtendedInvoiceCorrectionItem>(u"ExtendedInvoiceCorrectionItem." #Name,               \
                                                     [&] { return ReturnText(item->Get##Name(), value); }); \
  }                                                                                                         \
  STDMETHODIMP CExtendedInvoiceCorrectionItem::put_##Name(BSTR value) {                                     \
    return RunMember<CExtendedInvoiceCorrectionItem>(u"ExtendedInvoiceCorrectionItem." #Name, [&] {         \
      item->Set##Name(FromBstr(value));                                                                     \
      return S_OK;                                                                                          \
    });                                                                                                     \
  }
ZENDRA_ACCOUNT(ItemAccountDebit)
ZENDRA_ACCOUNT(ItemAccountCredit)
#undef ZENDRA_ACCOUNT

ATL::CComPtr<IInvoiceCorrectionItem> CInvoiceCorrectionItem::Wrap(std::shared_ptr<InvoiceCorrectionItem> item,
                                                                  bool readOnly) {
  auto [itf, object] = CreateInstance();
  // Same construction as the extended row from the same macro; only the model type differs.
  ZENDRA_CORRECTION_ROW_WRAP(CInvoiceCorrectionItem)
  return itf;
}

ATL::CComVariant CInvoiceCorrectionItem::WrapToVariant(std::shared_ptr<InvoiceCorrectionItem> item, bool readOnly) {
  // Each call builds a new view, so two calls for one row give two objects sharing the same model
  // row.
  return MakeDispatchVariant(Wrap(std::move(item), readOnly));
}

ATL::CComPtr<IInvoiceCorrectionItem> CInvoiceCorrectionItem::WrapAndAppend(IValueCollection* collection,
                                                                           std::shared_ptr<InvoiceCorrectionItem> item,
                                                                           bool readOnly) {
  // The new view is appended to the given collection, and the same pointer is returned to the
  // caller.
  return AppendToCollection(collection, Wrap(std::move(item), readOnly));
}

// Expands the shared row members for the plain row, which has no accounts.
ZENDRA_CORRECTION_ROW_MEMBERS(CInvoiceCorrectionItem, "InvoiceCorrectionItem")

#undef ZENDRA_CORRECTION_ROW_MEMBERS
#undef ZENDRA_CORRECTION_ROW_WRAP

// ---- CInvoiceItemFields

ATL::CComPtr<IInvoiceItemFields> CInvoiceItemFields::Wrap(std::shared_ptr<ItemFields> fields, bool readOnly) {
  auto [itf, object] = CreateInstance();
  // Field views hold no children; every member reads and writes fields directly.
  object->readOnly = readOnly;
  object->fields = std::move(fields);
  return itf;
}

STDMETHODIMP CInvoiceItemFields::put_Excise(BSTR value) {
  return RunContentPut<CInvoiceItemFields>(u"InvoiceItemFields.Excise", readOnly, [&] {
    std::string text = FromBstr(value);
    namespace utils = core::zendra::content::old::utils;
    // The check is given ClearNoValueMarker's result for kNoExciseMarker, so the text it tests can
    // differ from the text passed to SetExcise.
    CheckFollowedText(*fields, utils::ClearNoValueMarker(text, utils::kNoExciseMarker));
    // The move comes after the check, so a text the check rejects is never stored.
    fields->SetExcise(std::move(text), true);
  });
}

STDMETHODIMP CInvoiceItemFields::get_Excise(BSTR* value) {
  // The get takes no read-only flag; only the puts pass readOnly.
  return RunMember<CInvoiceItemFields>(u"InvoiceItemFields.Excise",
                                       [&] { return ReturnText(fields->GetExcise(), value); });
}

// These four go through the shared content macros and get no follower check in this file, unlike
// the excise and the three amounts below.
ZENDRA_CONTENT_TEXT(CInvoiceItemFields, u"InvoiceItemFields.UnitCode", fields, UnitCode)
ZENDRA_CONTENT_ENUM(CInvoiceItemFields, u"InvoiceItemFields.TaxRate", fields, TaxRate)
ZENDRA_CONTENT_NUMBER(CInvoiceItemFields, u"InvoiceItemFields.Quantity", fields, Quantity)
ZENDRA_CONTENT_NUMBER(CInvoiceItemFields, u"InvoiceItemFields.Price", fields, Price)

// A number is written with "%f", which any follower reads; a text is checked
// first.
#define ZENDRA_PUBLISHED(Name, GetContext)                                                                   \
  STDMETHODIMP CInvoiceItemFields::put_##Name(VARIANT value) {                                               \
    return RunContentPut<CInvoiceItemFields>(u"InvoiceItemFields." #Name, readOnly, [&] {                    \
      PutAmount(                                                                                             \
          value, AmountKind::NumberWithTextInput, [&](double number) { fields->Set##Name(number); },         \
          [&](const std::string& text) {                                                                     \
            CheckFollowedText(*fields, text);                                                                \
            fields->Set##Name(text);                                                                         \
          });                                                                                                \
    });                                                                                                      \
  }                                                                                                          \
  STDMETHODIMP CInvoiceItemFields::get_##Name(VARIANT* value) {                                              \
    return RunMember<CInvoiceItemFields>(GetContext, [&] { return GetAmount(fields->Get##Name(), value); }); \
  }
ZENDRA_PUBLISHED(TotalWithVatExcluded, u"InvoiceItemFields.TotalWithVatExcluded")
ZENDRA_PUBLISHED(Vat, u"InvoiceItemFields.Vat")
// The get of the total reports under the class's own name.
ZENDRA_PUBLISHED(Total, u"CInvoiceItemFields.Total")
#undef ZENDRA_PUBLISHED

// ---- CInvoiceTotalsDiff

ATL::CComPtr<IInvoiceTotalsDiff> CInvoiceTotalsDiff::Wrap(std::shared_ptr<TotalsDiff> totals, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  // Totals views hold only the shared model object, so the table model and the host write to one
  // place.
  object->totals = std::move(totals);
  return itf;
}

// The model's text setter reads the text as stod does and keeps the old
// value when it fails.
ZENDRA_CONTENT_NUMBER(CInvoiceTotalsDiff, u"InvoiceTotalsDiff.TotalWithVatExcluded", totals, TotalWithVatExcluded)
ZENDRA_CONTENT_NUMBER(CInvoiceTotalsDiff, u"InvoiceTotalsDiff.Vat", totals, Vat)
ZENDRA_CONTENT_NUMBER(CInvoiceTotalsDiff, u"InvoiceTotalsDiff.Total", totals, Total)
