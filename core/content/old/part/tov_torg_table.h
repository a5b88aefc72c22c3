#pragma once

// The goods table of a TovTorg waybill. Amounts and quantities are texts; the
// numeric setters write a double with the field's decimals, trailing zeros
// and then a bare point removed. Lines publish nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class TovTorgItem;
class TovTorgTable;
}  // namespace Zendra::Api::Proto::Invoicing

namespace core::zendra::content::old::part {

class TovTorgItem {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(Product, 0x1)
  ZENDRA_PRESENT_TEXT(Feature, 0x2)
  ZENDRA_PRESENT_TEXT(Sort, 0x4)
  ZENDRA_PRESENT_TEXT(VendorCode, 0x8)
  ZENDRA_PRESENT_TEXT(ProductCode, 0x10)
  ZENDRA_PRESENT_TEXT(UnitName, 0x20)
  ZENDRA_PRESENT_TEXT(Unit, 0x40)
  ZENDRA_PRESENT_TEXT(PackageType, 0x80)
  ZENDRA_PRESENT_TEXT(QuantityInPack, 0x100)
  ZENDRA_PRESENT_TEXT(Quantity, 0x200)
  ZENDRA_PRESENT_TEXT(Gross, 0x400)
  ZENDRA_PRESENT_TEXT(Net, 0x800)
  ZENDRA_PRESENT_TEXT(ItemToRelease, 0x1000)
  ZENDRA_PRESENT_TEXT(Price, 0x2000)
  ZENDRA_PRESENT_TEXT(SubtotalWithVatExcluded, 0x4000)

 public:
  static constexpr std::uint32_t kTaxRate = 0x8000;
  // The service's tax-rate code (part::TaxRate).
  std::int32_t TaxRate = 0;
  std::int32_t GetTaxRate() const { return TaxRate; }
  void SetTaxRate(std::int32_t code) {
    TaxRate = code;
    presence |= kTaxRate;
  }

  ZENDRA_PRESENT_TEXT(Vat, 0x10000)
  ZENDRA_PRESENT_TEXT(Subtotal, 0x20000)
  ZENDRA_PRESENT_TEXT(ItemAccountDebit, 0x40000)
  ZENDRA_PRESENT_TEXT(ItemAccountCredit, 0x80000)

 public:
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;

  void SetQuantityInPack(double value);           // 3 decimals
  void SetQuantity(double value);                 // a whole number
  void SetGross(double value);                    // 3 decimals
  void SetNet(double value);                      // 11 decimals
  void SetItemToRelease(double value);            // 11 decimals
  void SetPrice(double value);                    // 11 decimals
  void SetSubtotalWithVatExcluded(double value);  // 2 decimals
  void SetVat(double value);                      // 2 decimals
  void SetSubtotal(double value);                 // 2 decimals

  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  // Each field the message has with its bit; the tax rate always, 0 when the
  // message lacks it (not the message's default), with its bit.
  static void FromProto(const Zendra::Api::Proto::Invoicing::TovTorgItem& message, TovTorgItem& item);
  // The fields whose bit is set, then the structured information. A tax
  // rate outside the message's enum raises E_UNSUPPORTED_ENUM_VALUE before
  // anything is written.
  void ToProto(Zendra::Api::Proto::Invoicing::TovTorgItem& message) const;
};

class TovTorgTable {
 public:
  std::uint32_t presence = 0;
  std::vector<std::shared_ptr<TovTorgItem>> Items;
  ZENDRA_PRESENT_TEXT(TotalQuantity, 0x1)
  ZENDRA_PRESENT_TEXT(TotalGross, 0x2)
  ZENDRA_PRESENT_TEXT(TotalNet, 0x4)
  ZENDRA_PRESENT_TEXT(TotalWithVatExcluded, 0x8)
  ZENDRA_PRESENT_TEXT(TotalVat, 0x10)
  ZENDRA_PRESENT_TEXT(Total, 0x20)

 public:
  void SetTotalQuantity(double value);         // a whole number
  void SetTotalGross(double value);            // 3 decimals
  void SetTotalNet(double value);              // 11 decimals
  void SetTotalWithVatExcluded(double value);  // 2 decimals
  void SetTotalVat(double value);              // 2 decimals
  void SetTotal(double value);                 // 2 decimals

  std::vector<std::shared_ptr<TovTorgItem>>& GetItems() { return Items; }
  std::shared_ptr<TovTorgItem> AddItem();

  // All six totals are empty texts and there are no lines.
  bool IsEmpty() const;

  static void FromProto(const Zendra::Api::Proto::Invoicing::TovTorgTable& message, TovTorgTable& table);
  // The lines, then the totals whose bit is set.
  void ToProto(Zendra::Api::Proto::Invoicing::TovTorgTable& message) const;
};

}  // namespace core::zendra::content::old::part
