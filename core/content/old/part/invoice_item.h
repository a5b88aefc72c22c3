#pragma once

// A goods line of an invoice in the older format: read from the invoice's
// XML and written into the service's invoice message. Amounts are doubles,
// absent as utils::kAbsentAmount.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/content/old/utils/publishing.h"

namespace pugi {
class xml_node;
}

namespace Zendra::Api::Proto::Invoicing {
class InvoiceItem;
}

namespace core::zendra::content::old::part {

struct StructedAdditionalInfo;

struct InvoiceItem {
  // A new line read from one "СведТов" element. Values are converted from
  // `encoding` to UTF-8; the stod errors of the amounts and the converter's
  // errors propagate.
  static std::shared_ptr<InvoiceItem> FromXml(const pugi::xml_node& element, const char* encoding,
                                              std::size_t encodingLength);

  // Raises std::invalid_argument when the countries of origin and the customs
  // declaration numbers differ in count; the fields before the declarations
  // are written by then.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceItem& message) const;

  const std::string& GetProduct() const { return Product; }
  const std::string& GetUnitCode() const { return UnitCode; }
  const std::string& GetExcise() const { return Excise; }
  const std::string& GetQuantity() const { return Quantity; }
  const std::string& GetPrice() const { return Price; }
  std::int32_t GetTaxRate() const { return TaxRate; }
  double GetVat() const { return Vat; }
  double GetTotal() const { return Total; }
  double GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  std::vector<std::string>& GetCustomsDeclarationNumbers() { return CustomsDeclarationNumbers; }
  const std::vector<std::string>& GetCustomsDeclarationNumbers() const { return CustomsDeclarationNumbers; }
  std::vector<std::string>& GetCountriesOfOrigin() { return CountriesOfOrigin; }
  const std::vector<std::string>& GetCountriesOfOrigin() const { return CountriesOfOrigin; }
  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  const std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() const {
    return StructedAdditionalInfos;
  }

  void SetProduct(std::string text) { Product = std::move(text); }
  void SetUnitCode(std::string text) { UnitCode = std::move(text); }
  // "без акциза" in any letter case stores the empty text.
  void SetExcise(std::string text);
  void SetQuantity(std::string text) { Quantity = std::move(text); }
  // Three decimals, trailing zeros dropped: 2 stores "2".
  void SetQuantity(double value);
  void SetPrice(std::string text) { Price = std::move(text); }
  // Two decimals kept: 12.5 stores "12.50".
  void SetPrice(double value);
  void SetTaxRate(std::int32_t code) { TaxRate = code; }
  void SetVat(double value) { Vat = value; }
  // Texts are read as stod reads them, with its errors.
  void SetVat(const std::string& text);
  void SetTotal(double value) { Total = value; }
  void SetTotal(const std::string& text);
  void SetTotalWithVatExcluded(double value) { TotalWithVatExcluded = value; }
  void SetTotalWithVatExcluded(const std::string& text);
  // The text split at every ",", nothing trimmed and empty pieces kept; the
  // empty text gives no entries.
  void SetCustomsDeclarationNumbers(const std::string& text);
  void SetCountriesOfOrigin(const std::string& text);

  // Appends a new empty pair and returns it.
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  std::string Product;
  std::string UnitCode;
  std::string Excise;
  std::string Quantity;
  std::string Price;
  std::int32_t TaxRate = 0;
  double Vat = utils::kAbsentAmount;
  double Total = utils::kAbsentAmount;
  double TotalWithVatExcluded = utils::kAbsentAmount;
  // The i-th number and the i-th country make one customs declaration.
  std::vector<std::string> CustomsDeclarationNumbers;
  std::vector<std::string> CountriesOfOrigin;
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;
};

}  // namespace core::zendra::content::old::part
