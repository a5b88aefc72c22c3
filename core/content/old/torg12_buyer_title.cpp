/*
 * Reads the buyer title of a Torg-12 goods waybill from XML into Torg12BuyerTitle. ReadXml hands
 * ReadTitleXml a callback. The callback reads the signer and, inside the receipt part, the receipt
 * date, the accepting and receiving officials, the attorney and the buyer's text.
 */
#include "core/content/old/torg12_buyer_title.h"

#include <string_view>

#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"

namespace core::zendra::content::old {

std::unique_ptr<Torg12BuyerTitle> Torg12BuyerTitle::FromXml(const void* data, std::size_t size) {
  auto title = std::make_unique<Torg12BuyerTitle>();
  title->ReadXml(data, size);
  return title;
}

void Torg12BuyerTitle::ReadXml(const void* data, std::size_t size) {
  ReadTitleXml(data, size, [this](const pugi::xml_node& document, const char* encoding, std::size_t length) {
    const std::string_view source(encoding, length);
    for (const auto& child : document.children()) {
      if (XmlElementIs(child, source, u"Подписант")) {
        ReadSigner(child, encoding, length, *Signer);
        continue;
      }
      // Any other child of the document is skipped, and so is any child of the part other than the
      // receipt and text groups.
      if (!XmlElementIs(child, source, u"СвТНП")) continue;
      for (const auto& part : child.children()) {
        if (XmlElementIs(part, source, u"ПолучилГруз")) {
          for (const auto& attribute : part.attributes()) {
            if (!XmlNameIs(attribute.name(), source, u"ДатаПолуч")) continue;
            // An empty date attribute leaves the date unset and its presence bit clear.
            if (const auto value = XmlValue(attribute.value(), source); !value.empty())
              SetShipmentReceiptDate(XmlDate(value));
          }
          for (const auto& person : part.children()) {
            // Repeated official elements are read again into the same Accepter or Receiver.
            if (XmlElementIs(person, source, u"ГрузПринял"))
              ReadOfficial(person, encoding, length, Accepter);
            else if (XmlElementIs(person, source, u"ГрузПолучил"))
              ReadOfficial(person, encoding, length, Receiver);
            else if (XmlElementIs(person, source, u"Доверенность"))
              ReadAttorney(person, encoding, length, *Attorney);
          }
        } else if (XmlElementIs(part, source, u"ИнфПол")) {
          for (const auto& attribute : part.attributes()) {
            // Unlike the date, the text is set and its bit raised even when the value is empty.
            if (XmlNameIs(attribute.name(), source, u"ТекстИнф"))
              SetAdditionalInfo(XmlValue(attribute.value(), source));
          }
        }
      }
    }
  });
}

}  // namespace core::zendra::content::old
