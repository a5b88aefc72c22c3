/*
 * Reads the older invoice correction from XML, writes it into the service's correction message,
 * and keeps the correction's totals in step with its items. ReadXml first drops what the totals
 * tracker recorded. Then, for each document, a DocumentReader walks the correction header, the
 * item table and the signer, creating original invoices, additional infos and items through the
 * correction's Add methods. AddItem subscribes the item, and a follower made by totals_, to the
 * item's original and corrected values, so the tracker can follow changes to them.
 * ManualInitialization turns off that wiring and the recomputation. ToProto writes only present
 * values, taking the corrected invoice from the first original.
 */
#include "core/content/old/invoice_correction.h"

#include <pugixml.hpp>
#include <string_view>

#include "core/content/old/part/invoice_correction_item_reader.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old {

namespace {

namespace proto = Zendra::Api::Proto::Invoicing;

// One "Документ" and the encoding of its names and values.
class DocumentReader {
 public:
  // name_ views the encoding and is used to convert both names and values.
  DocumentReader(InvoiceCorrection& correction, const char* encoding, std::size_t length)
      : correction_(correction), encoding_(encoding), length_(length), name_(encoding, length) {}

  // Other children are ignored; each recognised one may appear more than once.
  void Read(const pugi::xml_node& document) {
    for (const auto& child : document.children()) {
      if (Is(child, u"СвКСчФ"))
        ReadCorrectionInfo(child);
      else if (Is(child, u"ТаблКСчФ"))
        ReadTable(child);
      else if (Is(child, u"Подписант"))
        ReadSigner(child, encoding_, length_, *correction_.Signer);
    }
  }

 private:
  // The node overload also checks the type, so text and comment nodes never match a name.
  bool Is(const pugi::xml_node& node, std::u16string_view name) const {
    return node.type() == pugi::node_element && XmlNameIs(node.name(), name_, name);
  }
  bool Is(const pugi::xml_attribute& attribute, std::u16string_view name) const {
    return XmlNameIs(attribute.name(), name_, name);
  }
  std::string Value(const pugi::xml_attribute& attribute) const { return XmlValue(attribute.value(), name_); }

  // Each "СвКСчФ" adds a new original invoice, even one without attributes, but ToProto uses only
  // the first.
  void ReadCorrectionInfo(const pugi::xml_node& element) {
    auto& original = *correction_.AddOriginalInvoice();
    for (const auto& attribute : element.attributes()) {
      auto value = Value(attribute);
      // Empty values are skipped, so earlier values and the defaults stay.
      if (value.empty()) continue;
      if (Is(attribute, u"НомерСчФ"))
        original.Number = std::move(value);
      else if (Is(attribute, u"НомерКСчФ"))
        correction_.InvoiceCorrectionNumber = std::move(value);
      else if (Is(attribute, u"ДатаСчФ"))
        original.Date = XmlDate(value);
      else if (Is(attribute, u"ДатаКСчФ"))
        correction_.InvoiceCorrectionDate = XmlDate(value);
      else if (Is(attribute, u"КодОКВ"))
        correction_.Currency = std::move(value);
    }
    for (const auto& child : element.children()) {
      // "ИспрСчФ" is the revision of the corrected invoice, and "ИспрКСчФ" the revision of this
      // correction itself.
      if (Is(child, u"ИспрСчФ")) {
        for (const auto& attribute : child.attributes()) {
          auto value = Value(attribute);
          if (value.empty()) continue;
          if (Is(attribute, u"НомИспрСчФ"))
            original.InvoiceRevisionNumber = std::move(value);
          else if (Is(attribute, u"ДатаИспрСчФ"))
            original.InvoiceRevisionDate = XmlDate(value);
        }
      } else if (Is(child, u"ИспрКСчФ")) {
        for (const auto& attribute : child.attributes()) {
          auto value = Value(attribute);
          if (value.empty()) continue;
          if (Is(attribute, u"НомИспрКСчФ"))
            correction_.InvoiceCorrectionRevisionNumber = std::move(value);
          else if (Is(attribute, u"ДатаИспрКСчФ"))
            correction_.InvoiceCorrectionRevisionDate = XmlDate(value);
        }
      } else if (Is(child, u"СвПокуп")) {
        ReadOrganizationInfo(child, encoding_, length_, *correction_.Buyer);
      } else if (Is(child, u"СвПрод")) {
        ReadOrganizationInfo(child, encoding_, length_, *correction_.Seller);
      } else if (Is(child, u"ИнфПол")) {
        ReadAdditionalInfo(child);
      } else if (Is(child, u"СчФ") && original.Number.empty()) {
        // Runs only while the number is still empty: if the attributes named no invoice, and an
        // earlier "СчФ" left the number empty, a later "СчФ" is read again.
        ReadInvoice(child, original);
      }
    }
  }

  // Texts as attributes (key "0", empty values kept) and as elements.
  void ReadAdditionalInfo(const pugi::xml_node& element) {
    // Each attribute form adds an entry with key "0", keeping even an empty value.
    for (const auto& attribute : element.attributes()) {
      if (Is(attribute, u"ТекстИнф")) correction_.AddStructedAdditionalInfo("0", Value(attribute));
    }
    // The element form adds an entry with an empty key and value, then fills it from the element.
    for (const auto& child : element.children()) {
      if (Is(child, u"ТекстИнф"))
        ReadStructedAdditionalInfo(child, encoding_, length_, *correction_.AddStructedAdditionalInfo({}, {}));
    }
  }

  // The corrected invoice when "СвКСчФ" did not name it: values taken even
  // when empty, the revision from the first child whatever its name.
  void ReadInvoice(const pugi::xml_node& element, part::OriginalInvoice& original) {
    // Unlike the attributes of "СвКСчФ", an empty value here overwrites what was there.
    for (const auto& attribute : element.attributes()) {
      if (Is(attribute, u"НомерСчФ"))
        original.Number = Value(attribute);
      else if (Is(attribute, u"ДатаСчФ"))
        original.Date = XmlDate(Value(attribute));
    }
    // If there is no first child, pugixml gives an empty node with no attributes, so the revision
    // stays as it was.
    for (const auto& attribute : element.first_child().attributes()) {
      if (Is(attribute, u"НомИспрСчФ"))
        original.InvoiceRevisionNumber = Value(attribute);
      else if (Is(attribute, u"ДатаИспрСчФ"))
        original.InvoiceRevisionDate = XmlDate(Value(attribute));
    }
  }

  void ReadTable(const pugi::xml_node& element) {
    for (const auto& child : element.children()) {
      if (Is(child, u"СведТов")) {
        // The item is read on its own and only then added, so a read that throws adds nothing to
        // Items.
        const auto read = ReadInvoiceCorrectionItem(child, encoding_, length_);
        // The correction's own item takes the read parts in place of the
        // ones it subscribed to, so it stays connected to nothing.
        const auto item = correction_.AddItem();
        item->Product = read->Product;
        item->OriginalValues = read->OriginalValues;
        item->CorrectedValues = read->CorrectedValues;
        item->AmountsInc = read->AmountsInc;
        item->AmountsDec = read->AmountsDec;
        item->StructedAdditionalInfos = read->StructedAdditionalInfos;
      } else if (Is(child, u"ВсегоУвел")) {
        // The totals are replaced as wholes, which is why ReadXml has the tracker forget what it
        // recorded first.
        correction_.TotalsInc = part::TotalsDiff::FromXml(child, encoding_, length_);
      } else if (Is(child, u"ВсегоУм")) {
        correction_.TotalsDec = part::TotalsDiff::FromXml(child, encoding_, length_);
      }
    }
  }

  InvoiceCorrection& correction_;
  const char* encoding_;
  std::size_t length_;
  std::string_view name_;
};

}  // namespace

// make_shared makes the correction shared-owned, which AddItem needs for shared_from_this.
std::shared_ptr<InvoiceCorrection> InvoiceCorrection::Create() { return std::make_shared<InvoiceCorrection>(); }

// Created through Create, so the correction is owned by a shared_ptr before ReadXml reaches
// AddItem; an unowned one would make shared_from_this throw there.
std::shared_ptr<InvoiceCorrection> InvoiceCorrection::FromXml(const void* data, std::size_t size) {
  auto correction = Create();
  correction->ReadXml(data, size);
  return correction;
}

void InvoiceCorrection::ReadXml(const void* data, std::size_t size) {
  // Items take the parts read in place of their own, and the totals are
  // replaced: what the totals recorded no longer holds.
  totals_.ForgetAll();
  // Each document gets its own reader, and all of them write into this correction.
  ReadTitleXml(data, size, [this](const pugi::xml_node& document, const char* encoding, std::size_t length) {
    DocumentReader(*this, encoding, length).Read(document);
  });
}

std::shared_ptr<part::InvoiceCorrectionItem> InvoiceCorrection::AddItem() {
  // Taken first, so that an unowned correction fails before it changes.
  std::shared_ptr<InvoiceCorrection> self;
  // With ManualInitialization no ownership is needed, and the item gets no subscriptions.
  if (!ManualInitialization) self = shared_from_this();
  auto item = Items.emplace_back(std::make_shared<part::InvoiceCorrectionItem>());
  // The tracker learns the new count before any subscription, so manually added items are counted
  // too.
  totals_.Appended(Items.size());
  if (self) {
    // Each value part calls the item before the correction, so the totals
    // sum differences that already reflect the change.
    item->OriginalValues->Subscribe(item);
    item->CorrectedValues->Subscribe(item);
    // The follower is given the item's position, its address and the correction.
    const auto follower = totals_.Follow(self, item.get(), Items.size() - 1);
    item->CorrectedValues->Subscribe(follower);
    item->OriginalValues->Subscribe(follower);
  }
  return item;
}

// Each call appends a new original invoice; only the first one reaches ToProto.
std::shared_ptr<part::OriginalInvoice> InvoiceCorrection::AddOriginalInvoice() {
  return OriginalInvoices.emplace_back(std::make_shared<part::OriginalInvoice>());
}

std::shared_ptr<part::StructedAdditionalInfo> InvoiceCorrection::AddStructedAdditionalInfo(std::string key,
                                                                                           std::string value) {
  // The key and value form the new entry directly; the caller can fill it further through the
  // returned pointer.
  return StructedAdditionalInfos.emplace_back(
      std::make_shared<part::StructedAdditionalInfo>(part::StructedAdditionalInfo{std::move(key), std::move(value)}));
}

// Recomputes the totals for the changed field over all items, unless manual.
void InvoiceCorrection::OnItemChanged(const std::string& field) {
  if (ManualInitialization) return;
  totals_.Recompute(field, Items, *TotalsInc, *TotalsDec);
}

void InvoiceCorrection::OnLineChanged(std::size_t index, const void* item, const std::string& field) {
  // When manual, the tracker only forgets the field, so its recorded value for that field is not
  // used later.
  if (ManualInitialization) return totals_.Forget(field);
  totals_.Apply(field, index, item, Items, *TotalsInc, *TotalsDec);
}

void InvoiceCorrection::ToProto(proto::InvoiceCorrectionInfo& message) const {
  message.set_invoiceversion(proto::v5_02);
  // Only the first original invoice is written, and each of its values only when present.
  if (!OriginalInvoices.empty()) {
    const auto& original = *OriginalInvoices.front();
    if (!original.Date.IsEmpty()) message.set_originalinvoicedate(original.Date.ToString());
    if (!original.Number.empty()) message.set_originalinvoicenumber(original.Number);
    if (!original.InvoiceRevisionNumber.empty())
      message.set_originalinvoicerevisionnumber(original.InvoiceRevisionNumber);
    if (!original.InvoiceRevisionDate.IsEmpty())
      message.set_originalinvoicerevisiondate(original.InvoiceRevisionDate.ToString());
  }
  if (!InvoiceCorrectionDate.IsEmpty()) message.set_invoicecorrectiondate(InvoiceCorrectionDate.ToString());
  if (!InvoiceCorrectionNumber.empty()) message.set_invoicecorrectionnumber(InvoiceCorrectionNumber);
  if (!InvoiceCorrectionRevisionNumber.empty())
    message.set_invoicecorrectionrevisionnumber(InvoiceCorrectionRevisionNumber);
  if (!InvoiceCorrectionRevisionDate.IsEmpty())
    message.set_invoicecorrectionrevisiondate(InvoiceCorrectionRevisionDate.ToString());
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller()->mutable_organization());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*message.mutable_buyer()->mutable_organization());
  if (!Signer->IsEmpty()) Signer->ToProto(*message.mutable_signer());
  if (!Currency.empty()) message.set_currency(Currency);
  for (const auto& info : StructedAdditionalInfos) info->ToProto(*message.add_additionalinfos());
  for (const auto& item : Items) item->ToProto(*message.add_items());
  // The totals are written as they are held, not recomputed here, and each only when not empty.
  if (!TotalsDec->IsEmpty()) TotalsDec->ToProto(*message.mutable_totalsdec());
  if (!TotalsInc->IsEmpty()) TotalsInc->ToProto(*message.mutable_totalsinc());
}

}  // namespace core::zendra::content::old
