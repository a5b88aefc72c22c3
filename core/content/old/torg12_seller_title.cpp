/*
 * Reads the seller title of a Torg-12 goods waybill from its XML and writes it out as a
 * Torg12SellerTitleInfo message. ReadXml hands the parsed document to a SellerReader, which walks
 * the elements and fills the title's parts. It also fills the lines and the commons and totals
 * that every line added through AddItem is subscribed to. Attribute groups go through ForTrimmed,
 * so blank values never reach the title. ToProto writes only what is set or non-zero, with amounts
 * and quantities formatted by DoubleToString and filtered by IsAmount and IsQuantity.
 */
#include "core/content/old/torg12_seller_title.h"

#include <string_view>

#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old {

namespace {

using core::utils::string::DoubleToString;
using core::utils::string::Stod;
using core::utils::string::Stoi;

// Calls `use(attribute, value)` for each attribute of a trimmed group whose
// value, blanks, tabs and line ends removed at both ends, is not empty.
template <typename Use>
void ForTrimmed(const pugi::xml_node& node, std::string_view encoding, Use use) {
  // These are the only characters stripped; other whitespace stays.
  constexpr std::string_view kBlanks = " \t\r\n";
  for (const auto& attribute : node.attributes()) {
    const auto value = XmlValue(attribute.value(), encoding);
    const auto first = value.find_first_not_of(kBlanks);
    // An attribute that is empty or all blanks is skipped, so use never sees an empty value.
    if (first == std::string::npos) continue;
    // The length runs from the first to the last kept character: for "  12 " first is 2 and the
    // last non-blank is 3, so substr(2, 3 + 1 - 2) gives "12".
    use(attribute, value.substr(first, value.find_last_not_of(kBlanks) + 1 - first));
  }
}

// Walks one parsed seller title and writes straight into the title it holds by reference; it owns
// nothing and is built for a single ReadXml call.
class SellerReader {
 public:
  // The encoding is kept both as the raw pointer and length, which the shared readers take, and as
  // a view for the name checks.
  SellerReader(Torg12SellerTitle& title, const char* encoding, std::size_t length)
      : title_(title), encoding_(encoding), length_(length), source_(encoding, length) {}

  // Only the waybill and signer children are read and any other child is ignored; a repeated one
  // is read again into the same parts.
  void Document(const pugi::xml_node& document) {
    for (const auto& child : document.children()) {
      if (Is(child, u"СвТНО"))
        Waybill(child);
      else if (Is(child, u"Подписант"))
        ReadSigner(child, encoding_, length_, *title_.Signer);
    }
  }

 private:
  bool Is(const pugi::xml_node& node, std::u16string_view name) const { return XmlElementIs(node, source_, name); }
  bool Named(const pugi::xml_attribute& attribute, std::u16string_view name) const {
    return XmlNameIs(attribute.name(), source_, name);
  }

  // Each known child fills its part of the title. Repeats overwrite, or for goods lines add more.
  // The operation code and the additional text are taken as they stand, without trimming.
  void Waybill(const pugi::xml_node& waybill) {
    for (const auto& child : waybill.children()) {
      if (Is(child, u"ГрузПолуч")) {
        ReadOrganizationInfo(child, encoding_, length_, *title_.Consignee);
      } else if (Is(child, u"Поставщик")) {
        ReadOrganizationInfo(child, encoding_, length_, *title_.Seller);
      } else if (Is(child, u"Плательщик")) {
        ReadOrganizationInfo(child, encoding_, length_, *title_.Buyer);
      } else if (Is(child, u"ГрузОт")) {
        Shipper(child);
      } else if (Is(child, u"Основание")) {
        ReadGrounds(child, encoding_, length_, *title_.Grounds);
      } else if (Is(child, u"ТранНакл")) {
        // Holds the transport waybill's number and date; since blank attributes are skipped, an
        // earlier value stays.
        ForTrimmed(child, source_, [&](const pugi::xml_attribute& attribute, std::string value) {
          if (Named(attribute, u"НомТранНакл"))
            title_.WaybillNumber = std::move(value);
          else if (Named(attribute, u"ДатаТранНакл"))
            title_.WaybillDate = XmlDate(value);
        });
      } else if (Is(child, u"ВидОперации")) {
        title_.OperationCode = XmlText(child, source_);
      } else if (Is(child, u"ТН")) {
        Goods(child);
      } else if (Is(child, u"ОтпускГруз")) {
        Release(child);
      } else if (Is(child, u"ИнфПол")) {
        for (const auto& attribute : child.attributes()) {
          if (Named(attribute, u"ТекстИнф")) title_.AdditionalInfo = XmlValue(attribute.value(), source_);
        }
      }
    }
  }

  // The ОКДП attribute and the department text are gathered first and applied after the shipper's
  // organization is read, whatever order the children come in.
  void Shipper(const pugi::xml_node& node) {
    std::string okdp;
    std::string department;
    for (const auto& attribute : node.attributes()) {
      if (Named(attribute, u"ОКДП")) okdp = XmlValue(attribute.value(), source_);
    }
    for (const auto& child : node.children()) {
      if (Is(child, u"ГрузОтпр"))
        ReadOrganizationInfo(child, encoding_, length_, *title_.Shipper);
      else if (Is(child, u"СтруктПодр"))
        department = XmlText(child, source_);
    }
    // With neither given, the shipper keeps what it has. With one given, both are assigned, so the
    // other becomes empty.
    if (okdp.empty() && department.empty()) return;
    title_.Shipper->Department = std::move(department);
    title_.Shipper->Okdp = std::move(okdp);
  }

  // The waybill's own number and date come from the attributes first, then the table and commons
  // children are read in document order.
  void Goods(const pugi::xml_node& goods) {
    ForTrimmed(goods, source_, [&](const pugi::xml_attribute& attribute, std::string value) {
      if (Named(attribute, u"НомТН"))
        title_.Number = std::move(value);
      else if (Named(attribute, u"ДатаТН"))
        title_.Date = XmlDate(value);
    });
    for (const auto& child : goods.children()) {
      if (Is(child, u"Таблица"))
        Table(child);
      else if (Is(child, u"ТНОбщ"))
        Commons(child);
    }
  }

  void Table(const pugi::xml_node& table) {
    auto& totals = *title_.Totals;
    // One positions list serves every line of this table element and starts fresh for each table
    // element; it is handed to each line's reader.
    XmlNameList::Positions positions;
    for (const auto& child : table.children()) {
      if (Is(child, u"СвТов")) {
        // A line just added follows the title's commons and totals, which
        // the title keeps alive: its changes go to them directly.
        auto& line = *title_.AddItem();
        const part::TorgItem::Followers followers{*title_.Commons, *title_.Totals};
        part::TorgItem::ReadXml(child, encoding_, length_, line, &positions, &followers);
      } else if (Is(child, u"ВсегоНакл")) {
        // Grand totals go into the same totals object the lines write to, so a line read after
        // this element still changes it.
        ForTrimmed(child, source_, [&](const pugi::xml_attribute& attribute, const std::string& value) {
          if (Named(attribute, u"СумБезНДСВс"))
            totals.SetTotalWithVatExcluded(Stod(value));
          else if (Named(attribute, u"СумНДСВс"))
            totals.SetVat(Stod(value));
          else if (Named(attribute, u"СумУчНДСВс"))
            totals.SetTotal(Stod(value));
          else if (Named(attribute, u"БруттоВс"))
            totals.SetGrossQuantity(Stod(value));
          else if (Named(attribute, u"НеттоВс"))
            totals.SetQuantity(Stod(value));
          else if (Named(attribute, u"КолМестВс"))
            totals.SetParcelsQuantity(Stoi(value));
        });
      }
    }
  }

  // Holds the title's common figures: the parcel count, the net quantity and the gross quantity,
  // each as a number and in words.
  void Commons(const pugi::xml_node& node) {
    auto& commons = *title_.Commons;
    ForTrimmed(node, source_, [&](const pugi::xml_attribute& attribute, std::string value) {
      if (Named(attribute, u"ВсМест"))
        commons.SetTotalParcelsQuantity(Stoi(value));
      else if (Named(attribute, u"ВсМестПр"))
        commons.SetTotalParcelsQuantityInWords(std::move(value));
      else if (Named(attribute, u"Нетто"))
        commons.SetTotalQuantity(Stod(value));
      else if (Named(attribute, u"НеттоПр"))
        commons.SetTotalQuantityInWords(std::move(value));
      else if (Named(attribute, u"Брутто"))
        commons.SetTotalGrossQuantity(Stod(value));
      else if (Named(attribute, u"БруттоПр"))
        commons.SetTotalGrossQuantityInWords(std::move(value));
    });
  }

  // Release attributes: attachment sheet count, release date, and the released sum as a number and
  // in words, which go to the commons. The three officials are read after them.
  void Release(const pugi::xml_node& release) {
    ForTrimmed(release, source_, [&](const pugi::xml_attribute& attribute, std::string value) {
      if (Named(attribute, u"КолПрил"))
        title_.AttachmentSheetsQuantity = Stoi(value);
      else if (Named(attribute, u"ДатаОтпуск"))
        title_.SupplyDate = XmlDate(value);
      else if (Named(attribute, u"СумОтпуск"))
        title_.Commons->SetTotalSum(Stod(value));
      else if (Named(attribute, u"СумОтпускПр"))
        title_.Commons->SetTotalSumInWords(std::move(value));
    });
    for (const auto& child : release.children()) {
      if (Is(child, u"ОтпускРазреш"))
        ReadOfficial(child, encoding_, length_, title_.SupplyAllowedBy);
      else if (Is(child, u"ОтпускПроизв"))
        ReadOfficial(child, encoding_, length_, title_.SupplyPerformedBy);
      else if (Is(child, u"Бухгалтер"))
        ReadOfficial(child, encoding_, length_, title_.ChiefAccountant);
    }
  }

  // The title is held by reference and must outlive the reader; source_ views the same bytes as
  // encoding_ and length_.
  Torg12SellerTitle& title_;
  const char* encoding_;
  std::size_t length_;
  std::string_view source_;
};

bool IsAmount(double value) { return value > 0.009 || value < -0.009; }
// A quantity must be above 0.0009: with three decimals 0.001 is written, while zero and any
// negative quantity are left out.
bool IsQuantity(double value) { return value > 0.0009; }

}  // namespace

std::unique_ptr<Torg12SellerTitle> Torg12SellerTitle::Create() { return std::make_unique<Torg12SellerTitle>(); }

// If ReadXml throws, the unique_ptr frees the half-read title.
std::unique_ptr<Torg12SellerTitle> Torg12SellerTitle::FromXml(const void* data, std::size_t size) {
  auto title = Create();
  title->ReadXml(data, size);
  return title;
}

// ReadTitleXml parses the bytes and calls back with the document node and its encoding; a fresh
// reader then walks it.
void Torg12SellerTitle::ReadXml(const void* data, std::size_t size) {
  ReadTitleXml(data, size, [this](const pugi::xml_node& document, const char* encoding, std::size_t length) {
    SellerReader(*this, encoding, length).Document(document);
  });
}

// The item subscribes to the commons and totals before it is returned, so every line reached
// through AddItem follows them. The reference points into Items and can dangle once a later
// AddItem grows the vector, so use it at once.
std::shared_ptr<part::TorgItem>& Torg12SellerTitle::AddItem() {
  auto& item = Items.emplace_back(std::make_shared<part::TorgItem>());
  item->Subscribe(Commons);
  item->Subscribe(Totals);
  return item;
}

// Allocates a fresh message and fills it through the overload below.
std::unique_ptr<Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo> Torg12SellerTitle::ToProto() const {
  auto message = std::make_unique<Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo>();
  ToProto(*message);
  return message;
}

// Writes only what is set: empty texts, empty dates, empty parts and a zero count are left out of
// the message rather than carried as empty values.
void Torg12SellerTitle::ToProto(Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo& m) const {
  if (!Date.IsEmpty()) m.set_documentdate(Date.ToString());
  if (!Number.empty()) m.set_documentnumber(Number);
  if (!Seller->IsEmpty()) Seller->ToProto(*m.mutable_seller());
  if (!Shipper->IsEmpty()) Shipper->ToProto(*m.mutable_shipper());
  // Each grounds field is written on its own, so the grounds message appears only when at least
  // one of them is non-empty.
  if (!Grounds->Name.empty()) m.mutable_grounds()->set_name(Grounds->Name);
  if (!Grounds->Number.empty()) m.mutable_grounds()->set_number(Grounds->Number);
  if (!Grounds->Date.IsEmpty()) m.mutable_grounds()->set_date(Grounds->Date.ToString());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*m.mutable_buyer());
  if (!Consignee->IsEmpty()) Consignee->ToProto(*m.mutable_consignee());
  if (!WaybillNumber.empty()) m.set_waybillnumber(WaybillNumber);
  if (!WaybillDate.IsEmpty()) m.set_waybilldate(WaybillDate.ToString());
  if (!OperationCode.empty()) m.set_operationcode(OperationCode);
  if (!SupplyAllowedBy->IsEmpty()) SupplyAllowedBy->ToProto(*m.mutable_supplyallowedby());
  if (!SupplyPerformedBy->IsEmpty()) SupplyPerformedBy->ToProto(*m.mutable_supplyperformedby());
  if (!ChiefAccountant->IsEmpty()) ChiefAccountant->ToProto(*m.mutable_chiefaccountant());
  if (!SupplyDate.IsEmpty()) m.set_supplydate(SupplyDate.ToString());
  if (AttachmentSheetsQuantity > 0) m.set_attachmentsheetsquantity(std::to_string(AttachmentSheetsQuantity));
  if (!Signer->IsEmpty()) Signer->ToProto(*m.mutable_signer());
  if (!AdditionalInfo.empty()) m.set_additionalinfo(AdditionalInfo);
  // Lines are written in the order they were added; reserving first avoids regrowing the repeated
  // field.
  m.mutable_items()->Reserve(static_cast<int>(Items.size()));
  for (const auto& item : Items) part::TorgItem::ToProto(*item, *m.add_items());

  const auto& totals = *Totals;
  if (totals.GetParcelsQuantity() > 0) m.set_parcelsquantity(std::to_string(totals.GetParcelsQuantity()));
  if (IsQuantity(totals.GetQuantity())) m.set_quantity(DoubleToString(totals.GetQuantity(), 3, false));
  // The total is the one figure written always, even when it is zero.
  m.set_total(DoubleToString(totals.GetTotal(), 2, false));
  if (IsAmount(totals.GetTotalWithVatExcluded()))
    m.set_totalwithvatexcluded(DoubleToString(totals.GetTotalWithVatExcluded(), 2, false));
  if (IsAmount(totals.GetVat())) m.set_vat(DoubleToString(totals.GetVat(), 2, false));

  const auto& commons = *Commons;
  // The commons quantities follow the same positive-only rule; their texts in words are written
  // whenever they are not empty.
  if (IsQuantity(commons.GetTotalGrossQuantity()))
    m.set_totalgrossquantity(DoubleToString(commons.GetTotalGrossQuantity(), 3, false));
  if (IsQuantity(commons.GetTotalQuantity()))
    m.set_totalquantity(DoubleToString(commons.GetTotalQuantity(), 3, false));
  if (!commons.GetTotalParcelsQuantityInWords().empty())
    m.set_totalparcelsquantityinwords(commons.GetTotalParcelsQuantityInWords());
  if (!commons.GetTotalGrossQuantityInWords().empty())
    m.set_totalgrossquantityinwords(commons.GetTotalGrossQuantityInWords());
  if (!commons.GetTotalQuantityInWords().empty()) m.set_totalquantityinwords(commons.GetTotalQuantityInWords());
  if (!commons.GetTotalSumInWords().empty()) m.set_totalsuminwords(commons.GetTotalSumInWords());
}

}  // namespace core::zendra::content::old
