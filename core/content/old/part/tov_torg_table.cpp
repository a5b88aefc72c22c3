/*
 * Goods lines and the table of a TovTorg document keep their numbers as texts. Each double setter
 * formats the value with a fixed number of decimals, trims trailing zeros and stores it through
 * the text setter of the same name. Conversion to and from the proto message goes through two
 * tables that pair each text member with its message field, with only present fields copied. Items
 * and additional info are held by shared pointer and converted in order. The tax rate travels
 * separately and is written only when its presence bit is set.
 */
#include "core/content/old/part/tov_torg_table.h"

#include "core/content/closed_enum.h"
#include "foundation/core/utils/string/conversions.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using core::utils::string::DoubleToString;

// Trailing zeros and then a bare point removed.
std::string Decimals(double value, int precision) { return DoubleToString(value, precision, false); }

using Item = invoicing::TovTorgItem;
// Pairs each item text with its message field for ReadPresent and WritePresent; a new text field
// needs an entry here.
const utils::TextField<TovTorgItem, Item> kItemTexts[] = {
    ZENDRA_FIELD(TovTorgItem, Item, Product, product),
    ZENDRA_FIELD(TovTorgItem, Item, Feature, feature),
    ZENDRA_FIELD(TovTorgItem, Item, Sort, sort),
    ZENDRA_FIELD(TovTorgItem, Item, VendorCode, vendorcode),
    ZENDRA_FIELD(TovTorgItem, Item, ProductCode, productcode),
    ZENDRA_FIELD(TovTorgItem, Item, UnitName, unitname),
    ZENDRA_FIELD(TovTorgItem, Item, Unit, unit),
    ZENDRA_FIELD(TovTorgItem, Item, PackageType, packagetype),
    ZENDRA_FIELD(TovTorgItem, Item, QuantityInPack, quantityinpack),
    ZENDRA_FIELD(TovTorgItem, Item, Quantity, quantity),
    ZENDRA_FIELD(TovTorgItem, Item, Gross, gross),
    ZENDRA_FIELD(TovTorgItem, Item, Net, net),
    ZENDRA_FIELD(TovTorgItem, Item, ItemToRelease, itemtorelease),
    ZENDRA_FIELD(TovTorgItem, Item, Price, price),
    ZENDRA_FIELD(TovTorgItem, Item, SubtotalWithVatExcluded, subtotalwithvatexcluded),
    ZENDRA_FIELD(TovTorgItem, Item, Vat, vat),
    ZENDRA_FIELD(TovTorgItem, Item, Subtotal, subtotal),
    ZENDRA_FIELD(TovTorgItem, Item, ItemAccountDebit, itemaccountdebit),
    ZENDRA_FIELD(TovTorgItem, Item, ItemAccountCredit, itemaccountcredit),
};

using Table = invoicing::TovTorgTable;
// The same pairing for the table's totals. Items are converted separately.
const utils::TextField<TovTorgTable, Table> kTableTexts[] = {
    ZENDRA_FIELD(TovTorgTable, Table, TotalQuantity, totalquantity),
    ZENDRA_FIELD(TovTorgTable, Table, TotalGross, totalgross),
    ZENDRA_FIELD(TovTorgTable, Table, TotalNet, totalnet),
    ZENDRA_FIELD(TovTorgTable, Table, TotalWithVatExcluded, totalwithvatexcluded),
    ZENDRA_FIELD(TovTorgTable, Table, TotalVat, totalvat),
    ZENDRA_FIELD(TovTorgTable, Table, Total, total),
};

}  // namespace

void TovTorgItem::SetQuantityInPack(double value) { SetQuantityInPack(Decimals(value, 3)); }
// Quantities take no decimals; gross takes three, and net, item to release and price take eleven.
// For example, SetGross(1.5) stores "1.5".
void TovTorgItem::SetQuantity(double value) { SetQuantity(Decimals(value, 0)); }
void TovTorgItem::SetGross(double value) { SetGross(Decimals(value, 3)); }
void TovTorgItem::SetNet(double value) { SetNet(Decimals(value, 11)); }
void TovTorgItem::SetItemToRelease(double value) { SetItemToRelease(Decimals(value, 11)); }
void TovTorgItem::SetPrice(double value) { SetPrice(Decimals(value, 11)); }
// Money takes two decimals.
void TovTorgItem::SetSubtotalWithVatExcluded(double value) { SetSubtotalWithVatExcluded(Decimals(value, 2)); }
void TovTorgItem::SetVat(double value) { SetVat(Decimals(value, 2)); }
void TovTorgItem::SetSubtotal(double value) { SetSubtotal(Decimals(value, 2)); }

std::shared_ptr<StructedAdditionalInfo> TovTorgItem::AddStructedAdditionalInfo() {
  // emplace_back returns the stored pointer, so the caller fills the entry that is already in the
  // list.
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

void TovTorgItem::FromProto(const Item& message, TovTorgItem& item) {
  utils::ReadPresent(message, item, kItemTexts);
  // A message without a tax rate passes 0.
  item.SetTaxRate(message.has_taxrate() ? message.taxrate() : 0);
  for (const auto& entry : message.additionalinfos())
    StructedAdditionalInfo::FromProto(entry, *item.AddStructedAdditionalInfo());
}

void TovTorgItem::ToProto(Item& message) const {
  // Written only when the presence bit is set, as a value checked against the proto enum.
  if (presence & kTaxRate) message.set_taxrate(ToClosedEnum<invoicing::TaxRate>(TaxRate, invoicing::TaxRate_IsValid));
  utils::WritePresent(*this, message, kItemTexts);
  // Each additional info is appended in stored order.
  for (const auto& entry : StructedAdditionalInfos) entry->ToProto(*message.add_additionalinfos());
}

// The totals use the same decimals as the matching item fields.
void TovTorgTable::SetTotalQuantity(double value) { SetTotalQuantity(Decimals(value, 0)); }
void TovTorgTable::SetTotalGross(double value) { SetTotalGross(Decimals(value, 3)); }
void TovTorgTable::SetTotalNet(double value) { SetTotalNet(Decimals(value, 11)); }
void TovTorgTable::SetTotalWithVatExcluded(double value) { SetTotalWithVatExcluded(Decimals(value, 2)); }
void TovTorgTable::SetTotalVat(double value) { SetTotalVat(Decimals(value, 2)); }
void TovTorgTable::SetTotal(double value) { SetTotal(Decimals(value, 2)); }

// The returned pointer shares ownership with the new entry in Items.
std::shared_ptr<TovTorgItem> TovTorgTable::AddItem() { return Items.emplace_back(std::make_shared<TovTorgItem>()); }

bool TovTorgTable::IsEmpty() const {
  // A table is empty only with no items and every total text empty.
  return Items.empty() && TotalQuantity.empty() && TotalGross.empty() && TotalNet.empty() &&
         TotalWithVatExcluded.empty() && TotalVat.empty() && Total.empty();
}

void TovTorgTable::FromProto(const Table& message, TovTorgTable& table) {
  // Items are appended after any the table already has; nothing is cleared first.
  for (const auto& item : message.items()) TovTorgItem::FromProto(item, *table.AddItem());
  utils::ReadPresent(message, table, kTableTexts);
}

void TovTorgTable::ToProto(Table& message) const {
  // Items are written first, in stored order, then the present totals.
  for (const auto& item : Items) item->ToProto(*message.add_items());
  utils::WritePresent(*this, message, kTableTexts);
}

}  // namespace core::zendra::content::old::part
