/*
 * A goods line of a Torg-12 table keeps its amounts as doubles. Each amount setter publishes new
 * minus old to the line's subscribers and then stores the new value. ReadXml fills a line from one
 * element's attributes. Without followers it publishes each change while the subscribers are held
 * once for the whole line; with followers it adds the changes to the two summaries directly. For
 * each number read, the line may keep the text as read, and ToProto copies that kept text instead
 * of formatting the double again. Any setter that changes the number drops the kept text.
 */
#include "core/content/old/part/torg_item.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "core/content/old/part/torg12_commons.h"
#include "core/content/old/part/torg12_totals.h"
#include "core/content/old/utils/item_texts.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;

// True beyond ±0.009 on either side: 0.005 and -0.009 are not amounts, while 0.01 and -0.0091 are.
bool IsAmount(double value) { return value > 0.009 || value < -0.009; }
// Only positive quantities count, so a negative quantity is never written.
bool IsQuantity(double value) { return value > 0.0009; }

// As std::to_string writes it, straight into the message's text.
void WriteInteger(std::string& to, std::int32_t value) {
  // An int32 takes at most 11 characters ("-2147483648"), so to_chars always fits and its error is
  // never checked.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  to.assign(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

// Written out here, so that a line made by make_shared is not first filled
// with zeros over its whole size: every member has its own initializer.
TorgItem::TorgItem() = default;

// Kept as a weak reference; subscribers_ does the notifying in Publish.
void TorgItem::Subscribe(std::weak_ptr<utils::ISubscriber> subscriber) { subscribers_.Add(std::move(subscriber)); }

void TorgItem::Publish(const std::string& field, double value) {
  // held_ is set only while ReadXml reads this line without followers, so each publish during the
  // read reuses the subscribers held there.
  subscribers_.Notify([&](utils::ISubscriber& subscriber) { subscriber.OnPublished(field, value); }, held_);
}

// The published names, made once rather than on every change.
static const std::string kAmountNames[] = {"grossQuantity", "quantity", "total", "totalWithVatExcluded", "vat",
                                           "parcelsQuantity"};

// Publishing before storing makes the difference relative to the old value: stored 2 and value 5
// publish 3. The name is picked by the enum's value, so kAmountNames must stay in TorgAmount's
// declaration order. Clearing the kept text makes ToProto format the new number.
void TorgItem::Change(double& stored, double value, TorgAmount amount, std::size_t text) {
  Publish(kAmountNames[static_cast<std::size_t>(amount)], value - stored);
  stored = value;
  texts_[text].size = 0;
}

void TorgItem::SetGrossQuantity(double value) {
  Change(GrossQuantity, value, TorgAmount::GrossQuantity, kGrossQuantityText);
}
void TorgItem::SetQuantity(double value) { Change(Quantity, value, TorgAmount::Quantity, kQuantityText); }
void TorgItem::SetTotal(double value) { Change(Total, value, TorgAmount::Total, kTotalText); }
void TorgItem::SetTotalWithVatExcluded(double value) {
  Change(TotalWithVatExcluded, value, TorgAmount::TotalWithVatExcluded, kTotalWithVatExcludedText);
}
void TorgItem::SetVat(double value) { Change(Vat, value, TorgAmount::Vat, kVatText); }

void TorgItem::SetParcelsQuantity(std::int32_t value) {
  // Taken in 64 bits because value INT32_MAX minus stored INT32_MIN is 4294967295, which does not
  // fit in 32 bits; the double holds it exactly. Parcel counts keep no text.
  const std::int64_t difference = std::int64_t{value} - ParcelsQuantity;
  Publish(kAmountNames[static_cast<std::size_t>(TorgAmount::ParcelsQuantity)], static_cast<double>(difference));
  ParcelsQuantity = value;
}

// The tax-rate text that means no rate; SetTaxRate and ReadXml both test against it.
constexpr std::string_view kNoVatMarker = "без ндс";

void TorgItem::SetTaxRate(const std::string& text) { TaxRate = utils::ClearNoValueMarker(text, kNoVatMarker); }

void TorgItem::ReadXml(const pugi::xml_node& item, const char* encoding, std::size_t encodingLength, TorgItem& line,
                       XmlNameList::Positions* positions, const Followers* followers) {
  using core::utils::string::Stoi;
  // The texts are stored as their setters store them, without a temporary.
  using Text = std::string TorgItem::*;
  // Pointers to the text members, in the order of the first nine names in kNames, so a match index
  // below kNumbersAt selects the member directly.
  static constexpr Text kTexts[] = {
      &TorgItem::Product,  &TorgItem::Feature,  &TorgItem::Sort,
      &TorgItem::Article,  &TorgItem::ProductCode, &TorgItem::UnitName,
      &TorgItem::UnitCode, &TorgItem::ParcelType,  &TorgItem::AdditionalInfo,
  };
  // The numbers as their setters store and publish them; the price is not
  // published.
  struct Number {
    // The member that receives the parsed value.
    double TorgItem::*value;
    std::size_t text;
    int decimals;  // as ToProto writes it
    // False only for the price. Its amount entry is therefore never used.
    bool published;
    TorgAmount amount;
  };
  // The order must match the six number names in kNames (Брутто, Нетто, Цена, СумБезНДС, СумНДС,
  // СумУчНДС).
  static constexpr Number kNumbers[] = {
      {&TorgItem::GrossQuantity, kGrossQuantityText, 3, true, TorgAmount::GrossQuantity},
      {&TorgItem::Quantity, kQuantityText, 3, true, TorgAmount::Quantity},
      {&TorgItem::Price, kPriceText, 2, false, TorgAmount::Total},
      {&TorgItem::TotalWithVatExcluded, kTotalWithVatExcludedText, 2, true, TorgAmount::TotalWithVatExcluded},
      {&TorgItem::Vat, kVatText, 2, true, TorgAmount::Vat},
      {&TorgItem::Total, kTotalText, 2, true, TorgAmount::Total},
  };
  // Match indexes 0 to 8 are texts and 9 to 14 are numbers; 15 is the capacity, 16 the count and
  // 17 the tax rate. Any larger index reaches no branch, so the attribute is skipped.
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
  // A change goes to the followers, or else is published to the subscribers,
  // locked once for all the amounts the line publishes.
  const auto add = [followers](TorgAmount amount, double difference) {
    followers->commons.Add(amount, difference);
    followers->totals.Add(amount, difference);
  };
  std::optional<utils::Subscribers<utils::ISubscriber>::Hold> held;
  // Declared after held, so it is destroyed first: held_ is cleared on every exit, including a
  // propagating number error, before the Hold it points to goes away.
  struct Release {
    TorgItem& line;
    ~Release() { line.held_ = nullptr; }
  } release{line};
  // Only the publishing path needs the subscribers held; the followers path never publishes.
  if (followers == nullptr) line.held_ = &held.emplace(line.subscribers_);
  // The positions carry over from line to line but restart at each line's first attribute.
  if (positions != nullptr) positions->Restart();
  // Reused for converted values. A converted value views this buffer, so it is valid only until
  // the next attribute is converted.
  std::string buffer;
  // Values in the bytes known to be well-formed UTF-8 are taken as they are.
  const std::string_view known = source == std::string_view("UTF-8") ? KnownWellFormedText() : std::string_view();
  // std::less gives a total order on pointers into unrelated arrays, which the built-in < does not
  // guarantee.
  const std::less<const char*> before;
  for (auto attribute = item.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    const char* text = attribute.value();
    // Nothing to convert in an empty value, nor a name to look up.
    if (*text == '\0') continue;
    // True when the value lies inside the known UTF-8 bytes, so it can be viewed in place without
    // conversion.
    const bool inKnown =
        !known.empty() && !before(text, known.data()) && before(text, known.data() + known.size());
    const auto value = inKnown ? std::string_view(text, LengthWithin(text, known)) : XmlValue(text, source, buffer);
    if (value.empty()) continue;
    const std::size_t at = positions != nullptr ? kNames.Find(attribute.name(), source, *positions, known)
                                                : kNames.Find(attribute.name(), source);
    if (at < kNumbersAt) {
      (line.*kTexts[at]).assign(value);
    } else if (at < kOthersAt) {
      const Number& number = kNumbers[at - kNumbersAt];
      bool fixed;
      // fixed reports whether the text may be kept as the text ToProto would write.
      const double read = XmlNumber(value, number.decimals, fixed);
      double& stored = line.*number.value;
      // The difference is taken against the stored value before it is overwritten, exactly as
      // Change does.
      if (number.published) {
        if (followers != nullptr)
          add(number.amount, read - stored);
        else
          line.Publish(kAmountNames[static_cast<std::size_t>(number.amount)], read - stored);
      }
      stored = read;
      NumberText& kept = line.texts_[number.text];
      // Reset first, so a text that is not fixed or is longer than 15 bytes falls back to
      // formatting in ToProto.
      kept.size = 0;
      if (fixed && value.size() <= sizeof kept.bytes) {
        // A whole block where the parsed bytes reach that far: the bytes
        // after the text are never read.
        if (inKnown && static_cast<std::size_t>(known.data() + known.size() - text) >= sizeof kept.bytes)
          std::memcpy(kept.bytes, value.data(), sizeof kept.bytes);
        else
          std::memcpy(kept.bytes, value.data(), value.size());
        // At most 15 here, so it fits the byte.
        kept.size = static_cast<std::uint8_t>(value.size());
      }
    } else if (at == kOthersAt) {
      // A Stoi error propagates, and the attributes before this one stay stored.
      line.SetParcelCapacity(Stoi(value));
    } else if (at == kOthersAt + 1) {
      const std::int32_t count = Stoi(value);
      if (followers != nullptr) {
        // The same 64-bit difference that SetParcelsQuantity publishes, stored here without
        // publishing.
        add(TorgAmount::ParcelsQuantity, static_cast<double>(std::int64_t{count} - line.ParcelsQuantity));
        line.ParcelsQuantity = count;
      } else {
        line.SetParcelsQuantity(count);
      }
    } else if (at == kOthersAt + 2) {
      // As SetTaxRate stores it.
      if (utils::IsNoValueMarker(value, kNoVatMarker))
        line.TaxRate.clear();
      else
        line.TaxRate.assign(value);
    }
  }
}

// A kept text is copied as is; otherwise the value is formatted with trailing zeros removed, so
// 12.5 at two decimals gives "12.5".
void TorgItem::Write(std::string& to, const NumberText& text, double value, int precision) {
  if (text.size != 0)
    to.assign(text.bytes, text.size);
  else
    to = DoubleToString(value, precision, false);
}

void TorgItem::ToProto(const TorgItem& line, Zendra::Api::Proto::Invoicing::Torg12Item& message) {
  // Empty texts leave their fields unset in the message.
  if (!line.Product.empty()) message.set_product(line.Product);
  if (!line.Feature.empty()) message.set_feature(line.Feature);
  if (!line.Sort.empty()) message.set_sort(line.Sort);
  if (!line.Article.empty()) message.set_article(line.Article);
  if (!line.ProductCode.empty()) message.set_productcode(line.ProductCode);
  if (!line.UnitCode.empty()) message.set_unitcode(line.UnitCode);
  if (!line.UnitName.empty()) message.set_unitname(line.UnitName);
  if (!line.ParcelType.empty()) message.set_parceltype(line.ParcelType);
  if (!line.AdditionalInfo.empty()) message.set_additionalinfo(line.AdditionalInfo);
  // Counts of 0 or below are not written.
  if (line.ParcelCapacity > 0) WriteInteger(*message.mutable_parcelcapacity(), line.ParcelCapacity);
  if (line.ParcelsQuantity > 0) WriteInteger(*message.mutable_parcelsquantity(), line.ParcelsQuantity);
  const auto& texts = line.texts_;
  if (IsQuantity(line.GrossQuantity))
    Write(*message.mutable_grossquantity(), texts[kGrossQuantityText], line.GrossQuantity, 3);
  if (IsQuantity(line.Quantity)) Write(*message.mutable_quantity(), texts[kQuantityText], line.Quantity, 3);
  if (IsAmount(line.Price)) Write(*message.mutable_price(), texts[kPriceText], line.Price, 2);
  if (IsAmount(line.TotalWithVatExcluded))
    Write(*message.mutable_totalwithvatexcluded(), texts[kTotalWithVatExcludedText], line.TotalWithVatExcluded, 2);
  if (IsAmount(line.Vat)) Write(*message.mutable_vat(), texts[kVatText], line.Vat, 2);
  // The total is written even when it is 0.
  Write(*message.mutable_total(), texts[kTotalText], line.Total, 2);
  // Set even when empty, for example after "без ндс".
  message.set_taxrate(line.TaxRate);
}

std::int32_t AddParcels(std::int32_t sum, double difference) {
  // A NaN difference leaves the sum as it is.
  if (std::isnan(difference)) return sum;
  // Any difference beyond twice the 32-bit range lands outside it anyway.
  constexpr double kLimit = 8589934592.0;
  // Clamping before the cast keeps the conversion to int64 defined for infinities and huge values.
  // For example, sum 2147483000 plus 1000.7 truncates to a step of 1000, giving 2147484000 in 64
  // bits, which is clamped to 2147483647.
  const auto step = static_cast<std::int64_t>(std::clamp(std::trunc(difference), -kLimit, kLimit));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{sum} + step,
                                                            std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace core::zendra::content::old::part
