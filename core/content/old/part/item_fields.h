#pragma once

// The amounts of one side (before or after) of an invoice correction line,
// kept as texts. Setting the total, the amount without VAT, the VAT or (when
// asked) the excise publishes the change to the line and the table that
// subscribed, after the new text is stored; what a subscriber raises
// propagates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class CorrectableInvoiceItemFields;
}

namespace core::zendra::content::old::part {

class ItemFields : public utils::IItemPublisher {
 public:
  // The amounts whose differences a line recomputes.
  enum class Amount { TotalWithVatExcluded, Vat, Total };

  // Fills `fields` from each field the message has; publishes nothing.
  static void FromProto(const Zendra::Api::Proto::Invoicing::CorrectableInvoiceItemFields& message, ItemFields& fields);
  // The texts that are not empty; the tax rate always. A code outside the
  // message's enum raises E_UNSUPPORTED_ENUM_VALUE.
  void ToProto(Zendra::Api::Proto::Invoicing::CorrectableInvoiceItemFields& message) const;

  void Subscribe(std::weak_ptr<utils::IItemSubscriber> subscriber) override;
  void Publish(const std::string& field) override;
  // Whether a change of a published field reaches a line or a table.
  bool IsFollowed() const { return subscribers_.AnyAlive(); }

  const std::string& GetUnitCode() const { return UnitCode; }
  const std::string& GetExcise() const { return Excise; }
  const std::string& GetQuantity() const { return Quantity; }
  const std::string& GetPrice() const { return Price; }
  const std::string& GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  const std::string& GetVat() const { return Vat; }
  const std::string& GetTotal() const { return Total; }
  std::int32_t GetTaxRate() const { return TaxRate; }
  // The amount's text read as stod reads it, the empty text as 0; a text
  // without a number raises the stod errors. A short text is read once
  // while it stays the same.
  double ReadAmount(Amount amount) const;

  void SetUnitCode(std::string text) { UnitCode = std::move(text); }
  void SetQuantity(std::string text) { Quantity = std::move(text); }
  // Three decimals, trailing zeros dropped.
  void SetQuantity(double value);
  void SetPrice(std::string text) { Price = std::move(text); }
  // Two decimals kept.
  void SetPrice(double value);
  void SetTaxRate(std::int32_t code) { TaxRate = code; }
  // Then publishes "subtotal"; a double is written with six decimals, as
  // "%f" writes it in the "C" locale (80 stores "80.000000").
  void SetTotal(std::string text);
  void SetTotal(double value);
  // Then publishes "subtotalWithVatExcluded".
  void SetTotalWithVatExcluded(std::string text);
  void SetTotalWithVatExcluded(double value);
  // Then publishes "vat".
  void SetVat(std::string text);
  void SetVat(double value);
  // "без акциза" in any letter case stores the empty text; then publishes
  // "excise" only when `publish` is true.
  void SetExcise(std::string text, bool publish);

  std::string UnitCode;
  std::string Excise;
  std::string Quantity;
  std::string Price;
  std::string TotalWithVatExcluded;
  std::string Vat;
  std::string Total;
  std::int32_t TaxRate = 0;

 private:
  // The last short text read of each amount and its number: every set
  // recomputes a line from the texts on both sides, of which only one has
  // changed. Kept beside the text rather than in place of it, because the
  // texts are open to writes that go around the setters.
  struct ReadText {
    static constexpr std::size_t kCapacity = 15;
    char text[kCapacity];
    std::uint8_t size = kCapacity + 1;  // none yet
    double value = 0;
  };

  utils::Subscribers<utils::IItemSubscriber> subscribers_;
  mutable ReadText read_[3];
};

}  // namespace core::zendra::content::old::part
