#pragma once

// The one way the content readers load XML. Whatever the file's encoding,
// the document comes out in UTF-8 and the readers compare and convert names
// and values as UTF-8.
//
// The encoding is the one pugixml recognises by itself (a byte-order mark, a
// UTF-16 or UTF-32 pattern, a Latin-1 declaration); otherwise the declared
// one (GetXmlEncoding), UTF-8 when nothing or an unknown name is declared.
// The whole buffer is transcoded once and parsed as UTF-8, so character
// references are decoded exactly once. The document type is not parsed:
// declared entities stay literal and nothing is fetched.

#include <cstddef>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace core::zendra::content {

// pugixml's default options plus the declaration node.
inline constexpr unsigned int kXmlParseOptions = 372;

// The converter's name for the encoding the declaration names ("encoding"
// attribute), `defaultCodePage` when it names none or one the table lacks.
// A code page the converter does not know (65000, "utf-7") raises
// babel::BabelException "unknown codepage".
std::string GetXmlEncoding(const pugi::xml_node& declaration, unsigned int defaultCodePage);

// Loads `size` bytes into `document` and returns the document's first node
// after the declaration (the root element), or an empty node when the bytes
// are not well-formed XML. An unknown declared code page, or bytes that are
// not valid in the encoding, raise the converter's error.
pugi::xml_node LoadXml(pugi::xml_document& document, const void* data, std::size_t size);
// As above; `wellFormed` is set to the bytes that hold every name and value
// of the document when all of them are known to be well-formed UTF-8 (the
// input was checked whole, and no character reference could make an
// ill-formed one), and left empty otherwise.
pugi::xml_node LoadXml(pugi::xml_document& document, const void* data, std::size_t size,
                       std::string_view& wellFormed);

}  // namespace core::zendra::content
