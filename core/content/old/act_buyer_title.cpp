/*
 * Fills an act buyer title from its XML. ReadTitleXml hands a document node to a callback that
 * walks its children once, passing the signer, the official, the attorney and the attributes to
 * the title's readers and setters.
 */
#include "core/content/old/act_buyer_title.h"

#include <string_view>

#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"

namespace core::zendra::content::old {

std::unique_ptr<ActBuyerTitle> ActBuyerTitle::FromXml(const void* data, std::size_t size) {
  auto title = std::make_unique<ActBuyerTitle>();
  title->ReadXml(data, size);
  return title;
}

void ActBuyerTitle::ReadXml(const void* data, std::size_t size) {
  // Child elements other than Подписант and СвАктИ are skipped, and so are unknown parts and
  // attributes inside them.
  ReadTitleXml(data, size, [this](const pugi::xml_node& document, const char* encoding, std::size_t length) {
    const std::string_view source(encoding, length);
    for (const auto& child : document.children()) {
      if (XmlElementIs(child, source, u"Подписант")) {
        ReadSigner(child, encoding, length, *Signer);
        continue;
      }
      if (!XmlElementIs(child, source, u"СвАктИ")) continue;
      for (const auto& part : child.children()) {
        if (XmlElementIs(part, source, u"Принял")) {
          for (const auto& attribute : part.attributes()) {
            auto value = XmlValue(attribute.value(), source);
            // Empty attribute values under Принял are skipped, so they never reach the setters. A
            // repeated attribute overwrites the earlier one.
            if (value.empty()) continue;
            if (XmlNameIs(attribute.name(), source, u"ДатаЗаказ"))
              SetSignatureDate(XmlDate(value));
            else if (XmlNameIs(attribute.name(), source, u"Претенз"))
              SetComplaints(std::move(value));
          }
          for (const auto& person : part.children()) {
            if (XmlElementIs(person, source, u"ПодписьЗаказ"))
              ReadOfficial(person, encoding, length, Official);
            else if (XmlElementIs(person, source, u"ДоверенЗаказ"))
              ReadAttorney(person, encoding, length, *Attorney);
          }
        } else if (XmlElementIs(part, source, u"ИнфПол")) {
          for (const auto& attribute : part.attributes()) {
            // Unlike under Принял, an empty text here is still passed to SetAdditionalInfo.
            if (XmlNameIs(attribute.name(), source, u"ТекстИнф"))
              SetAdditionalInfo(XmlValue(attribute.value(), source));
          }
        }
      }
    }
  });
}

}  // namespace core::zendra::content::old
