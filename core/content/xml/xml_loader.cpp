#include "core/content/xml/xml_loader.h"

#include <cstring>

#include "core/content/xml/utf8.h"
#include "foundation/babel/codepage.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content {

namespace {

constexpr unsigned int kUtf8CodePage = 65001;
constexpr char kUtf8[] = "UTF8";

bool StartsWithUtf8Mark(const void* data, std::size_t size) {
  return size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
}

// The first node after the declaration, when there is one.
pugi::xml_node SkipDeclaration(const pugi::xml_document& document) {
  auto node = document.first_child();
  if (node.type() == pugi::node_declaration) node = node.next_sibling();
  return node;
}

}  // namespace

std::string GetXmlEncoding(const pugi::xml_node& declaration, unsigned int defaultCodePage) {
  auto codePage = defaultCodePage;
  if (const auto attribute = declaration.attribute("encoding")) {
    if (const auto known = core::utils::string::GetCodePage(attribute.value())) codePage = *known;
  }
  return std::string(babel::codepage_name(static_cast<int>(codePage)));
}

pugi::xml_node LoadXml(pugi::xml_document& document, const void* data, std::size_t size) {
  const auto result = document.load_buffer(data, size, kXmlParseOptions, pugi::encoding_auto);
  if (result.status != pugi::status_ok) {
    document.reset();
    return {};
  }
  // pugixml converted what it recognised; its UTF-8 guess without a mark is
  // only a guess, and the declaration decides.
  if (result.encoding != pugi::encoding_utf8 || StartsWithUtf8Mark(data, size)) return SkipDeclaration(document);

  const auto first = document.first_child();
  const auto encoding =
      first.type() == pugi::node_declaration ? GetXmlEncoding(first, kUtf8CodePage) : std::string(kUtf8);
  // Converting UTF-8 to itself checks it, so a bad byte fails as in any
  // other encoding; well-formed text would come out unchanged.
  if (encoding == kUtf8) {
    if (!utf8::IsWellFormed({static_cast<const char*>(data), size}))
      zn1cutils::convert_to_string(size, data, encoding, "UTF-8");
    return SkipDeclaration(document);
  }
  const auto text = zn1cutils::convert_to_string(size, data, encoding, "UTF-8");

  if (document.load_buffer(text.data(), text.size(), kXmlParseOptions, pugi::encoding_utf8).status !=
      pugi::status_ok) {
    document.reset();
    return {};
  }
  return SkipDeclaration(document);
}

}  // namespace core::zendra::content
