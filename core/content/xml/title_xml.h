#pragma once

// The frame every title reader works in: the bytes are loaded once with
// LoadXml, each "Документ" child of the root element is handed to the
// title's reader in document order, and names and values are matched and
// converted by the helpers below.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "foundation/core/utils/datetime.h"

namespace core::zendra::content {

// A "Документ" element and the encoding of its names and values (the
// converter's name, as pointer and length).
using TitleDocumentReader =
    std::function<void(const pugi::xml_node& document, const char* encoding, std::size_t encodingLength)>;

// Loads `size` bytes and runs `readDocument` on every "Документ" child of the
// root element, whatever the root is called. Bytes that do not parse (empty,
// truncated, not XML) raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; a well-formed
// document without "Документ" reads nothing. Converter errors propagate.
void ReadTitleXml(const void* data, std::size_t size, const TitleDocumentReader& readDocument);

// The name converted to UTF-16 equals `expected` exactly (case counts,
// nothing trimmed).
bool XmlNameIs(const char* name, std::string_view encoding, std::u16string_view expected);
// An element node whose name is `expected`, as XmlNameIs compares it.
bool XmlElementIs(const pugi::xml_node& node, std::string_view encoding, std::u16string_view expected);
// The name converted to UTF-16 into `buffer` (whose room is reused), for
// matching it against many names at the cost of one conversion.
std::u16string_view XmlName(const char* name, std::string_view encoding, std::u16string& buffer);
// An attribute or text value converted to UTF-8.
std::string XmlValue(const char* value, std::string_view encoding);
// The value of the element's first child node in UTF-8; "" without one.
std::string XmlText(const pugi::xml_node& element, std::string_view encoding);
// A date of the title: day, month and year separated by points, or year
// first; an empty text gives 0001-01-01.
utils::DateTime XmlDate(const std::string& text);

}  // namespace core::zendra::content
