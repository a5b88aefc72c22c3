/*
 * Load keeps the "Документ" element of the parsed bytes, and the getters walk named children below
 * it, converting each child name from `encoding` to UTF-8 before an exact comparison. Before any
 * Load, the element is null, so both getters return "".
 */
#include "core/content/xml/notice_xml_reader.h"

#include <cstring>

#include "core/content/common/full_name.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/xml_loader.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content {

void NoticeXmlReader::Load(const void* data, std::size_t size) {
  // Cleared first so that, if LoadXml throws, no node of the previously loaded document survives.
  documentElement = {};
  const auto root = LoadXml(document, data, size);
  documentElement = FindChildByName(root, "Документ");
}

pugi::xml_node NoticeXmlReader::FindChildByName(const pugi::xml_node& parent, const char* name) const {
  for (const auto& child : parent.children()) {
    const char* own = child.name();
    // Children are tried in document order, so the first of equal names wins; a converter error
    // propagates.
    if (zn1cutils::convert_to_string(std::strlen(own), own, encoding, "UTF-8") == name) return child;
  }
  return {};
}

std::string NoticeXmlReader::TextOf(const pugi::xml_node& node) const {
  // A null node has a null first child whose value is "", so a missing element reads as "".
  const char* value = node.first_child().value();
  return zn1cutils::convert_to_string(std::strlen(value), value, encoding, "UTF-8");
}

std::string NoticeXmlReader::GetSignerName() const {
  const auto signer = FindChildByName(documentElement, "Подписант");
  if (!signer) return {};
  auto name = std::make_shared<common::FullName>();
  ReadFullName(signer, encoding.data(), encoding.size(), name);
  return name->ToString();
}

std::string NoticeXmlReader::GetText() const {
  if (const auto notice = FindChildByName(documentElement, "СвУведУточ"))
    return TextOf(FindChildByName(notice, "ТекстУведУточ"));
  if (const auto offer = FindChildByName(documentElement, "СвПредАн"))
    return TextOf(FindChildByName(offer, "ТекстПредАн"));
  return {};
}

}  // namespace core::zendra::content
