#pragma once

// A formalized notice of the docflow (a correction notice, "СвУведУточ", or a
// revocation offer, "СвПредАн"): the comment text and the signer it carries.
// Made, loaded and asked within one operation.

#include <cstddef>
#include <string>

#include <pugixml.hpp>

namespace core::zendra::content {

class NoticeXmlReader {
 public:
  // Finds the "Документ" child of the root element, whatever the root is
  // called. Bytes that are not XML leave no document element; an unknown
  // declared code page or bytes invalid in the encoding raise the
  // converter's error.
  void Load(const void* data, std::size_t size);

  // The full name under "Подписант", or "".
  std::string GetSignerName() const;
  // "ТекстУведУточ" under "СвУведУточ" when that block is present (even
  // without the text), else "ТекстПредАн" under "СвПредАн", else "".
  std::string GetText() const;

 private:
  pugi::xml_node FindChildByName(const pugi::xml_node& parent, const char* name) const;
  std::string TextOf(const pugi::xml_node& node) const;

  pugi::xml_document document;
  pugi::xml_node documentElement;
  // The loader hands every document over in UTF-8.
  std::string encoding = "UTF-8";
};

}  // namespace core::zendra::content
