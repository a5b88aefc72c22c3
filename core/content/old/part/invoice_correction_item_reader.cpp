/*
 * Builds a correction line from its XML element, comparing names against fixed names in the given
 * encoding. Attributes are read first through a name-list lookup. Child elements are then matched
 * one by one, each handed to a small reader that writes into the before or after value part or
 * into the increase or decrease part. Differences arrive either as texts parsed into numbers
 * (amounts, VAT) or as texts passed to a setter (excise). Repeated names overwrite earlier values,
 * except additional infos, which append.
 */
#include "core/content/old/part/invoice_correction_item_reader.h"

#include <string>
#include <string_view>

#include "core/content/common/additional_info.h"
#include "core/content/old/part/invoice_correction_item.h"
#include "core/content/old/utils/item_texts.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/numbers.h"

namespace core::zendra::content {

namespace {

using core::utils::string::Stod;
using old::part::AmountsDiff;
using old::part::InvoiceCorrectionItem;
using old::part::ItemFields;

// "СтТовБезНДС" or "СтТовУчНал": the amount before and after as texts, the
// increase and decrease as numbers; empty values are skipped.
void ReadAmount(const pugi::xml_node& element, std::string_view encoding, InvoiceCorrectionItem& item,
                void (ItemFields::*setText)(std::string), double AmountsDiff::*amount) {
  // setText is a member-function pointer applied to the before or after part; amount is a
  // data-member pointer into AmountsDiff. For example, with &AmountsDiff::Total, an attribute
  // "СтоимУвел" of "150" sets AmountsInc->Total to XmlNumber("150"). Attributes with other names
  // are ignored.
  for (const auto& attribute : element.attributes()) {
    auto value = XmlValue(attribute.value(), encoding);
    // Skipping empty values means an empty attribute neither clears an earlier value nor reaches
    // XmlNumber.
    if (value.empty()) continue;
    if (XmlNameIs(attribute.name(), encoding, u"СтоимДоИзм"))
      ((*item.OriginalValues).*setText)(std::move(value));
    else if (XmlNameIs(attribute.name(), encoding, u"СтоимПослеИзм"))
      ((*item.CorrectedValues).*setText)(std::move(value));
    else if (XmlNameIs(attribute.name(), encoding, u"СтоимУвел"))
      (*item.AmountsInc).*amount = XmlNumber(value);
    else if (XmlNameIs(attribute.name(), encoding, u"СтоимУм"))
      (*item.AmountsDec).*amount = XmlNumber(value);
  }
}

// The text of the first child whatever its name (a sum, or the marker of no
// excise); without a child, a first attribute "СумАкциз".
std::string ExciseText(const pugi::xml_node& element, std::string_view encoding) {
  // A first child wins over any attribute. The attribute is looked at only when it is the
  // element's first attribute.
  if (const auto child = element.first_child()) return XmlText(child, encoding);
  const auto attribute = element.first_attribute();
  if (attribute && XmlNameIs(attribute.name(), encoding, u"СумАкциз")) return XmlValue(attribute.value(), encoding);
  // With neither a child nor that attribute, the empty text still goes on to SetExcise.
  return {};
}

// A first child "СумНДС" with a text, else empty (another child says there
// is no VAT); then every attribute "СумНДС", where "без НДС" and "-" mean none.
void ReadVatText(const pugi::xml_node& element, std::string_view encoding, ItemFields& fields) {
  // Only the first child is looked at, and a child of any other name stores an empty VAT text.
  if (const auto child = element.first_child()) {
    auto text = XmlText(child, encoding);
    fields.SetVat(XmlElementIs(child, encoding, u"СумНДС") ? std::move(text) : std::string());
  }
  // Attributes are handled after the child, so a "СумНДС" attribute overrides the child's text.
  // With several, the last one wins.
  for (const auto& attribute : element.attributes()) {
    if (!XmlNameIs(attribute.name(), encoding, u"СумНДС")) continue;
    auto value = XmlValue(attribute.value(), encoding);
    // The comparison is exact, so "Без НДС" or " - " are kept as VAT texts.
    fields.SetVat(value == "без НДС" || value == "-" ? std::string() : std::move(value));
  }
}

void ReadTaxRate(const pugi::xml_node& element, std::string_view encoding, ItemFields& fields) {
  // Each matching attribute is parsed and stored in turn, so the last one wins.
  for (const auto& attribute : element.attributes()) {
    if (XmlNameIs(attribute.name(), encoding, u"НалСтВел"))
      fields.SetTaxRate(old::utils::ParseTaxRate(XmlValue(attribute.value(), encoding)));
  }
}

// "СумУвел" and "СумУм" children: `take` stores each one's text.
template <typename Take>
void ReadDifferences(const pugi::xml_node& element, std::string_view encoding, Take take) {
  // Every matching child calls take, in document order; children with other names are skipped.
  for (const auto& child : element.children()) {
    if (XmlElementIs(child, encoding, u"СумУвел"))
      take(true, XmlText(child, encoding));
    else if (XmlElementIs(child, encoding, u"СумУм"))
      take(false, XmlText(child, encoding));
  }
}

}  // namespace

std::shared_ptr<InvoiceCorrectionItem> ReadInvoiceCorrectionItem(const pugi::xml_node& node, const char* encoding,
                                                                 std::size_t encodingLength) {
  const std::string_view name(encoding, encodingLength);
  auto item = std::make_shared<InvoiceCorrectionItem>();
  // References into the item's own value parts, which its member initializers always create.
  auto& before = *item->OriginalValues;
  auto& after = *item->CorrectedValues;

  // Matched without conversions: a correction has thousands of lines.
  static const XmlNameList kAttributes = {u"НаимТов",      u"ОКЕИ_ТовДо", u"ОКЕИ_ТовПосле", u"КолТовДо",
                                          u"КолТовПосле",  u"ЦенаТовДо",  u"ЦенаТовПосле",  u"ИнфПолСтр",
                                          u"НалСтДо",      u"НалСтПосле"};
  for (const auto& attribute : node.attributes()) {
    auto value = XmlValue(attribute.value(), name);
    if (value.empty()) continue;
    // Any index outside 0 to 9 matches no case, so an unlisted attribute is dropped.
    switch (kAttributes.FindEach(attribute.name(), name)) {
      case 0:
        item->Product = std::move(value);
        break;
      case 1:
        before.SetUnitCode(std::move(value));
        break;
      case 2:
        after.SetUnitCode(std::move(value));
        break;
      case 3:
        before.SetQuantity(std::move(value));
        break;
      case 4:
        after.SetQuantity(std::move(value));
        break;
      case 5:
        before.SetPrice(std::move(value));
        break;
      case 6:
        after.SetPrice(std::move(value));
        break;
      case 7:
        // An additional info given as an attribute becomes one pair with the fixed first text "0"
        // and the attribute's value as the second.
        item->StructedAdditionalInfos.push_back(std::make_shared<old::part::StructedAdditionalInfo>(
            old::part::StructedAdditionalInfo{"0", std::move(value)}));
        break;
      case 8:
        before.SetTaxRate(old::utils::ParseTaxRate(value));
        break;
      case 9:
        after.SetTaxRate(old::utils::ParseTaxRate(value));
        break;
    }
  }

  for (const auto& child : node.children()) {
    if (XmlElementIs(child, name, u"СтТовБезНДС")) {
      ReadAmount(child, name, *item, &ItemFields::SetTotalWithVatExcluded, &AmountsDiff::TotalWithVatExcluded);
    } else if (XmlElementIs(child, name, u"АкцизДо")) {
      // The excise text may be empty, yet it is stored all the same.
      before.SetExcise(ExciseText(child, name), true);
    } else if (XmlElementIs(child, name, u"АкцизПосле")) {
      after.SetExcise(ExciseText(child, name), true);
    } else if (XmlElementIs(child, name, u"АкцизРазн")) {
      // Excise differences are kept as texts and passed on even when empty, unlike VAT differences
      // below.
      ReadDifferences(child, name, [&](bool increase, const std::string& text) {
        (increase ? item->AmountsInc : item->AmountsDec)->SetExcise(text);
      });
    } else if (XmlElementIs(child, name, u"НалСтДо")) {
      ReadTaxRate(child, name, before);
    } else if (XmlElementIs(child, name, u"НалСтПосле")) {
      ReadTaxRate(child, name, after);
    } else if (XmlElementIs(child, name, u"СумНалДо")) {
      ReadVatText(child, name, before);
    } else if (XmlElementIs(child, name, u"СумНалПосле")) {
      ReadVatText(child, name, after);
    } else if (XmlElementIs(child, name, u"СумНалРазн")) {
      ReadDifferences(child, name, [&](bool increase, const std::string& text) {
        // Empty texts are skipped; any other text must hold a number, or Stod throws. For example,
        // "СумУвел" "12.50" sets AmountsInc->Vat to 12.5.
        if (!text.empty()) (increase ? item->AmountsInc : item->AmountsDec)->Vat = Stod(text);
      });
    } else if (XmlElementIs(child, name, u"СтТовУчНал")) {
      ReadAmount(child, name, *item, &ItemFields::SetTotal, &AmountsDiff::Total);
    } else if (XmlElementIs(child, name, u"ИнфПолСтр")) {
      // This reader takes the raw encoding pointer and length rather than the view.
      ReadStructedAdditionalInfo(child, encoding, encodingLength, *item->AddStructedAdditionalInfo());
    }
  }
  return item;
}

}  // namespace core::zendra::content
