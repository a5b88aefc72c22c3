#pragma once

// A line of the universal transfer document's invoice table. Its texts count
// as set only when their presence bit is on; every setter turns its bit on
// and nothing turns a bit off.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto::Invoicing {
class ExtendedInvoiceItem;
}

namespace core::zendra::content::old::part {

struct CustomDeclaration;
struct StructedAdditionalInfo;

struct ExtendedInvoiceItem {
  static constexpr std::uint32_t kProduct = 0x1;
  static constexpr std::uint32_t kUnitCode = 0x2;
  static constexpr std::uint32_t kUnitName = 0x4;
  static constexpr std::uint32_t kQuantity = 0x8;
  static constexpr std::uint32_t kPrice = 0x10;
  static constexpr std::uint32_t kExcise = 0x20;
  static constexpr std::uint32_t kTaxRate = 0x40;
  static constexpr std::uint32_t kSubtotalWithVatExcluded = 0x80;
  static constexpr std::uint32_t kVat = 0x100;
  static constexpr std::uint32_t kSubtotal = 0x200;
  static constexpr std::uint32_t kAdditionalProperty = 0x400;
  static constexpr std::uint32_t kVendorCode = 0x800;
  static constexpr std::uint32_t kToRelease = 0x1000;
  static constexpr std::uint32_t kAccountDebit = 0x2000;
  static constexpr std::uint32_t kAccountCredit = 0x4000;

  // Copies each text the message has with its bit (the excise through
  // SetExcise), the tax rate with its bit and the line kind always, and
  // appends the message's customs declarations and additional infos.
  static void FromProto(const Zendra::Api::Proto::Invoicing::ExtendedInvoiceItem& message, ExtendedInvoiceItem& item);
  // The texts whose bit is set, the tax rate and the line kind always, then
  // the customs declarations and additional infos. A code outside the
  // message's enum raises E_UNSUPPORTED_ENUM_VALUE.
  void ToProto(Zendra::Api::Proto::Invoicing::ExtendedInvoiceItem& message) const;

  const std::string& GetProduct() const { return Product; }
  const std::string& GetUnitCode() const { return UnitCode; }
  const std::string& GetUnitName() const { return UnitName; }
  const std::string& GetQuantity() const { return Quantity; }
  const std::string& GetPrice() const { return Price; }
  const std::string& GetExcise() const { return Excise; }
  std::int32_t GetTaxRate() const { return TaxRate; }
  const std::string& GetSubtotalWithVatExcluded() const { return SubtotalWithVatExcluded; }
  const std::string& GetVat() const { return Vat; }
  const std::string& GetSubtotal() const { return Subtotal; }
  std::vector<std::shared_ptr<CustomDeclaration>>& GetCustomDeclarations() { return CustomDeclarations; }
  const std::vector<std::shared_ptr<CustomDeclaration>>& GetCustomDeclarations() const { return CustomDeclarations; }
  std::int32_t GetItemMark() const { return ItemMark; }
  const std::string& GetAdditionalProperty() const { return AdditionalProperty; }
  const std::string& GetVendorCode() const { return VendorCode; }
  const std::string& GetToRelease() const { return ToRelease; }
  const std::string& GetAccountDebit() const { return AccountDebit; }
  const std::string& GetAccountCredit() const { return AccountCredit; }
  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  const std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() const {
    return StructedAdditionalInfos;
  }

  void SetProduct(std::string text) { Set(Product, std::move(text), kProduct); }
  void SetUnitCode(std::string text) { Set(UnitCode, std::move(text), kUnitCode); }
  void SetUnitName(std::string text) { Set(UnitName, std::move(text), kUnitName); }
  void SetQuantity(std::string text) { Set(Quantity, std::move(text), kQuantity); }
  // Eleven decimals, trailing zeros dropped: 1.25 stores "1.25".
  void SetQuantity(double value);
  void SetPrice(std::string text) { Set(Price, std::move(text), kPrice); }
  void SetPrice(double value);
  // "без акциза" in any letter case stores the empty text; the bit is set
  // either way.
  void SetExcise(std::string text);
  void SetTaxRate(std::int32_t code) {
    TaxRate = code;
    presence |= kTaxRate;
  }
  void SetSubtotalWithVatExcluded(std::string text) {
    Set(SubtotalWithVatExcluded, std::move(text), kSubtotalWithVatExcluded);
  }
  // Two decimals, trailing zeros dropped.
  void SetSubtotalWithVatExcluded(double value);
  void SetVat(std::string text) { Set(Vat, std::move(text), kVat); }
  void SetVat(double value);
  void SetSubtotal(std::string text) { Set(Subtotal, std::move(text), kSubtotal); }
  void SetSubtotal(double value);
  // No presence bit.
  void SetItemMark(std::int32_t code) { ItemMark = code; }
  void SetAdditionalProperty(std::string text) { Set(AdditionalProperty, std::move(text), kAdditionalProperty); }
  void SetVendorCode(std::string text) { Set(VendorCode, std::move(text), kVendorCode); }
  void SetToRelease(std::string text) { Set(ToRelease, std::move(text), kToRelease); }
  // Eleven decimals, trailing zeros dropped.
  void SetToRelease(double value);
  void SetAccountDebit(std::string text) { Set(AccountDebit, std::move(text), kAccountDebit); }
  void SetAccountCredit(std::string text) { Set(AccountCredit, std::move(text), kAccountCredit); }

  // Each appends a new empty part and returns it.
  std::shared_ptr<CustomDeclaration> AddCustomDeclaration();
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  std::uint32_t presence = 0;
  std::string Product;
  std::string UnitCode;
  std::string UnitName;
  std::string Quantity;
  std::string Price;
  std::string Excise;
  std::int32_t TaxRate = 0;
  std::string SubtotalWithVatExcluded;
  std::string Vat;
  std::string Subtotal;
  std::vector<std::shared_ptr<CustomDeclaration>> CustomDeclarations;
  std::int32_t ItemMark = 0;
  std::string AdditionalProperty;
  std::string VendorCode;
  std::string ToRelease;
  std::string AccountDebit;
  std::string AccountCredit;
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;

 private:
  void Set(std::string& field, std::string text, std::uint32_t bit) {
    field = std::move(text);
    presence |= bit;
  }
};

}  // namespace core::zendra::content::old::part
