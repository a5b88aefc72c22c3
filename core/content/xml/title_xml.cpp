#include "core/content/xml/title_xml.h"

#include <cstring>

#include "core/content/xml/utf8.h"
#include "core/content/xml/xml_loader.h"
#include "foundation/babel/unicode.h"
#include "foundation/errors/errors.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content {

namespace {

// The loader hands every document over in UTF-8.
constexpr std::string_view kEncoding = "UTF-8";

bool IsUtf8(std::string_view encoding) { return encoding == kEncoding || babel::names_utf8(encoding); }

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
  const auto convert = [&] {
    return zn1cutils::convert_to_wstring(std::strlen(name), name, encoding, "UTF-16LE") == expected;
  };
  if (!IsUtf8(encoding)) return convert();
  // Compared as it decodes, up to the first difference. An ill-formed
  // sequence before it goes to the converter, which fails on it.
  auto p = reinterpret_cast<const unsigned char*>(name);
  const auto end = p + std::strlen(name);
  std::size_t at = 0;
  while (p < end) {
    char32_t c;
    if (!utf8::Next(p, end, c)) return convert();
    if (c < 0x10000) {
      if (at >= expected.size() || expected[at] != c) return false;
      ++at;
    } else {
      c -= 0x10000;
      if (at + 1 >= expected.size() || expected[at] != char16_t(0xD800 + (c >> 10)) ||
          expected[at + 1] != char16_t(0xDC00 + (c & 0x3FF)))
        return false;
      at += 2;
    }
  }
  return at == expected.size();
}

bool XmlElementIs(const pugi::xml_node& node, std::string_view encoding, std::u16string_view expected) {
  return node.type() == pugi::node_element && XmlNameIs(node.name(), encoding, expected);
}

std::u16string_view XmlName(const char* name, std::string_view encoding, std::u16string& buffer) {
  buffer.clear();
  if (IsUtf8(encoding)) {
    auto p = reinterpret_cast<const unsigned char*>(name);
    const auto end = p + std::strlen(name);
    char32_t c;
    while (p < end && utf8::Next(p, end, c)) {
      if (c < 0x10000) {
        buffer.push_back(static_cast<char16_t>(c));
      } else {
        buffer.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        buffer.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      }
    }
    if (p == end) return buffer;
  }
  // Another encoding, or an ill-formed name for the converter to fail on.
  buffer = zn1cutils::convert_to_wstring(std::strlen(name), name, encoding, "UTF-16LE");
  return buffer;
}

std::string XmlValue(const char* value, std::string_view encoding) {
  const std::string_view text(value);
  if (IsUtf8(encoding) && utf8::IsWellFormed(text)) return std::string(text);
  return zn1cutils::convert_to_string(text.size(), value, encoding, "UTF-8");
}

std::string XmlText(const pugi::xml_node& element, std::string_view encoding) {
  return XmlValue(element.first_child().value(), encoding);
}

utils::DateTime XmlDate(const std::string& text) { return utils::DateTime(text, 0); }

}  // namespace core::zendra::content
