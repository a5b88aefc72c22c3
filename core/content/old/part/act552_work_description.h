#pragma once

// A block of works of an Act552 act with its period, totals and lines.
// Amounts are texts; a double is written with two decimals (price and
// quantity eleven), trailing zeros and then a bare point removed.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class AcceptanceCertificate552WorkDescription;
class AcceptanceCertificate552WorkItem;
}  // namespace Zendra::Api::Proto::Invoicing

namespace core::zendra::content::old::part {

class Act552WorkItem {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(Name, 0x1)
  ZENDRA_PRESENT_TEXT(Description, 0x2)
  ZENDRA_PRESENT_TEXT(UnitCode, 0x4)
  ZENDRA_PRESENT_TEXT(UnitName, 0x8)
  ZENDRA_PRESENT_TEXT(Price, 0x10)
  ZENDRA_PRESENT_TEXT(Quantity, 0x20)
  ZENDRA_PRESENT_TEXT(SubtotalWithVatExcluded, 0x40)
  ZENDRA_PRESENT_TEXT(Vat, 0x80)
  ZENDRA_PRESENT_TEXT(Subtotal, 0x100)

 public:
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;
  // The VAT-rate code (part::TaxRate); no presence bit, always sent.
  std::int32_t TaxRate = 0;
  ZENDRA_PRESENT_TEXT(ItemAccountDebit, 0x200)
  ZENDRA_PRESENT_TEXT(ItemAccountCredit, 0x400)

 public:
  std::int32_t GetTaxRate() const { return TaxRate; }
  void SetTaxRate(std::int32_t code) { TaxRate = code; }
  void SetPrice(double value);                    // 11 decimals
  void SetQuantity(double value);                 // 11 decimals
  void SetSubtotalWithVatExcluded(double value);  // 2 decimals
  void SetVat(double value);                      // 2 decimals
  void SetSubtotal(double value);                 // 2 decimals

  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  // Each field the message has, with its bit. A tax rate the message lacks
  // leaves 0 (not the message's default); a present code 3 (18 %) becomes 0
  // when the VAT text is empty and 1 (0 %) when it is a zero amount. A VAT
  // text that is not a number raises std::invalid_argument "invalid stod
  // argument", one out of range std::out_of_range "stod argument out of
  // range".
  static void FromProto(const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552WorkItem& message,
                        Act552WorkItem& item);
  // The present fields, the structured information and the tax rate; a rate
  // outside the message's enum raises E_UNSUPPORTED_ENUM_VALUE before
  // anything is written.
  void ToProto(Zendra::Api::Proto::Invoicing::AcceptanceCertificate552WorkItem& message) const;
};

class Act552WorkDescription {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_DATE(StartingDate, 0x1)
  ZENDRA_PRESENT_DATE(CompletionDate, 0x2)
  ZENDRA_PRESENT_TEXT(TotalWithVatExcluded, 0x4)
  ZENDRA_PRESENT_TEXT(TotalVat, 0x8)
  ZENDRA_PRESENT_TEXT(Total, 0x10)

 public:
  std::vector<std::shared_ptr<Act552WorkItem>> Items;

  void SetTotalWithVatExcluded(double value);  // 2 decimals
  void SetTotalVat(double value);              // 2 decimals
  void SetTotal(double value);                 // 2 decimals

  std::vector<std::shared_ptr<Act552WorkItem>>& GetItems() { return Items; }
  std::shared_ptr<Act552WorkItem> AddItem();

  static void FromProto(const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552WorkDescription& message,
                        Act552WorkDescription& work);
  void ToProto(Zendra::Api::Proto::Invoicing::AcceptanceCertificate552WorkDescription& message) const;
};

}  // namespace core::zendra::content::old::part
