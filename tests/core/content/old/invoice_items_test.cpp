// Goods lines of invoices and transfer documents: the VAT rate parser, the
// setters' number texts, the invoice line read from XML and written to its
// message, the table parts converted both ways, and the correction line
// amounts that publish their changes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/old/part/custom_declaration.h"
#include "core/content/old/part/extended_invoice_item.h"
#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_table.h"
#include "core/content/old/part/item_fields.h"
#include "core/content/old/part/item_mark.h"
#include "core/content/old/part/tax_rate.h"
#include "core/content/old/utils/item_texts.h"
#include "core/content/xml/title_xml.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace content = core::zendra::content;
namespace part = content::old::part;
namespace invoicing = Zendra::Api::Proto::Invoicing;
using content::old::utils::ClearNoValueMarker;
using content::old::utils::kAbsentAmount;
using content::old::utils::ParseTaxRate;

// Only exact texts match: a number with or without a trailing "%", or one of the listed fractions.
// Spaces, a doubled "%", decimals, "20/120" and empty text all give NoVat.
TEST(ItemTexts, ParseTaxRateComparesTheTextExactly) {
  const struct {
    const char* text;
    std::int32_t code;
  } cases[] = {
      {"0", part::TaxRate::Percent_0},
      {"0%", part::TaxRate::Percent_0},
      {"10", part::TaxRate::Percent_10},
      {"10%", part::TaxRate::Percent_10},
      {"18%", part::TaxRate::Percent_18},
      {"18", part::TaxRate::Percent_18},
      {"20%", part::TaxRate::Percent_20},
      {"20", part::TaxRate::Percent_20},
      {"10/110", part::TaxRate::Fraction_10_110},
      {"18/118", part::TaxRate::Fraction_18_118},
      {"18 %", part::TaxRate::NoVat},
      {" 18%", part::TaxRate::NoVat},
      {"18%%", part::TaxRate::NoVat},
      {"без НДС", part::TaxRate::NoVat},
      {"ИсчНалАг", part::TaxRate::NoVat},
      {"20/120", part::TaxRate::NoVat},
      {"0.18", part::TaxRate::NoVat},
      {"", part::TaxRate::NoVat},
  };
  // The quotes in the message make leading and inner spaces visible.
  for (const auto& c : cases) EXPECT_EQ(ParseTaxRate(c.text), c.code) << '"' << c.text << '"';
}

// The whole text must equal the marker without regard to letter case, Cyrillic letters included;
// nothing is trimmed, so any extra character, a missing letter or a Latin look-alike keeps the
// text.
TEST(ItemTexts, ClearNoValueMarkerEmptiesTheMarkerInAnyLetterCase) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {
      {"без акциза", ""},
      {"Без Акциза", ""},
      {"БЕЗ АКЦИЗА", ""},
      {" без акциза", " без акциза"},
      {"без акциза.", "без акциза."},
      {"12.50", "12.50"},
      {"", ""},
      {"бЕЗ аКЦИЗа", ""},
      {"без акциз", "без акциз"},
      {"без акцизаа", "без акцизаа"},
      {"бeз акциза", "бeз акциза"},  // a Latin "e"
      {"без акциза\xF0\x9F\x98\x80", "без акциза\xF0\x9F\x98\x80"},
  };
  // The second argument is the marker to clear.
  for (const auto& c : cases) EXPECT_EQ(ClearNoValueMarker(c.text, "без акциза"), c.stored) << c.text;
  // Text that is not UTF-8 meets the converter's error, whatever its length.
  for (const char* illFormed : {"\xD0", "без акциза\xED\xA0\x80", "x\xC0\x80"})
    EXPECT_THROW(ClearNoValueMarker(illFormed, "без акциза"), babel::BabelException) << illFormed;
}

// Each double setter formats for its own field. On InvoiceItem the price gets two decimals and the
// quantity at most three with trailing zeros dropped: 2.0 becomes "2", 1.23456 becomes "1.235".
// ExtendedInvoiceItem keeps more digits for quantity and price and two decimals only for
// SubtotalWithVatExcluded (0.126 becomes "0.13"). The table's three amounts get two decimals and
// TotalNet drops them. ItemFields amounts get six decimals, so 1e-7 becomes "0.000000".
TEST(ItemSetters, NumbersAreWrittenWithEachFieldsPrecision) {
  part::InvoiceItem item;
  item.SetPrice(12.5);
  EXPECT_EQ(item.GetPrice(), "12.50");
  item.SetQuantity(2.0);
  EXPECT_EQ(item.GetQuantity(), "2");
  item.SetQuantity(1.23456);
  EXPECT_EQ(item.GetQuantity(), "1.235");

  part::ExtendedInvoiceItem extended;
  extended.SetQuantity(1.25);
  EXPECT_EQ(extended.GetQuantity(), "1.25");
  extended.SetPrice(0.12345678901);
  EXPECT_EQ(extended.GetPrice(), "0.12345678901");
  extended.SetToRelease(3.0);
  EXPECT_EQ(extended.GetToRelease(), "3");
  extended.SetSubtotal(100.5);
  EXPECT_EQ(extended.GetSubtotal(), "100.5");
  extended.SetVat(18.0);
  EXPECT_EQ(extended.GetVat(), "18");
  extended.SetSubtotalWithVatExcluded(0.126);
  EXPECT_EQ(extended.GetSubtotalWithVatExcluded(), "0.13");
  // Every setter turned its bit on.
  EXPECT_EQ(extended.presence, part::ExtendedInvoiceItem::kQuantity | part::ExtendedInvoiceItem::kPrice |
                                   part::ExtendedInvoiceItem::kToRelease | part::ExtendedInvoiceItem::kSubtotal |
                                   part::ExtendedInvoiceItem::kVat |
                                   part::ExtendedInvoiceItem::kSubtotalWithVatExcluded);

  part::InvoiceTable table;
  table.SetTotal(100.0);
  EXPECT_EQ(table.GetTotal(), "100.00");
  table.SetVat(18.5);
  EXPECT_EQ(table.GetVat(), "18.50");
  table.SetTotalWithVatExcluded(0.0);
  EXPECT_EQ(table.GetTotalWithVatExcluded(), "0.00");
  table.SetTotalNet(100.0);
  EXPECT_EQ(table.GetTotalNet(), "100");
  // The four setters above turned on their four bits.
  EXPECT_EQ(table.presence, 0xFu);

  part::ItemFields fields;
  fields.SetTotal(80.0);
  EXPECT_EQ(fields.GetTotal(), "80.000000");
  fields.SetVat(-1.5);
  EXPECT_EQ(fields.GetVat(), "-1.500000");
  fields.SetTotalWithVatExcluded(1e-7);
  EXPECT_EQ(fields.GetTotalWithVatExcluded(), "0.000000");
  fields.SetPrice(12.5);
  EXPECT_EQ(fields.GetPrice(), "12.50");
  fields.SetQuantity(2.0);
  EXPECT_EQ(fields.GetQuantity(), "2");
}

// The text setters of amounts convert with std::stod: leading space is skipped and reading stops
// at the first character that is not part of a number, so "1234,50" becomes 1234. Text with no
// number throws std::invalid_argument and an overflow throws std::out_of_range.
TEST(ItemSetters, InvoiceItemTextsOfAmountsAreReadAsStodReadsThem) {
  part::InvoiceItem item;
  item.SetTotal(std::string("1234,50"));
  EXPECT_EQ(item.GetTotal(), 1234.0);
  item.SetVat(std::string(" 18.5x"));
  EXPECT_EQ(item.GetVat(), 18.5);
  EXPECT_EQ(item.GetTotalWithVatExcluded(), kAbsentAmount);
  try {
    item.SetTotalWithVatExcluded(std::string("сто"));
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "invalid stod argument");
  }
  EXPECT_THROW(item.SetTotal(std::string("1e999")), std::out_of_range);
  // A setter that throws leaves the earlier value in place.
  EXPECT_EQ(item.GetTotal(), 1234.0);
}

// Splits at every comma without trimming: empty pieces are kept, "," gives two empty entries and
// empty text gives an empty list.
TEST(ItemSetters, CustomsListsSplitAtEveryCommaAndKeepWhatIsBetween) {
  const struct {
    const char* text;
    std::vector<std::string> list;
  } cases[] = {
      {"643,156", {"643", "156"}},
      {"643, 156", {"643", " 156"}},
      {"643,,156", {"643", "", "156"}},
      {",", {"", ""}},
      {"643", {"643"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    part::InvoiceItem item;
    item.SetCountriesOfOrigin(c.text);
    item.SetCustomsDeclarationNumbers(c.text);
    EXPECT_EQ(item.GetCountriesOfOrigin(), c.list) << c.text;
    EXPECT_EQ(item.GetCustomsDeclarationNumbers(), c.list) << c.text;
  }
}

// SetExcise clears the marker in any letter case and still marks the excise as present; a direct
// write of Excise keeps the marker, as the proto tests below show.
TEST(ItemSetters, ExciseMarkerIsClearedBySetExciseOnly) {
  part::InvoiceItem item;
  item.SetExcise("Без акциза");
  EXPECT_EQ(item.GetExcise(), "");
  part::ExtendedInvoiceItem extended;
  extended.SetExcise("Без Акциза");
  EXPECT_EQ(extended.GetExcise(), "");
  EXPECT_EQ(extended.presence, part::ExtendedInvoiceItem::kExcise);
  part::ItemFields fields;
  // The second argument decides whether the change is published; see the publishing test at the
  // end.
  fields.SetExcise("БЕЗ АКЦИЗА", false);
  EXPECT_EQ(fields.GetExcise(), "");
  fields.SetExcise("5.00", false);
  EXPECT_EQ(fields.GetExcise(), "5.00");
}

// The line read from one "СведТов", the title given in UTF-8 and in
// windows-1251 (the frame hands both over in UTF-8).
std::vector<std::shared_ptr<part::InvoiceItem>> ReadLine(const std::string& line) {
  // Wraps the line into a full title so ReadTitleXml can parse it.
  const auto file = "<Файл><Документ><ТаблСчФакт>" + line + "</ТаблСчФакт></Документ></Файл>";
  const auto declared = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + file;
  // The second title carries the windows-1251 declaration and goes through the converter, so one
  // line is read from both encodings.
  const std::string titles[] = {file,
                                zn1cutils::convert_to_string(declared.size(), declared.data(), "UTF-8", "CP1251")};
  std::vector<std::shared_ptr<part::InvoiceItem>> items;
  for (const auto& title : titles) {
    content::ReadTitleXml(
        title.data(), title.size(), [&](const pugi::xml_node& document, const char* encoding, std::size_t length) {
          // Here the callback's node sits two levels above "СведТов", so FromXml gets the line
          // element itself.
          items.push_back(part::InvoiceItem::FromXml(document.first_child().first_child(), encoding, length));
        });
  }
  // One item per title.
  EXPECT_EQ(items.size(), 2u);
  return items;
}

// One line with every field, in attribute and child forms.
TEST(InvoiceItemXml, ReadsAttributesAndChildren) {
  const auto items = ReadLine(
      "<СведТов НомСтр=\"1\" НаимТов=\"Болт &quot;М8&quot;\" ОКЕИ_Тов=\"796\" КолТов=\"10\" ЦенаТов=\"12.50\" "
      "СтТовБезНДС=\"125\" НалСт=\"20%\" СтТовУчНал=\"150.00\" ИнфПолСтр=\"примечание\">"
      "<Акциз><СумАкциз>7.5</СумАкциз></Акциз>"
      "<СумНал><СумНДС>25</СумНДС></СумНал>"
      "<СвТД><КодПроисх>643</КодПроисх><НомерТД>10702070/1</НомерТД></СвТД>"
      "<КодПроисх>156</КодПроисх><НомерТД>10702070/2</НомерТД>"
      "<ИнфПолСтр Идентиф=\"цвет\" Значен=\"серый\"/>"
      "</СведТов>");
  for (const auto& item : items) {
    // The "&quot;" entities come out as plain quotes.
    EXPECT_EQ(item->Product, "Болт \"М8\"");
    EXPECT_EQ(item->UnitCode, "796");
    EXPECT_EQ(item->Quantity, "10");
    EXPECT_EQ(item->Price, "12.50");
    EXPECT_EQ(item->TotalWithVatExcluded, 125.0);
    EXPECT_EQ(item->Total, 150.0);
    EXPECT_EQ(item->Vat, 25.0);
    EXPECT_EQ(item->TaxRate, part::TaxRate::Percent_20);
    EXPECT_EQ(item->Excise, "7.5");
    // Only direct children count.
    EXPECT_EQ(item->CountriesOfOrigin, std::vector<std::string>{"156"});
    EXPECT_EQ(item->CustomsDeclarationNumbers, std::vector<std::string>{"10702070/2"});
    // The attribute-form info comes first under the key "0", then the element forms.
    ASSERT_EQ(item->StructedAdditionalInfos.size(), 2u);
    EXPECT_EQ(item->StructedAdditionalInfos[0]->Key, "0");
    EXPECT_EQ(item->StructedAdditionalInfos[0]->Value, "примечание");
    EXPECT_EQ(item->StructedAdditionalInfos[1]->Key, "цвет");
    EXPECT_EQ(item->StructedAdditionalInfos[1]->Value, "серый");
  }
}

// Each case is a line and a check; the check runs on the items read from both encodings.
TEST(InvoiceItemXml, EdgeCases) {
  const struct {
    const char* name;
    const char* line;
    std::function<void(const part::InvoiceItem&)> check;
  } cases[] = {
      {"empty quantity stays empty", "<СведТов КолТов=\"\" НаимТов=\"\"/>",
       [](const part::InvoiceItem& item) {
         EXPECT_EQ(item.Quantity, "");
         // Amounts that the line does not give stay at the absent marker.
         EXPECT_EQ(item.Total, kAbsentAmount);
         EXPECT_EQ(item.Vat, kAbsentAmount);
         EXPECT_EQ(item.TotalWithVatExcluded, kAbsentAmount);
         EXPECT_TRUE(item.StructedAdditionalInfos.empty());
       }},
      {"total stops at the comma", "<СведТов СтТовУчНал=\"1234,50\"/>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Total, 1234.0); }},
      {"no VAT child leaves it absent", "<СведТов><СумНал><БезНДС>без НДС</БезНДС></СумНал></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Vat, kAbsentAmount); }},
      {"a later no-VAT child clears the amount",
       "<СведТов><СумНал><СумНДС>5</СумНДС></СумНал><СумНал><БезНДС>без НДС</БезНДС></СумНал></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Vat, kAbsentAmount); }},
      {"an empty VAT amount is absent", "<СведТов><СумНал><СумНДС/></СумНал></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Vat, kAbsentAmount); }},
      {"VAT stops at the comma", "<СведТов><СумНал><СумНДС> 20,5</СумНДС></СумНал></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Vat, 20.0); }},
      {"an empty VAT element changes nothing", "<СведТов><СумНал><СумНДС>5</СумНДС></СумНал><СумНал/></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Vat, 5.0); }},
      {"the no-excise text is kept", "<СведТов><Акциз><БезАкциз>без акциза</БезАкциз></Акциз></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Excise, "без акциза"); }},
      {"excise written as the element's own text", "<СведТов><Акциз>5</Акциз></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.Excise, ""); }},
      {"rate element after the rate attribute", "<СведТов НалСт=\"18%\"><НалСт НалСтВел=\"10/110\"/></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.TaxRate, part::TaxRate::Fraction_10_110); }},
      {"an empty rate value gives no VAT", "<СведТов НалСт=\"18%\"><НалСт НалСтВел=\"\"/></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.TaxRate, part::TaxRate::NoVat); }},
      {"empty attributes are skipped, amounts included",
       "<СведТов НалСт=\"\" СтТовУчНал=\"\" СтТовБезНДС=\"\" ИнфПолСтр=\"\"/>",
       [](const part::InvoiceItem& item) {
         EXPECT_EQ(item.Total, kAbsentAmount);
         EXPECT_EQ(item.TotalWithVatExcluded, kAbsentAmount);
         EXPECT_TRUE(item.StructedAdditionalInfos.empty());
       }},
      {"a rate element without its value changes nothing", "<СведТов НалСт=\"18%\"><НалСт Другое=\"10\"/></СведТов>",
       [](const part::InvoiceItem& item) { EXPECT_EQ(item.TaxRate, part::TaxRate::Percent_18); }},
      {"empty customs entries are kept", "<СведТов><КодПроисх/><КодПроисх>156</КодПроисх><НомерТД></НомерТД></СведТов>",
       [](const part::InvoiceItem& item) {
         EXPECT_EQ(item.CountriesOfOrigin, (std::vector<std::string>{"", "156"}));
         EXPECT_EQ(item.CustomsDeclarationNumbers, std::vector<std::string>{""});
       }},
      {"names compare with case", "<СведТов наимтов=\"x\"><кодпроисх>1</кодпроисх></СведТов>",
       [](const part::InvoiceItem& item) {
         EXPECT_EQ(item.Product, "");
         EXPECT_TRUE(item.CountriesOfOrigin.empty());
       }},
  };
  // SCOPED_TRACE tags any failure with the case name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& item : ReadLine(c.line)) c.check(*item);
  }
}

// The errors are std::stod's own: a text with no number, or one too large for a double.
TEST(InvoiceItemXml, AmountsThatAreNotNumbersRaiseTheStodErrors) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"<СведТов СтТовУчНал=\"сто\"/>", "invalid stod argument"},
      {"<СведТов СтТовБезНДС=\",5\"/>", "invalid stod argument"},
      {"<СведТов><СумНал><СумНДС>НДС</СумНДС></СумНал></СведТов>", "invalid stod argument"},
      {"<СведТов СтТовУчНал=\"1e400\"/>", "stod argument out of range"},
  };
  for (const auto& c : cases) {
    // Without "ТаблСчФакт" the line is the callback node's first child.
    const std::string title = std::string("<Файл><Документ>") + c.line + "</Документ></Файл>";
    try {
      content::ReadTitleXml(title.data(), title.size(),
                            [](const pugi::xml_node& document, const char* encoding, std::size_t length) {
                              part::InvoiceItem::FromXml(document.first_child(), encoding, length);
                            });
      ADD_FAILURE() << "no error for " << c.line;
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), c.error) << c.line;
    }
  }
}

// Excise is set directly, bypassing SetExcise. "643," becomes the countries "643" and "", and the
// second info is left empty.
part::InvoiceItem FullItem() {
  part::InvoiceItem item;
  item.SetProduct("Болт");
  item.SetUnitCode("796");
  item.Excise = "7.5";
  item.SetQuantity("10");
  item.SetPrice("12.50");
  item.SetTaxRate(part::TaxRate::Percent_20);
  item.SetVat(25.0);
  item.SetTotal(150.0);
  item.SetTotalWithVatExcluded(125.0);
  item.SetCountriesOfOrigin("643,");
  item.SetCustomsDeclarationNumbers("1,2");
  auto info = item.AddStructedAdditionalInfo();
  info->Key = "цвет";
  info->Value = "серый";
  item.AddStructedAdditionalInfo();
  return item;
}

TEST(InvoiceItemProto, WritesEveryFieldItHolds) {
  invoicing::InvoiceItem message;
  FullItem().ToProto(message);
  EXPECT_EQ(message.product(), "Болт");
  EXPECT_EQ(message.unitcode(), "796");
  EXPECT_EQ(message.quantity(), "10");
  EXPECT_EQ(message.price(), "12.50");
  EXPECT_EQ(message.excise(), "7.5");
  EXPECT_EQ(message.taxrate(), invoicing::Percent_20);
  EXPECT_EQ(message.totalwithvatexcluded(), "125.00");
  EXPECT_EQ(message.vat(), "25.00");
  EXPECT_EQ(message.total(), "150.00");
  // Countries and declaration numbers are paired by index into declarations.
  ASSERT_EQ(message.customsdeclarations_size(), 2);
  EXPECT_EQ(message.customsdeclarations(0).countrycode(), "643");
  EXPECT_EQ(message.customsdeclarations(0).declarationnumber(), "1");
  // The empty country is written as an empty value that is present, unlike the empty info key
  // below, which is left unset.
  EXPECT_TRUE(message.customsdeclarations(1).has_countrycode());
  EXPECT_EQ(message.customsdeclarations(1).countrycode(), "");
  EXPECT_EQ(message.customsdeclarations(1).declarationnumber(), "2");
  ASSERT_EQ(message.additionalinfos_size(), 2);
  EXPECT_EQ(message.additionalinfos(0).key(), "цвет");
  EXPECT_EQ(message.additionalinfos(0).value(), "серый");
  EXPECT_FALSE(message.additionalinfos(1).has_key());
  // The two raw lists are not written separately.
  EXPECT_EQ(message.countriesoforigin_size(), 0);
  EXPECT_EQ(message.customsdeclarationnumbers_size(), 0);
  EXPECT_FALSE(message.has_text12());
}

// A default line writes only the tax rate, NoVat; comparing serialized bytes proves no other field
// was set.
TEST(InvoiceItemProto, ANewLineWritesOnlyTheTaxRate) {
  invoicing::InvoiceItem message;
  part::InvoiceItem().ToProto(message);
  invoicing::InvoiceItem expected;
  expected.set_taxrate(invoicing::NoVat);
  EXPECT_EQ(message.SerializePartialAsString(), expected.SerializePartialAsString());
}

// ToProto drops the excise only when it is exactly "без акциза", in that letter case, or empty;
// any other text, "0" included, is written.
TEST(InvoiceItemProto, TheNoExciseMarkerIsLeftOutAsWrittenOnly) {
  const struct {
    const char* excise;
    bool written;
  } cases[] = {{"без акциза", false}, {"Без акциза", true}, {"", false}, {"0", true}};
  for (const auto& c : cases) {
    part::InvoiceItem item;
    item.Excise = c.excise;
    invoicing::InvoiceItem message;
    item.ToProto(message);
    EXPECT_EQ(message.has_excise(), c.written) << c.excise;
  }
  // As read from XML: the marker kept by the reader, left out by ToProto.
  for (const auto& item : ReadLine("<СведТов><Акциз><БезАкциз>без акциза</БезАкциз></Акциз>"
                                   "<СумНал><БезНДС>без НДС</БезНДС></СумНал></СведТов>")) {
    invoicing::InvoiceItem message;
    item->ToProto(message);
    EXPECT_FALSE(message.has_excise());
    EXPECT_FALSE(message.has_vat());
  }
}

// Two countries against one declaration number: ToProto throws std::invalid_argument after writing
// product and total but before the declarations, the tax rate and the infos, so the message is
// left partly filled.
TEST(InvoiceItemProto, CustomsListsOfDifferentLengthsFailAfterTheAmounts) {
  for (const auto& item : ReadLine("<СведТов НаимТов=\"Болт\" СтТовУчНал=\"10\" НалСт=\"18\">"
                                   "<КодПроисх>643</КодПроисх><КодПроисх>156</КодПроисх>"
                                   "<НомерТД>10702070/1</НомерТД></СведТов>")) {
    item->AddStructedAdditionalInfo()->Key = "k";
    invoicing::InvoiceItem message;
    try {
      item->ToProto(message);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Неверные размеры массивов CountryCode и DeclarationNumber.");
    }
    EXPECT_EQ(message.product(), "Болт");
    EXPECT_EQ(message.total(), "10.00");
    EXPECT_EQ(message.customsdeclarations_size(), 0);
    EXPECT_FALSE(message.has_taxrate());
    EXPECT_EQ(message.additionalinfos_size(), 0);
  }
}

// Expects the library exception with the error id as what() and the message text given as UTF-16.
void ExpectUnsupportedEnum(const std::function<void()>& write, const char16_t* message) {
  try {
    write();
    ADD_FAILURE() << "no error";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_STREQ(error.what(), "E_UNSUPPORTED_ENUM_VALUE");
    EXPECT_EQ(error.message, message);
  }
}

// A code outside the message's enum fails in each of the three writers; the code follows a newline
// in the message.
TEST(InvoiceItemProto, CodesOutsideTheMessagesEnumsFail) {
  part::InvoiceItem item;
  item.SetTaxRate(9);
  invoicing::InvoiceItem itemMessage;
  ExpectUnsupportedEnum([&] { item.ToProto(itemMessage); }, u"Неверное значение перечисления\n9");

  part::ExtendedInvoiceItem extended;
  extended.SetProduct("Болт");
  extended.SetItemMark(6);
  invoicing::ExtendedInvoiceItem extendedMessage;
  ExpectUnsupportedEnum([&] { extended.ToProto(extendedMessage); }, u"Неверное значение перечисления\n6");
  // The extended line fails before anything is written, even its product.
  EXPECT_FALSE(extendedMessage.has_product());

  part::ItemFields fields;
  fields.SetTaxRate(-1);
  invoicing::CorrectableInvoiceItemFields fieldsMessage;
  ExpectUnsupportedEnum([&] { fields.ToProto(fieldsMessage); }, u"Неверное значение перечисления\n-1");
}

// Sets every field, including an empty price and a second declaration that has only its number.
invoicing::ExtendedInvoiceItem FullExtendedItem(const std::string& tag) {
  invoicing::ExtendedInvoiceItem message;
  message.set_product("Болт " + tag);
  message.set_unitcode("796");
  message.set_unitname("шт");
  message.set_quantity("1.25");
  message.set_price("");
  message.set_excise("3.00");
  message.set_taxrate(invoicing::Fraction_20_120);
  message.set_subtotalwithvatexcluded("100");
  message.set_vat("20");
  message.set_subtotal("120");
  auto* declaration = message.add_customsdeclarations();
  declaration->set_countrycode("643");
  declaration->set_declarationnumber("10702070/1");
  message.add_customsdeclarations()->set_declarationnumber("10702070/2");
  message.set_itemmark(invoicing::PropertyRights);
  message.set_additionalproperty("свойство");
  message.set_vendorcode("A-1");
  message.set_torelease("2");
  message.set_accountdebit("41");
  message.set_accountcredit("60");
  auto* info = message.add_additionalinfos();
  info->set_key("k");
  info->set_value("v");
  return message;
}

// FromProto records in presence each field the message has, so writing back gives the same bytes,
// the empty price included.
TEST(ExtendedInvoiceItemProto, MessageToModelToMessageIsEqual) {
  const auto message = FullExtendedItem("1");
  part::ExtendedInvoiceItem item;
  part::ExtendedInvoiceItem::FromProto(message, item);
  EXPECT_EQ(item.presence, 0x7FFFu);
  EXPECT_EQ(item.GetItemMark(), part::ItemMark::PropertyRights);
  ASSERT_EQ(item.GetCustomDeclarations().size(), 2u);
  // The declaration without a country has only the number bit, so no empty country is added on
  // writing.
  EXPECT_EQ(item.GetCustomDeclarations()[1]->presence, part::CustomDeclaration::kDeclarationNumber);
  invoicing::ExtendedInvoiceItem written;
  item.ToProto(written);
  EXPECT_EQ(written.SerializePartialAsString(), message.SerializePartialAsString());
}

// A default extended line writes its two enum fields with their default codes.
TEST(ExtendedInvoiceItemProto, ANewLineWritesOnlyTheTwoCodes) {
  invoicing::ExtendedInvoiceItem message;
  part::ExtendedInvoiceItem().ToProto(message);
  invoicing::ExtendedInvoiceItem expected;
  expected.set_taxrate(invoicing::NoVat);
  expected.set_itemmark(invoicing::NotSpecified);
  EXPECT_EQ(message.SerializePartialAsString(), expected.SerializePartialAsString());
}

// FromProto clears the marker in any letter case but keeps the excise bit, so the extended line
// writes an empty excise, unlike InvoiceItem, which leaves it out.
TEST(ExtendedInvoiceItemProto, TheNoExciseMarkerBecomesAnEmptyExciseThatIsStillWritten) {
  invoicing::ExtendedInvoiceItem message;
  message.set_excise("БЕЗ акциза");
  part::ExtendedInvoiceItem item;
  part::ExtendedInvoiceItem::FromProto(message, item);
  EXPECT_EQ(item.presence, part::ExtendedInvoiceItem::kExcise | part::ExtendedInvoiceItem::kTaxRate);
  invoicing::ExtendedInvoiceItem written;
  item.ToProto(written);
  EXPECT_TRUE(written.has_excise());
  EXPECT_EQ(written.excise(), "");
}

// Two full lines and all four totals survive message to model to message unchanged.
TEST(InvoiceTableProto, MessageToModelToMessageIsEqual) {
  invoicing::InvoiceTable message;
  *message.add_items() = FullExtendedItem("1");
  *message.add_items() = FullExtendedItem("2");
  message.set_totalwithvatexcluded("200.00");
  message.set_vat("40.00");
  message.set_total("240.00");
  message.set_totalnet("2.5");
  part::InvoiceTable table;
  part::InvoiceTable::FromProto(message, table);
  ASSERT_EQ(table.GetItems().size(), 2u);
  EXPECT_EQ(table.GetItems()[1]->GetProduct(), "Болт 2");
  EXPECT_FALSE(table.IsEmpty());
  invoicing::InvoiceTable written;
  table.ToProto(written);
  EXPECT_EQ(written.SerializePartialAsString(), message.SerializePartialAsString());

  // Only the totals it has.
  invoicing::InvoiceTable partial;
  partial.set_vat("");
  part::InvoiceTable partialTable;
  part::InvoiceTable::FromProto(partial, partialTable);
  EXPECT_EQ(partialTable.presence, part::InvoiceTable::kVat);
  invoicing::InvoiceTable partialWritten;
  partialTable.ToProto(partialWritten);
  EXPECT_EQ(partialWritten.SerializePartialAsString(), partial.SerializePartialAsString());
}

// Any total setter, even with empty text, or any added line makes the table non-empty.
TEST(InvoiceTable, IsEmptyUntilATotalOrALineIsAdded) {
  part::InvoiceTable table;
  EXPECT_TRUE(table.IsEmpty());
  table.SetTotalNet("");
  EXPECT_FALSE(table.IsEmpty());
  part::InvoiceTable withLine;
  withLine.AddItem();
  EXPECT_FALSE(withLine.IsEmpty());
}

// Sets every correctable field once.
invoicing::CorrectableInvoiceItemFields FullFields() {
  invoicing::CorrectableInvoiceItemFields message;
  message.set_unitcode("796");
  message.set_quantity("2");
  message.set_price("12.50");
  message.set_excise("1.00");
  message.set_taxrate(invoicing::Percent_10);
  message.set_totalwithvatexcluded("25.00");
  message.set_vat("2.50");
  message.set_total("27.50");
  return message;
}

// Logs each published field name with the value read at that moment, so the log shows whether the
// new value was stored before publishing.
struct Recorder : content::old::utils::IItemSubscriber {
  explicit Recorder(const part::ItemFields& fields) : fields(fields) {}
  void OnItemChanged(const std::string& field) override { log.push_back(field + "=" + Value(field)); }
  // What the subscriber reads while it is called: the new text is stored.
  std::string Value(const std::string& field) const {
    if (field == "subtotal") return fields.GetTotal();
    if (field == "subtotalWithVatExcluded") return fields.GetTotalWithVatExcluded();
    if (field == "vat") return fields.GetVat();
    if (field == "excise") return fields.GetExcise();
    // A field name not listed here is logged with "?".
    return "?";
  }
  const part::ItemFields& fields;
  std::vector<std::string> log;
};

// FromProto fills the fields without publishing, even with a subscriber attached.
TEST(ItemFieldsProto, MessageToModelToMessageIsEqualAndPublishesNothing) {
  const auto message = FullFields();
  auto fields = std::make_shared<part::ItemFields>();
  const auto recorder = std::make_shared<Recorder>(*fields);
  fields->Subscribe(recorder);
  part::ItemFields::FromProto(message, *fields);
  EXPECT_TRUE(recorder->log.empty());
  invoicing::CorrectableInvoiceItemFields written;
  fields->ToProto(written);
  EXPECT_EQ(written.SerializePartialAsString(), message.SerializePartialAsString());

  // Empty texts are left out; the tax rate is always written.
  invoicing::CorrectableInvoiceItemFields sparse;
  // An empty text read from the message is left out on writing.
  sparse.set_quantity("");
  sparse.set_total("1");
  part::ItemFields sparseFields;
  part::ItemFields::FromProto(sparse, sparseFields);
  invoicing::CorrectableInvoiceItemFields sparseWritten;
  sparseFields.ToProto(sparseWritten);
  EXPECT_FALSE(sparseWritten.has_quantity());
  EXPECT_EQ(sparseWritten.total(), "1");
  EXPECT_TRUE(sparseWritten.has_taxrate());
}

// Unit code, quantity, price and tax rate never publish; the three amounts publish under their own
// names after storing, text as given ("70") and doubles formatted. SetExcise publishes only when
// its second argument is true, and the marker is cleared before that, so the log shows "excise=".
TEST(ItemFieldsPublishing, AmountSettersPublishAfterStoringAndExciseOnlyWhenAsked) {
  part::ItemFields fields;
  const auto recorder = std::make_shared<Recorder>(fields);
  fields.Subscribe(recorder);
  fields.SetUnitCode("796");
  fields.SetQuantity(2.0);
  fields.SetQuantity("3");
  fields.SetPrice(1.0);
  fields.SetPrice("1");
  fields.SetTaxRate(part::TaxRate::Percent_20);
  EXPECT_TRUE(recorder->log.empty());

  fields.SetTotal(80.0);
  fields.SetTotalWithVatExcluded("70");
  fields.SetVat(10.0);
  fields.SetExcise("без акциза", false);
  fields.SetExcise("Без Акциза", true);
  fields.SetExcise("5", true);
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"subtotal=80.000000", "subtotalWithVatExcluded=70",
                                                     "vat=10.000000", "excise=", "excise=5"}));
}

}  // namespace
