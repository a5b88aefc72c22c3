/*
 * Converts Act552 work descriptions and their lines to and from their messages. Each class has
 * tables that pair members with message accessors, and ReadPresent and WritePresent move only the
 * fields that are present. A description reads its texts and dates and then appends one item per
 * message item. Double setters format amounts as text before storing them. On read, ReadTaxRate
 * rewrites an 18 % code according to the line's VAT text.
 */
#include "core/content/old/part/act552_work_description.h"

#include <cmath>

#include "core/content/closed_enum.h"
#include "core/content/old/part/tax_rate.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using core::utils::string::DoubleToString;

// The false argument gives the trimmed form described in the header. For example, 12.50 at two
// decimals becomes "12.5" and 3.00 becomes "3".
std::string Decimals(double value, int precision) { return DoubleToString(value, precision, false); }

using Item = invoicing::AcceptanceCertificate552WorkItem;
// Item texts include the two account fields, which follow TaxRate in the class but have their own
// presence bits.
const utils::TextField<Act552WorkItem, Item> kItemTexts[] = {
    ZENDRA_FIELD(Act552WorkItem, Item, Name, name),
    ZENDRA_FIELD(Act552WorkItem, Item, Description, description),
    ZENDRA_FIELD(Act552WorkItem, Item, UnitCode, unitcode),
    ZENDRA_FIELD(Act552WorkItem, Item, UnitName, unitname),
    ZENDRA_FIELD(Act552WorkItem, Item, Price, price),
    ZENDRA_FIELD(Act552WorkItem, Item, Quantity, quantity),
    ZENDRA_FIELD(Act552WorkItem, Item, SubtotalWithVatExcluded, subtotalwithvatexcluded),
    ZENDRA_FIELD(Act552WorkItem, Item, Vat, vat),
    ZENDRA_FIELD(Act552WorkItem, Item, Subtotal, subtotal),
    ZENDRA_FIELD(Act552WorkItem, Item, ItemAccountDebit, itemaccountdebit),
    ZENDRA_FIELD(Act552WorkItem, Item, ItemAccountCredit, itemaccountcredit),
};

using Work = invoicing::AcceptanceCertificate552WorkDescription;
const utils::TextField<Act552WorkDescription, Work> kWorkTexts[] = {
    ZENDRA_FIELD(Act552WorkDescription, Work, TotalWithVatExcluded, totalwithvatexcluded),
    ZENDRA_FIELD(Act552WorkDescription, Work, TotalVat, totalvat),
    ZENDRA_FIELD(Act552WorkDescription, Work, Total, total),
};
const utils::DateField<Act552WorkDescription, Work> kWorkDates[] = {
    ZENDRA_FIELD(Act552WorkDescription, Work, StartingDate, startingdate),
    ZENDRA_FIELD(Act552WorkDescription, Work, CompletionDate, completiondate),
};

// The service sends 18 % for lines whose VAT says otherwise: none at all, or
// a zero amount (0 %).
std::int32_t ReadTaxRate(const Item& message) {
  const std::int32_t code = message.taxrate();
  // Any code other than 18 % is kept unchanged. For example, code 1 returns 1 whatever the VAT
  // text says.
  if (code != TaxRate::Percent_18) return code;
  // An 18 % line with an empty VAT text becomes NoVat (0).
  if (message.vat().empty()) return TaxRate::NoVat;
  // A VAT text such as "0.00" parses to 0, which lies within 2.22e-16 of zero, so the line becomes
  // 0 % (1). A text such as "18.5" keeps 18 %. Stod throws on text that is not a number.
  if (std::fabs(core::utils::string::Stod(message.vat())) <= 2.220446049250313e-16) return TaxRate::Percent_0;
  return code;
}

}  // namespace

// Price and quantity keep eleven decimals, while the other amounts keep two.
void Act552WorkItem::SetPrice(double value) { SetPrice(Decimals(value, 11)); }
void Act552WorkItem::SetQuantity(double value) { SetQuantity(Decimals(value, 11)); }
void Act552WorkItem::SetSubtotalWithVatExcluded(double value) { SetSubtotalWithVatExcluded(Decimals(value, 2)); }
void Act552WorkItem::SetVat(double value) { SetVat(Decimals(value, 2)); }
void Act552WorkItem::SetSubtotal(double value) { SetSubtotal(Decimals(value, 2)); }

std::shared_ptr<StructedAdditionalInfo> Act552WorkItem::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

void Act552WorkItem::FromProto(const Item& message, Act552WorkItem& item) {
  utils::ReadPresent(message, item, kItemTexts);
  for (const auto& entry : message.additionalinfos())
    StructedAdditionalInfo::FromProto(entry, *item.AddStructedAdditionalInfo());
  // Read after the texts, and only when the message has a rate; otherwise the item keeps whatever
  // TaxRate it already holds.
  if (message.has_taxrate()) item.SetTaxRate(ReadTaxRate(message));
}

void Act552WorkItem::ToProto(Item& message) const {
  // The conversion runs first, so a rate that is not a member of the message enum throws before
  // any field is written.
  const auto rate = ToClosedEnum<invoicing::TaxRate>(TaxRate, invoicing::TaxRate_IsValid);
  utils::WritePresent(*this, message, kItemTexts);
  for (const auto& entry : StructedAdditionalInfos) entry->ToProto(*message.add_additionalinfos());
  // The rate has no presence bit and is always set, even when it is 0.
  message.set_taxrate(rate);
}

void Act552WorkDescription::SetTotalWithVatExcluded(double value) { SetTotalWithVatExcluded(Decimals(value, 2)); }
void Act552WorkDescription::SetTotalVat(double value) { SetTotalVat(Decimals(value, 2)); }
void Act552WorkDescription::SetTotal(double value) { SetTotal(Decimals(value, 2)); }

std::shared_ptr<Act552WorkItem> Act552WorkDescription::AddItem() {
  return Items.emplace_back(std::make_shared<Act552WorkItem>());
}

void Act552WorkDescription::FromProto(const Work& message, Act552WorkDescription& work) {
  utils::ReadPresent(message, work, kWorkTexts);
  utils::ReadPresent(message, work, kWorkDates, core::utils::DateTime::kUnspecified);
  // Items are appended, so items already in the description are kept.
  for (const auto& item : message.items()) Act552WorkItem::FromProto(item, *work.AddItem());
}

void Act552WorkDescription::ToProto(Work& message) const {
  utils::WritePresent(*this, message, kWorkTexts);
  utils::WritePresent(*this, message, kWorkDates);
  // Each item is written into a new element, in the stored order.
  for (const auto& item : Items) item->ToProto(*message.add_items());
}

}  // namespace core::zendra::content::old::part
