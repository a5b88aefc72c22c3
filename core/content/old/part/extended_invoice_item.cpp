/*
 * Converts one line of the invoice table between its proto message and the struct, and supplies
 * the setters that take doubles or need cleaning. FromProto fills the struct through its setters,
 * so every field it copies also turns on that field's presence bit. ToProto reads those bits back
 * to decide which texts to write. Numeric setters turn a double into a decimal text before storing
 * it, so amounts are held only as strings: quantity, price and to-release keep eleven decimals,
 * money amounts two. Customs declarations and additional infos are shared_ptr parts that convert
 * themselves with their own FromProto and ToProto.
 */
#include "core/content/old/part/extended_invoice_item.h"

#include "core/content/closed_enum.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/part/custom_declaration.h"
#include "core/content/old/utils/item_texts.h"
#include "foundation/core/utils/string/conversions.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;

}  // namespace

void ExtendedInvoiceItem::FromProto(const Zendra::Api::Proto::Invoicing::ExtendedInvoiceItem& message,
                                    ExtendedInvoiceItem& item) {
  // Fields the message lacks leave both the stored value and its bit untouched, so FromProto on an
  // item that is already filled keeps its earlier values.
  if (message.has_product()) item.SetProduct(message.product());
  if (message.has_unitcode()) item.SetUnitCode(message.unitcode());
  if (message.has_unitname()) item.SetUnitName(message.unitname());
  if (message.has_quantity()) item.SetQuantity(message.quantity());
  if (message.has_price()) item.SetPrice(message.price());
  if (message.has_excise()) item.SetExcise(message.excise());
  // The tax rate is copied unconditionally, so kTaxRate is on after every FromProto; an absent
  // rate arrives as the message's default.
  item.SetTaxRate(message.taxrate());
  if (message.has_subtotalwithvatexcluded()) item.SetSubtotalWithVatExcluded(message.subtotalwithvatexcluded());
  if (message.has_vat()) item.SetVat(message.vat());
  if (message.has_subtotal()) item.SetSubtotal(message.subtotal());
  // Declarations are appended after any the item already holds and filled in place. Calling
  // FromProto twice therefore duplicates them.
  for (const auto& declaration : message.customsdeclarations())
    CustomDeclaration::FromProto(declaration, *item.AddCustomDeclaration());
  // The item mark has neither a has_ check nor a bit, so an absent mark overwrites the stored one
  // with the message's default.
  item.SetItemMark(message.itemmark());
  if (message.has_additionalproperty()) item.SetAdditionalProperty(message.additionalproperty());
  if (message.has_vendorcode()) item.SetVendorCode(message.vendorcode());
  if (message.has_torelease()) item.SetToRelease(message.torelease());
  if (message.has_accountdebit()) item.SetAccountDebit(message.accountdebit());
  if (message.has_accountcredit()) item.SetAccountCredit(message.accountcredit());
  for (const auto& info : message.additionalinfos())
    StructedAdditionalInfo::FromProto(info, *item.AddStructedAdditionalInfo());
}

void ExtendedInvoiceItem::ToProto(Zendra::Api::Proto::Invoicing::ExtendedInvoiceItem& message) const {
  namespace invoicing = Zendra::Api::Proto::Invoicing;
  // Both codes are checked before the message is touched.
  const auto taxRate = ToClosedEnum<invoicing::TaxRate>(TaxRate, invoicing::TaxRate_IsValid);
  const auto itemMark = ToClosedEnum<invoicing::ItemMark>(ItemMark, invoicing::ItemMark_IsValid);
  // The kTaxRate bit is never consulted here; taxRate and itemMark were converted above whatever
  // the bits say.
  if (presence & kProduct) message.set_product(Product);
  if (presence & kUnitCode) message.set_unitcode(UnitCode);
  if (presence & kUnitName) message.set_unitname(UnitName);
  if (presence & kQuantity) message.set_quantity(Quantity);
  if (presence & kPrice) message.set_price(Price);
  if (presence & kExcise) message.set_excise(Excise);
  // An item never given a rate still writes one: its default 0 passes through the same enum check.
  message.set_taxrate(taxRate);
  if (presence & kSubtotalWithVatExcluded) message.set_subtotalwithvatexcluded(SubtotalWithVatExcluded);
  if (presence & kVat) message.set_vat(Vat);
  if (presence & kSubtotal) message.set_subtotal(Subtotal);
  // Declarations are written in vector order, each as a new repeated entry.
  for (const auto& declaration : CustomDeclarations) declaration->ToProto(*message.add_customsdeclarations());
  message.set_itemmark(itemMark);
  if (presence & kAdditionalProperty) message.set_additionalproperty(AdditionalProperty);
  if (presence & kVendorCode) message.set_vendorcode(VendorCode);
  if (presence & kToRelease) message.set_torelease(ToRelease);
  if (presence & kAccountDebit) message.set_accountdebit(AccountDebit);
  if (presence & kAccountCredit) message.set_accountcredit(AccountCredit);
  for (const auto& info : StructedAdditionalInfos) info->ToProto(*message.add_additionalinfos());
}

void ExtendedInvoiceItem::SetQuantity(double value) { SetQuantity(DoubleToString(value, 11, false)); }

void ExtendedInvoiceItem::SetPrice(double value) { SetPrice(DoubleToString(value, 11, false)); }

void ExtendedInvoiceItem::SetExcise(std::string text) {
  Set(Excise, utils::ClearNoValueMarker(std::move(text), utils::kNoExciseMarker), kExcise);
}

// Money amounts use two decimals, against eleven for quantity, price and to-release.
void ExtendedInvoiceItem::SetSubtotalWithVatExcluded(double value) {
  SetSubtotalWithVatExcluded(DoubleToString(value, 2, false));
}

void ExtendedInvoiceItem::SetVat(double value) { SetVat(DoubleToString(value, 2, false)); }

void ExtendedInvoiceItem::SetSubtotal(double value) { SetSubtotal(DoubleToString(value, 2, false)); }

void ExtendedInvoiceItem::SetToRelease(double value) { SetToRelease(DoubleToString(value, 11, false)); }

// emplace_back returns the new element, and returning it copies the shared_ptr. The caller
// therefore fills the same declaration that the vector already holds.
std::shared_ptr<CustomDeclaration> ExtendedInvoiceItem::AddCustomDeclaration() {
  return CustomDeclarations.emplace_back(std::make_shared<CustomDeclaration>());
}

std::shared_ptr<StructedAdditionalInfo> ExtendedInvoiceItem::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

}  // namespace core::zendra::content::old::part
