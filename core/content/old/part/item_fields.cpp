/*
 * Keeps one side of a correction line's amounts as texts, converts them from and to the service's
 * message, and tells subscribers when a published amount changes. The text setters of the total,
 * the amount without VAT and the VAT store the text and then call Publish with a fixed field name.
 * The double setters format with six decimals and go through those text setters. ReadAmount turns
 * a text into a number and keeps, per amount, a copy of the last short text with its value, so
 * repeated reads of an unchanged text skip Stod.
 */
#include "core/content/old/part/item_fields.h"

#include <cstring>

#include "core/content/closed_enum.h"
#include "core/content/old/utils/item_texts.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;

// As std::to_string writes a double ("%f"), in the "C" locale.
std::string SixDecimals(double value) { return DoubleToString(value, 6, true); }

// The names published, made once: the longest would take an allocation on
// every set.
const std::string kSubtotalField = "subtotal";
const std::string kSubtotalWithVatExcludedField = "subtotalWithVatExcluded";
const std::string kVatField = "vat";
const std::string kExciseField = "excise";

}  // namespace

void ItemFields::FromProto(const Zendra::Api::Proto::Invoicing::CorrectableInvoiceItemFields& message,
                           ItemFields& fields) {
  // Fields are assigned directly, bypassing the setters, so nothing is published and an excise
  // marker is kept as given.
  if (message.has_unitcode()) fields.UnitCode = message.unitcode();
  if (message.has_quantity()) fields.Quantity = message.quantity();
  if (message.has_price()) fields.Price = message.price();
  if (message.has_excise()) fields.Excise = message.excise();
  if (message.has_taxrate()) fields.TaxRate = message.taxrate();
  if (message.has_totalwithvatexcluded()) fields.TotalWithVatExcluded = message.totalwithvatexcluded();
  if (message.has_vat()) fields.Vat = message.vat();
  if (message.has_total()) fields.Total = message.total();
}

void ItemFields::ToProto(Zendra::Api::Proto::Invoicing::CorrectableInvoiceItemFields& message) const {
  namespace invoicing = Zendra::Api::Proto::Invoicing;
  // The tax rate is converted before any field is written, so if the conversion raises, the
  // message is left as it was.
  const auto taxRate = ToClosedEnum<invoicing::TaxRate>(TaxRate, invoicing::TaxRate_IsValid);
  if (!UnitCode.empty()) message.set_unitcode(UnitCode);
  if (!Quantity.empty()) message.set_quantity(Quantity);
  if (!Price.empty()) message.set_price(Price);
  if (!Excise.empty()) message.set_excise(Excise);
  message.set_taxrate(taxRate);
  if (!TotalWithVatExcluded.empty()) message.set_totalwithvatexcluded(TotalWithVatExcluded);
  if (!Vat.empty()) message.set_vat(Vat);
  if (!Total.empty()) message.set_total(Total);
}

double ItemFields::ReadAmount(Amount amount) const {
  // Total and Vat are matched by name; any other value reads TotalWithVatExcluded.
  const std::string& text = amount == Amount::Total ? Total : amount == Amount::Vat ? Vat : TotalWithVatExcluded;
  if (text.empty()) return 0.0;
  // A text longer than 15 characters is parsed on every read and never cached. "1234567890.123456"
  // has 17 characters.
  if (text.size() > ReadText::kCapacity) return core::utils::string::Stod(text);
  // The enumerator order gives the slot: TotalWithVatExcluded 0, Vat 1, Total 2.
  ReadText& read = read_[static_cast<int>(amount)];
  // The initial size 16 never equals a text of at most 15 characters, so the first read always
  // parses.
  if (read.size == text.size() && std::memcmp(read.text, text.data(), text.size()) == 0) return read.value;
  // The cache is updated only after Stod succeeds; if Stod throws, the previous entry stays.
  const double value = core::utils::string::Stod(text);
  std::memcpy(read.text, text.data(), text.size());
  read.size = static_cast<std::uint8_t>(text.size());
  read.value = value;
  return value;
}

void ItemFields::Subscribe(std::weak_ptr<utils::IItemSubscriber> subscriber) {
  subscribers_.Add(std::move(subscriber));
}

void ItemFields::Publish(const std::string& field) {
  // Subscribers receive only the field name and must read the new value themselves.
  subscribers_.Notify([&field](utils::IItemSubscriber& subscriber) { subscriber.OnItemChanged(field); });
}

void ItemFields::SetQuantity(double value) { Quantity = DoubleToString(value, 3, false); }

void ItemFields::SetPrice(double value) { Price = DoubleToString(value, 2, true); }

void ItemFields::SetTotal(std::string text) {
  Total = std::move(text);
  // Published after the text is stored, so a subscriber reading the amount sees the new text.
  Publish(kSubtotalField);
}

void ItemFields::SetTotal(double value) { SetTotal(SixDecimals(value)); }

void ItemFields::SetTotalWithVatExcluded(std::string text) {
  TotalWithVatExcluded = std::move(text);
  Publish(kSubtotalWithVatExcludedField);
}

void ItemFields::SetTotalWithVatExcluded(double value) { SetTotalWithVatExcluded(SixDecimals(value)); }

void ItemFields::SetVat(std::string text) {
  Vat = std::move(text);
  Publish(kVatField);
}

void ItemFields::SetVat(double value) { SetVat(SixDecimals(value)); }

void ItemFields::SetExcise(std::string text, bool publish) {
  // SetExcise publishes only when asked.
  Excise = utils::ClearNoValueMarker(std::move(text), utils::kNoExciseMarker);
  if (publish) Publish(kExciseField);
}

}  // namespace core::zendra::content::old::part
