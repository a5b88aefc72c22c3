#include "core/content/old/part/torg_item.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>

#include "core/content/old/utils/item_texts.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;

bool IsAmount(double value) { return value > 0.009 || value < -0.009; }
bool IsQuantity(double value) { return value > 0.0009; }

}  // namespace

void TorgItem::Subscribe(std::weak_ptr<utils::ISubscriber> subscriber) { subscribers_.Add(std::move(subscriber)); }

void TorgItem::Publish(const std::string& field, double value) {
  subscribers_.Notify([&](utils::ISubscriber& subscriber) { subscriber.OnPublished(field, value); }, held_);
}

void TorgItem::Change(double& stored, double value, const std::string& field) {
  Publish(field, value - stored);
  stored = value;
}

// The published names, made once rather than on every change.
static const std::string kGrossQuantity = "grossQuantity";
static const std::string kQuantity = "quantity";
static const std::string kTotal = "total";
static const std::string kTotalWithVatExcluded = "totalWithVatExcluded";
static const std::string kVat = "vat";
static const std::string kParcelsQuantity = "parcelsQuantity";

void TorgItem::SetGrossQuantity(double value) { Change(GrossQuantity, value, kGrossQuantity); }
void TorgItem::SetQuantity(double value) { Change(Quantity, value, kQuantity); }
void TorgItem::SetTotal(double value) { Change(Total, value, kTotal); }
void TorgItem::SetTotalWithVatExcluded(double value) { Change(TotalWithVatExcluded, value, kTotalWithVatExcluded); }
void TorgItem::SetVat(double value) { Change(Vat, value, kVat); }

void TorgItem::SetParcelsQuantity(std::int32_t value) {
  const std::int64_t difference = std::int64_t{value} - ParcelsQuantity;
  Publish(kParcelsQuantity, static_cast<double>(difference));
  ParcelsQuantity = value;
}

void TorgItem::SetTaxRate(const std::string& text) { TaxRate = utils::ClearNoValueMarker(text, "без ндс"); }

void TorgItem::ReadXml(const pugi::xml_node& item, const char* encoding, std::size_t encodingLength, TorgItem& line,
                       XmlNameList::Positions* positions) {
  using core::utils::string::Stoi;
  // The texts are stored as their setters store them, without a temporary.
  using Text = std::string TorgItem::*;
  static constexpr Text kTexts[] = {
      &TorgItem::Product,  &TorgItem::Feature,  &TorgItem::Sort,
      &TorgItem::Article,  &TorgItem::ProductCode, &TorgItem::UnitName,
      &TorgItem::UnitCode, &TorgItem::ParcelType,  &TorgItem::AdditionalInfo,
  };
  using Number = void (TorgItem::*)(double);
  static constexpr Number kNumbers[] = {
      &TorgItem::SetGrossQuantity,        &TorgItem::SetQuantity, &TorgItem::SetPrice,
      &TorgItem::SetTotalWithVatExcluded, &TorgItem::SetVat,      &TorgItem::SetTotal,
  };
  constexpr std::size_t kNumbersAt = std::size(kTexts);
  constexpr std::size_t kOthersAt = kNumbersAt + std::size(kNumbers);
  // The texts, the numbers, then the parcel capacity and count and the tax
  // rate. A waybill has thousands of lines: the names are matched without
  // being converted.
  static const XmlNameList kNames = {
      u"НаимТов", u"ХарактерТов", u"СортТов", u"АртикулТов", u"КодТов", u"НаимЕдИзм", u"ОКЕИ_Тов", u"ВидУпак",
      u"ИнфПолСтр", u"Брутто", u"Нетто", u"Цена", u"СумБезНДС", u"СумНДС", u"СумУчНДС", u"Место", u"КолМест",
      u"СтавкаНДС",
  };
  const std::string_view source(encoding, encodingLength);
  // Its subscribers locked once for all the amounts the line publishes.
  const utils::Subscribers<utils::ISubscriber>::Hold held(line.subscribers_);
  struct Release {
    TorgItem& line;
    ~Release() { line.held_ = nullptr; }
  } release{line};
  line.held_ = &held;
  if (positions != nullptr) positions->Restart();
  std::string buffer;
  // Values in the bytes known to be well-formed UTF-8 are taken as they are.
  const std::string_view known = source == std::string_view("UTF-8") ? KnownWellFormedText() : std::string_view();
  const std::less<const char*> before;
  for (auto attribute = item.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    const char* text = attribute.value();
    // Nothing to convert in an empty value, nor a name to look up.
    if (*text == '\0') continue;
    const auto value = !known.empty() && !before(text, known.data()) && before(text, known.data() + known.size())
                           ? std::string_view(text, LengthWithin(text, known))
                           : XmlValue(text, source, buffer);
    if (value.empty()) continue;
    const std::size_t at = positions != nullptr ? kNames.Find(attribute.name(), source, *positions, known)
                                                : kNames.Find(attribute.name(), source);
    if (at < kNumbersAt)
      (line.*kTexts[at]).assign(value);
    else if (at < kOthersAt)
      (line.*kNumbers[at - kNumbersAt])(XmlNumber(value));
    else if (at == kOthersAt)
      line.SetParcelCapacity(Stoi(value));
    else if (at == kOthersAt + 1)
      line.SetParcelsQuantity(Stoi(value));
    else if (at == kOthersAt + 2)
      line.SetTaxRate(std::string(value));
  }
}

void TorgItem::ToProto(const TorgItem& line, Zendra::Api::Proto::Invoicing::Torg12Item& message) {
  if (!line.Product.empty()) message.set_product(line.Product);
  if (!line.Feature.empty()) message.set_feature(line.Feature);
  if (!line.Sort.empty()) message.set_sort(line.Sort);
  if (!line.Article.empty()) message.set_article(line.Article);
  if (!line.ProductCode.empty()) message.set_productcode(line.ProductCode);
  if (!line.UnitCode.empty()) message.set_unitcode(line.UnitCode);
  if (!line.UnitName.empty()) message.set_unitname(line.UnitName);
  if (!line.ParcelType.empty()) message.set_parceltype(line.ParcelType);
  if (!line.AdditionalInfo.empty()) message.set_additionalinfo(line.AdditionalInfo);
  if (line.ParcelCapacity > 0) message.set_parcelcapacity(std::to_string(line.ParcelCapacity));
  if (line.ParcelsQuantity > 0) message.set_parcelsquantity(std::to_string(line.ParcelsQuantity));
  if (IsQuantity(line.GrossQuantity)) message.set_grossquantity(DoubleToString(line.GrossQuantity, 3, false));
  if (IsQuantity(line.Quantity)) message.set_quantity(DoubleToString(line.Quantity, 3, false));
  if (IsAmount(line.Price)) message.set_price(DoubleToString(line.Price, 2, false));
  if (IsAmount(line.TotalWithVatExcluded))
    message.set_totalwithvatexcluded(DoubleToString(line.TotalWithVatExcluded, 2, false));
  if (IsAmount(line.Vat)) message.set_vat(DoubleToString(line.Vat, 2, false));
  message.set_total(DoubleToString(line.Total, 2, false));
  message.set_taxrate(line.TaxRate);
}

std::int32_t AddParcels(std::int32_t sum, double difference) {
  if (std::isnan(difference)) return sum;
  // Any difference beyond twice the 32-bit range lands outside it anyway.
  constexpr double kLimit = 8589934592.0;
  const auto step = static_cast<std::int64_t>(std::clamp(std::trunc(difference), -kLimit, kLimit));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{sum} + step,
                                                            std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace core::zendra::content::old::part
