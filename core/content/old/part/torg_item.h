#pragma once

// A goods line of a Torg-12 seller title. Its amounts and quantities are
// plain numbers (0 is zero or not given); every change of them through a
// setter is published to the title's summaries as new minus old.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "core/content/old/part/torg_amount.h"
#include "core/content/old/utils/publishing.h"
#include "core/content/xml/title_xml.h"

namespace Zendra::Api::Proto::Invoicing {
class Torg12Item;
}

namespace core::zendra::content::old::part {

class Torg12Commons;
class Torg12Totals;

class TorgItem : public utils::IPublisher {
 public:
  TorgItem();

  void Subscribe(std::weak_ptr<utils::ISubscriber> subscriber) override;
  void Publish(const std::string& field, double value) override;

  std::int32_t GetParcelCapacity() const { return ParcelCapacity; }
  std::int32_t GetParcelsQuantity() const { return ParcelsQuantity; }
  double GetGrossQuantity() const { return GrossQuantity; }
  double GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  double GetVat() const { return Vat; }
  double GetTotal() const { return Total; }
  double GetQuantity() const { return Quantity; }
  double GetPrice() const { return Price; }
  const std::string& GetProduct() const { return Product; }
  const std::string& GetProductCode() const { return ProductCode; }
  const std::string& GetUnitCode() const { return UnitCode; }
  const std::string& GetUnitName() const { return UnitName; }
  const std::string& GetTaxRate() const { return TaxRate; }
  const std::string& GetFeature() const { return Feature; }
  const std::string& GetSort() const { return Sort; }
  const std::string& GetArticle() const { return Article; }
  const std::string& GetParcelType() const { return ParcelType; }
  const std::string& GetAdditionalInfo() const { return AdditionalInfo; }
  const std::string& GetExternalCode() const { return ExternalCode; }

  // Publish "grossQuantity", "quantity", "total", "totalWithVatExcluded",
  // "vat" and "parcelsQuantity" with new minus stored (also 0), then store.
  // The parcels difference is taken in 64 bits, so it never overflows.
  void SetGrossQuantity(double value);
  void SetQuantity(double value);
  void SetTotal(double value);
  void SetTotalWithVatExcluded(double value);
  void SetVat(double value);
  void SetParcelsQuantity(std::int32_t value);

  void SetParcelCapacity(std::int32_t value) { ParcelCapacity = value; }
  void SetPrice(double value) {
    Price = value;
    texts_[kPriceText].size = 0;
  }
  void SetProduct(std::string text) { Product = std::move(text); }
  void SetProductCode(std::string text) { ProductCode = std::move(text); }
  void SetUnitCode(std::string text) { UnitCode = std::move(text); }
  void SetUnitName(std::string text) { UnitName = std::move(text); }
  void SetFeature(std::string text) { Feature = std::move(text); }
  void SetSort(std::string text) { Sort = std::move(text); }
  void SetArticle(std::string text) { Article = std::move(text); }
  void SetParcelType(std::string text) { ParcelType = std::move(text); }
  void SetAdditionalInfo(std::string text) { AdditionalInfo = std::move(text); }
  void SetExternalCode(std::string text) { ExternalCode = std::move(text); }
  // "без ндс" in any letter case is stored as the empty text.
  void SetTaxRate(const std::string& text);

  // The summaries that a line just added to a title follows: its
  // subscribers, exactly these two in this order, alive while it is read.
  struct Followers {
    Torg12Commons& commons;
    Torg12Totals& totals;
  };

  // Fills `line` from the non-empty attributes of one "СвТов" element (its
  // children are not visited), through the setters above: the quantities and
  // amounts publish. Number and converter errors propagate; what was stored
  // and published before stays. `positions`, kept from line to line of one
  // table, speeds the matching of the names. With `followers` the changes
  // are added to them directly, as publishing would add them.
  static void ReadXml(const pugi::xml_node& item, const char* encoding, std::size_t encodingLength, TorgItem& line,
                      XmlNameList::Positions* positions = nullptr, const Followers* followers = nullptr);
  // The non-empty texts, the counts above 0, the quantities above 0.0009
  // (three decimals), the price and the amounts beyond ±0.009 (two
  // decimals), the total and the tax rate always. Trailing zeros removed.
  static void ToProto(const TorgItem& line, Zendra::Api::Proto::Invoicing::Torg12Item& message);

 private:
  // A number's text as read, kept while it is the very text ToProto would
  // write for the number (and fits), so that it is copied instead.
  struct NumberText {
    char bytes[15];
    std::uint8_t size = 0;
  };
  enum : std::size_t { kGrossQuantityText, kQuantityText, kPriceText, kTotalWithVatExcludedText, kVatText, kTotalText };

  // Publishes the difference, stores `value` and drops its kept text.
  void Change(double& stored, double value, TorgAmount amount, std::size_t text);
  // The kept text, else the number written with `precision` decimals.
  static void Write(std::string& to, const NumberText& text, double value, int precision);

  utils::Subscribers<utils::ISubscriber> subscribers_;
  // The subscribers locked for the line being read, if it is.
  const utils::Subscribers<utils::ISubscriber>::Hold* held_ = nullptr;
  std::int32_t ParcelCapacity = 0;
  std::int32_t ParcelsQuantity = 0;
  double GrossQuantity = 0;
  double TotalWithVatExcluded = 0;
  double Vat = 0;
  double Total = 0;
  double Quantity = 0;
  double Price = 0;
  std::string Product;
  std::string ProductCode;
  std::string UnitCode;
  std::string UnitName;
  std::string TaxRate;
  std::string Feature;
  std::string Sort;
  std::string Article;
  std::string ParcelType;
  std::string AdditionalInfo;
  std::string ExternalCode;
  NumberText texts_[6];
};

}  // namespace core::zendra::content::old::part
