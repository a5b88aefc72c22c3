/*
 * Reads the older seller title of an act of works from XML into ActSellerTitle and writes it into
 * the service's seller title message. ReadXml hands each document node to a callback that sends
 * "СвАктИ" to ReadAct and "Подписант" to the shared signer reader. ReadAct then passes the works
 * description, the handed-over block and the seller to their own readers. Every reader matches
 * names through the document's encoding, passed down as a pointer and a length, and writes
 * straight into the title: a later value of the same name overwrites an earlier one, while items
 * are appended. ToProto derives the work totals from the items through SumOfItems.
 */
#include "core/content/old/act_seller_title.h"

#include <string_view>

#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old {

namespace {

// Used for all three work totals, so each is written with the same two-decimal formatting.
std::string Amount(double value) { return core::utils::string::DoubleToString(value, 2, false); }

// Attributes with an empty value are skipped, so the dates and totals keep what they had (the
// totals start at 0.0); a non-empty total that Stod cannot read fails the whole read.
void ReadWorks(const pugi::xml_node& works, const char* encoding, std::size_t length, ActSellerTitle& title) {
  // The helpers take the encoding as one view; the nested readers get the raw pointer and length.
  const std::string_view source(encoding, length);
  for (const auto& attribute : works.attributes()) {
    const auto value = XmlValue(attribute.value(), source);
    if (value.empty()) continue;
    if (XmlNameIs(attribute.name(), source, u"НачРабот"))
      title.WorkStartDate = XmlDate(value);
    else if (XmlNameIs(attribute.name(), source, u"КонРабот"))
      title.WorkEndDate = XmlDate(value);
    else if (XmlNameIs(attribute.name(), source, u"СумБезНДСИт"))
      title.TotalWithVatExcluded = core::utils::string::Stod(value);
    else if (XmlNameIs(attribute.name(), source, u"СумНДСИт"))
      title.Vat = core::utils::string::Stod(value);
    else if (XmlNameIs(attribute.name(), source, u"СумУчНДСИт"))
      title.Total = core::utils::string::Stod(value);
  }
  // Each "Работа" becomes a new item appended in document order; nothing clears Items first, so
  // reading into the same title twice doubles the list.
  for (const auto& child : works.children()) {
    if (XmlElementIs(child, source, u"Работа")) title.Items.push_back(part::ReadActItem(child, encoding, length));
  }
}

// Only a non-empty "ДатаИсполн" sets the signature date; other attributes are ignored.
void ReadHandedOver(const pugi::xml_node& node, const char* encoding, std::size_t length, ActSellerTitle& title) {
  const std::string_view source(encoding, length);
  for (const auto& attribute : node.attributes()) {
    const auto value = XmlValue(attribute.value(), source);
    if (!value.empty() && XmlNameIs(attribute.name(), source, u"ДатаИсполн")) title.SignatureDate = XmlDate(value);
  }
  // ReadOfficial receives the shared pointer itself, while ReadAttorney gets the object the
  // pointer holds.
  for (const auto& child : node.children()) {
    if (XmlElementIs(child, source, u"ПодписьИсполн"))
      ReadOfficial(child, encoding, length, title.Official);
    else if (XmlElementIs(child, source, u"ДоверенИсполн"))
      ReadAttorney(child, encoding, length, *title.Attorney);
  }
}

// A non-empty "НомАкт" is moved in as read; the date goes through XmlDate.
void ReadAct(const pugi::xml_node& act, const char* encoding, std::size_t length, ActSellerTitle& title) {
  const std::string_view source(encoding, length);
  for (const auto& attribute : act.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    if (value.empty()) continue;
    if (XmlNameIs(attribute.name(), source, u"ДатаАкт"))
      title.Date = XmlDate(value);
    else if (XmlNameIs(attribute.name(), source, u"НомАкт"))
      title.Number = std::move(value);
  }
  // Unlike the act's attributes, "ТекстИнф" under "ИнфПол" is taken even when empty, so an empty
  // text clears additional info read earlier.
  for (const auto& child : act.children()) {
    if (XmlElementIs(child, source, u"Заголовок")) {
      title.Title = XmlText(child, source);
    } else if (XmlElementIs(child, source, u"Исполнитель")) {
      ReadOrganizationInfo(child, encoding, length, *title.Seller);
    } else if (XmlElementIs(child, source, u"ОписРабот")) {
      ReadWorks(child, encoding, length, title);
    } else if (XmlElementIs(child, source, u"Сдал")) {
      ReadHandedOver(child, encoding, length, title);
    } else if (XmlElementIs(child, source, u"ИнфПол")) {
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"ТекстИнф")) title.AdditionalInfo = XmlValue(attribute.value(), source);
      }
    }
  }
}

// The sum of the items that carry the amount; `stored` when none does.
template <typename Field>
double SumOfItems(const std::vector<std::shared_ptr<part::ActItem>>& items, Field amount, double stored) {
  // The sum starts absent, so when no item carries the amount the stored total is returned: items
  // with Vat 20 and 10 give 30, while items without any Vat give the title's own Vat.
  double sum = utils::kAbsentAmount;
  // The pointer to member chooses which of the item's three amounts is added.
  for (const auto& item : items) sum = utils::AddAmounts(sum, (*item).*amount);
  return utils::IsAbsentAmount(sum) ? stored : sum;
}

}  // namespace

// If ReadXml throws, the unique_ptr frees the partly read title and nothing is returned.
std::unique_ptr<ActSellerTitle> ActSellerTitle::FromXml(const void* data, std::size_t size) {
  auto title = std::make_unique<ActSellerTitle>();
  title->ReadXml(data, size);
  return title;
}

void ActSellerTitle::ReadXml(const void* data, std::size_t size) {
  // The lambda captures this, so every document fills the same title.
  ReadTitleXml(data, size, [this](const pugi::xml_node& document, const char* encoding, std::size_t length) {
    const std::string_view source(encoding, length);
    for (const auto& child : document.children()) {
      if (XmlElementIs(child, source, u"СвАктИ"))
        ReadAct(child, encoding, length, *this);
      else if (XmlElementIs(child, source, u"Подписант"))
        ReadSigner(child, encoding, length, *Signer);
    }
  });
}

std::unique_ptr<Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo> ActSellerTitle::ToProto()
    const {
  auto message = std::make_unique<Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo>();
  ToProto(*message);
  return message;
}

void ActSellerTitle::ToProto(Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo& message) const {
  message.set_date(Date.ToString());
  if (!Number.empty()) message.set_number(Number);
  if (!Title.empty()) message.set_title(Title);
  if (!AdditionalInfo.empty()) message.set_additionalinfo(AdditionalInfo);
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller()->mutable_organization());
  message.mutable_buyer()->set_boxid(BuyerBoxId);
  if (!Signer->IsEmpty()) Signer->ToProto(*message.mutable_signer());
  // The signature block is written when any of the three has content; once it is, the official is
  // always written, even when empty, and the attorney and date only when present.
  if (!Official->IsEmpty() || !Attorney->IsEmpty() || !SignatureDate.IsEmpty()) {
    auto& signature = *message.mutable_signatureinfo();
    if (!Attorney->IsEmpty()) Attorney->ToProto(*signature.mutable_attorney());
    Official->ToProto(*signature.mutable_official());
    if (!SignatureDate.IsEmpty()) signature.set_signaturedate(SignatureDate.ToString());
  }

  // Exactly one works entry is added per call.
  auto& works = *message.add_works();
  works.mutable_items()->Reserve(static_cast<int>(Items.size()));
  for (const auto& item : Items) item->ToProto(*works.add_items());
  // Without items the stored totals are ignored: only total "0" is written, and the two other
  // totals are left out.
  if (Items.empty()) {
    works.set_total("0");
    return;
  }
  const double withoutVat = SumOfItems(Items, &part::ActItem::TotalWithVatExcluded, TotalWithVatExcluded);
  const double vat = SumOfItems(Items, &part::ActItem::Vat, Vat);
  const double total = SumOfItems(Items, &part::ActItem::Total, Total);
  if (!utils::IsAbsentAmount(withoutVat)) works.set_totalwithvatexcluded(Amount(withoutVat));
  if (!utils::IsAbsentAmount(vat)) works.set_totalvat(Amount(vat));
  // The total falls back to "0" only when the sum and the stored Total are both absent; since
  // Total starts at 0.0, that needs a Total set to absent.
  works.set_total(utils::IsAbsentAmount(total) ? "0" : Amount(total));
}

}  // namespace core::zendra::content::old
