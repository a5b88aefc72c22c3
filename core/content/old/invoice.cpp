/*
 * Reads the older invoice from XML into Invoice and writes it into the service's invoice message.
 * ReadXml gives each document node to a fresh Reader. The Reader holds the invoice and the
 * encoding and walks the header ("СвСчФакт"), the table ("ТаблСчФакт") and the signer. It fills
 * single fields in place and appends payment documents, additional infos and items. Names and
 * values are converted through the document's encoding, and most empty attributes are skipped so
 * the constructor's defaults stay. ToProto writes only present values and takes its totals from
 * CalculateTotals over the items.
 */
#include "core/content/old/invoice.h"

#include <string_view>

#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_totals.h"
#include "core/content/old/utils/publishing.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old {

namespace {

namespace proto = Zendra::Api::Proto::Invoicing;

// Converts a NUL-terminated pugixml value from the document's encoding to UTF-16LE; the length
// from char_traits leaves out the terminator. Used where the text is compared with u"он же" or
// given to Stod.
std::u16string WideValue(const char* value, std::string_view encoding) {
  return zn1cutils::convert_to_wstring(std::char_traits<char>::length(value), value, encoding, "UTF-16LE");
}

// The reading of one "Документ", with the encoding of its names and values.
class Reader {
 public:
  // The Reader borrows the invoice and the encoding pointer, so it must not outlive the
  // ReadTitleXml callback that supplies them.
  Reader(Invoice& invoice, const char* encoding, std::size_t encodingLength)
      : invoice_(invoice), encoding_(encoding), encodingLength_(encodingLength), source_(encoding, encodingLength) {}

  // Other children are ignored; a second "СвСчФакт" overwrites single values and appends to the
  // lists.
  void ReadDocument(const pugi::xml_node& document) {
    for (const auto& child : document.children()) {
      if (XmlElementIs(child, source_, u"СвСчФакт"))
        ReadInvoiceInfo(child);
      else if (XmlElementIs(child, source_, u"ТаблСчФакт"))
        ReadTable(child);
      else if (XmlElementIs(child, source_, u"Подписант"))
        ReadSigner(child, encoding_, encodingLength_, *invoice_.Signer);
    }
  }

 private:
  // The converted value, or nothing when it is empty (the field keeps what it
  // had).
  template <typename Store>
  void IfNotEmpty(const pugi::xml_attribute& attribute, Store store) {
    // The value is converted once and moved into the store, so each lambda receives its own
    // string.
    if (auto value = XmlValue(attribute.value(), source_); !value.empty()) store(std::move(value));
  }

  // Attributes with other names are ignored; "ДатаСчФ" goes through XmlDate, while the number and
  // currency are kept as text.
  void ReadInvoiceInfo(const pugi::xml_node& node) {
    for (const auto& attribute : node.attributes()) {
      if (XmlNameIs(attribute.name(), source_, u"НомерСчФ"))
        IfNotEmpty(attribute, [&](std::string value) { invoice_.Number = std::move(value); });
      else if (XmlNameIs(attribute.name(), source_, u"ДатаСчФ"))
        IfNotEmpty(attribute, [&](std::string value) { invoice_.Date = XmlDate(value); });
      else if (XmlNameIs(attribute.name(), source_, u"КодОКВ"))
        IfNotEmpty(attribute, [&](std::string value) { invoice_.Currency = std::move(value); });
    }
    // Buyer and Seller are filled in place, while Consignee is replaced by the part that
    // ReadShipperOrConsignee returns.
    for (const auto& child : node.children()) {
      if (XmlElementIs(child, source_, u"ИспрСчФ"))
        ReadRevision(child);
      else if (XmlElementIs(child, source_, u"СвПокуп"))
        ReadOrganizationInfo(child, encoding_, encodingLength_, *invoice_.Buyer);
      else if (XmlElementIs(child, source_, u"СвПрод"))
        ReadOrganizationInfo(child, encoding_, encodingLength_, *invoice_.Seller);
      else if (XmlElementIs(child, source_, u"ГрузОт"))
        ReadShipper(child);
      else if (XmlElementIs(child, source_, u"ГрузПолуч"))
        invoice_.Consignee = part::ReadShipperOrConsignee(child, encoding_, encodingLength_);
      else if (XmlElementIs(child, source_, u"СвПРД"))
        ReadPaymentDocument(child);
      else if (XmlElementIs(child, source_, u"ИнфПол"))
        ReadAdditionalInfos(child);
    }
  }

  void ReadRevision(const pugi::xml_node& node) {
    for (const auto& attribute : node.attributes()) {
      if (XmlNameIs(attribute.name(), source_, u"НомИспрСчФ"))
        IfNotEmpty(attribute, [&](std::string value) { invoice_.InvoiceRevisionNumber = std::move(value); });
      else if (XmlNameIs(attribute.name(), source_, u"ДатаИспрСчФ"))
        IfNotEmpty(attribute, [&](std::string value) { invoice_.InvoiceRevisionDate = XmlDate(value); });
    }
  }

  // "ОнЖе" says the shipper is the seller itself; a "ГрузОт" without it
  // clears the flag, and the last one decides.
  void ReadShipper(const pugi::xml_node& node) {
    // The flag is reset on each call, so the last "ГрузОт" alone decides it.
    bool sameAsSeller = false;
    for (const auto& child : node.children()) {
      // Only the text of the first child of "ОнЖе" is compared; any other text, or none, gives
      // false.
      if (XmlElementIs(child, source_, u"ГрузОтпр"))
        invoice_.Shipper = part::ReadShipperOrConsignee(child, encoding_, encodingLength_);
      else if (XmlElementIs(child, source_, u"ОнЖе"))
        sameAsSeller = WideValue(child.first_child().value(), source_) == u"он же";
    }
    // Guards against a null shipper, so the flag below can always be set.
    if (!invoice_.Shipper) invoice_.Shipper = std::make_shared<part::ShipperOrConsignee>();
    invoice_.Shipper->SameAsSellerOrBuyer = sameAsSeller;
  }

  // Each "СвПРД" appends a new document, even when both attributes are missing or empty.
  void ReadPaymentDocument(const pugi::xml_node& node) {
    auto document = std::make_shared<part::PaymentDocument>();
    for (const auto& attribute : node.attributes()) {
      if (XmlNameIs(attribute.name(), source_, u"НомерПРД"))
        IfNotEmpty(attribute, [&](std::string value) { document->Number = std::move(value); });
      else if (XmlNameIs(attribute.name(), source_, u"ДатаПРД"))
        IfNotEmpty(attribute, [&](std::string value) { document->Date = XmlDate(value); });
    }
    invoice_.PaymentDocuments.push_back(std::move(document));
  }

  void ReadAdditionalInfos(const pugi::xml_node& node) {
    for (const auto& child : node.children()) {
      if (!XmlElementIs(child, source_, u"ТекстИнф")) continue;
      // The entry is appended before it is read, so if ReadStructedAdditionalInfo throws, a partly
      // filled entry stays in the list.
      auto info = std::make_shared<part::StructedAdditionalInfo>();
      invoice_.StructedAdditionalInfos.push_back(info);
      ReadStructedAdditionalInfo(child, encoding_, encodingLength_, *info);
    }
  }

  // Items are appended in document order; "ВсегоОпл" fills the existing Totals in place rather
  // than replacing it.
  void ReadTable(const pugi::xml_node& node) {
    for (const auto& child : node.children()) {
      if (XmlElementIs(child, source_, u"СведТов"))
        invoice_.Items.push_back(part::InvoiceItem::FromXml(child, encoding_, encodingLength_));
      else if (XmlElementIs(child, source_, u"ВсегоОпл"))
        ReadTotals(child);
    }
  }

  // A pointer picks the total to fill; unknown attributes are skipped, and an empty value leaves
  // that total as it was (absent from the constructor).
  void ReadTotals(const pugi::xml_node& node) {
    auto& totals = *invoice_.Totals;
    for (const auto& attribute : node.attributes()) {
      double* field = nullptr;
      if (XmlNameIs(attribute.name(), source_, u"СтТовУчНалВсего"))
        field = &totals.Total;
      else if (XmlNameIs(attribute.name(), source_, u"СтТовБезНДСВсего"))
        field = &totals.TotalWithVatExcluded;
      if (!field) continue;
      if (const auto value = WideValue(attribute.value(), source_); !value.empty())
        *field = ::core::utils::string::Stod(value);
    }
    // The VAT sits two levels down ("СумНалВсего"/"СумНДС"); the middle
    // element's name is not checked. Another grandchild ("БезНДС") or an
    // empty text means no VAT.
    const auto grandchild = node.first_child().first_child();
    // With no grandchild the VAT keeps its previous value rather than being set absent.
    if (!grandchild) return;
    const auto text = WideValue(grandchild.first_child().value(), source_);
    // A grandchild "БезНДС", or a "СумНДС" with empty text, sets the VAT absent; only a non-empty
    // "СумНДС" is parsed.
    if (XmlNameIs(grandchild.name(), source_, u"СумНДС") && !text.empty())
      totals.Vat = ::core::utils::string::Stod(text);
    else
      totals.Vat = utils::kAbsentAmount;
  }

  Invoice& invoice_;
  const char* encoding_;
  std::size_t encodingLength_;
  std::string_view source_;
};

// Two decimals, trailing zeros and a trailing point removed.
std::string Amount(double value) { return ::core::utils::string::DoubleToString(value, 2, false); }

}  // namespace

// Every part is created here, so the readers and ToProto can dereference them without null checks.
Invoice::Invoice()
    : Seller(std::make_shared<part::OrganizationInfo>()),
      Buyer(std::make_shared<part::OrganizationInfo>()),
      Shipper(std::make_shared<part::ShipperOrConsignee>()),
      Consignee(std::make_shared<part::ShipperOrConsignee>()),
      Signer(std::make_shared<common::Signer>()),
      Totals(std::make_shared<part::InvoiceTotals>()) {}

Invoice::~Invoice() = default;

// If ReadXml throws, the unique_ptr frees the invoice; it becomes shared only after a complete
// read.
std::shared_ptr<Invoice> Invoice::FromXml(const void* data, std::size_t size) {
  std::unique_ptr<Invoice> invoice(new Invoice());
  invoice->ReadXml(data, size);
  return std::shared_ptr<Invoice>(std::move(invoice));
}

// Each document gets its own Reader, and all of them write into this invoice.
void Invoice::ReadXml(const void* data, std::size_t size) {
  ReadTitleXml(data, size, [this](const pugi::xml_node& document, const char* encoding, std::size_t length) {
    Reader(*this, encoding, length).ReadDocument(document);
  });
}

// Each sum starts absent and adds every item's amount: items with Vat 20 and 10 give Vat 30, while
// a sum no item carries stays absent.
std::shared_ptr<part::InvoiceTotals> Invoice::CalculateTotals() const {
  auto totals = std::make_shared<part::InvoiceTotals>();
  for (const auto& item : Items) {
    totals->TotalWithVatExcluded = utils::AddAmounts(totals->TotalWithVatExcluded, item->TotalWithVatExcluded);
    totals->Vat = utils::AddAmounts(totals->Vat, item->Vat);
    totals->Total = utils::AddAmounts(totals->Total, item->Total);
  }
  return totals;
}

void Invoice::ToProto(proto::InvoiceInfo& message) const {
  // The version enum is set to v5_02 regardless of what the XML held.
  message.set_invoiceversion(proto::v5_02);
  if (!Date.IsEmpty()) message.set_date(Date.ToString());
  if (!Number.empty()) message.set_number(Number);
  if (!InvoiceRevisionNumber.empty()) message.set_invoicerevisionnumber(InvoiceRevisionNumber);
  if (!InvoiceRevisionDate.IsEmpty()) message.set_invoicerevisiondate(InvoiceRevisionDate.ToString());
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller()->mutable_organization());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*message.mutable_buyer()->mutable_organization());
  // A shipper that is the seller itself is sent as the flag alone.
  if (Shipper->SameAsSellerOrBuyer)
    message.mutable_shipper()->set_sameassellerorbuyer(true);
  else if (!Shipper->OrganizationInfo->IsEmpty())
    Shipper->OrganizationInfo->ToProto(*message.mutable_shipper()->mutable_organizationinfo());
  // The consignee has no flag check: only its organization is written, and its SameAsSellerOrBuyer
  // is never sent.
  if (!Consignee->OrganizationInfo->IsEmpty())
    Consignee->OrganizationInfo->ToProto(*message.mutable_consignee()->mutable_organizationinfo());
  if (!Currency.empty()) message.set_currency(Currency);
  for (const auto& document : PaymentDocuments) document->ToProto(*message.add_paymentdocuments());
  if (!Signer->IsEmpty()) Signer->ToProto(*message.mutable_signer());
  for (const auto& item : Items) item->ToProto(*message.add_items());
  // Recomputed on each call from the current items; the Totals read from "ВсегоОпл" play no part
  // in the message.
  const auto totals = CalculateTotals();
  if (!utils::IsAbsentAmount(totals->TotalWithVatExcluded))
    message.set_totalwithvatexcluded(Amount(totals->TotalWithVatExcluded));
  if (!utils::IsAbsentAmount(totals->Vat)) message.set_vat(Amount(totals->Vat));
  if (!utils::IsAbsentAmount(totals->Total)) message.set_total(Amount(totals->Total));
  // Additional infos are written in the order they were read.
  for (const auto& info : StructedAdditionalInfos) info->ToProto(*message.add_additionalinfos());
}

}  // namespace core::zendra::content::old
