#include "core/content/xml/title_xml.h"

#include <cstring>

#include "core/content/xml/xml_loader.h"
#include "foundation/errors/errors.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content {

namespace {

// The loader hands every document over in UTF-8.
constexpr std::string_view kEncoding = "UTF-8";

}  // namespace

void ReadTitleXml(const void* data, std::size_t size, const TitleDocumentReader& readDocument) {
  pugi::xml_document document;
  const auto root = LoadXml(document, data, size);
  if (!root) throw utils::exception::Exception(addin::errors::E_ZENDRA_OBJECT_SCHEME_PARSE_XML);
  for (const auto& child : root.children()) {
    if (child.type() == pugi::node_element && XmlNameIs(child.name(), kEncoding, u"Документ"))
      readDocument(child, kEncoding.data(), kEncoding.size());
  }
}

bool XmlNameIs(const char* name, std::string_view encoding, std::u16string_view expected) {
  return zn1cutils::convert_to_wstring(std::strlen(name), name, encoding, "UTF-16LE") == expected;
}

std::string XmlValue(const char* value, std::string_view encoding) {
  return zn1cutils::convert_to_string(std::strlen(value), value, encoding, "UTF-8");
}

std::string XmlText(const pugi::xml_node& element, std::string_view encoding) {
  return XmlValue(element.first_child().value(), encoding);
}

utils::DateTime XmlDate(const std::string& text) { return utils::DateTime(text, 0); }

}  // namespace core::zendra::content
