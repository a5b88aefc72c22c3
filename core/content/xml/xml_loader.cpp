#include "core/content/xml/xml_loader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

#include "core/content/xml/utf8.h"
#include "foundation/babel/babel_exception.h"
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

// The UTF-8 form of every byte of a single-byte code page, asked of the
// converter once per process; a byte it refuses has an empty form.
struct ByteTable {
  std::array<std::array<char, 4>, 256> utf8{};
  std::array<unsigned char, 256> length{};
  std::size_t longest = 1;
  bool keepsAscii = true;
};

// The single-byte code pages a declaration can name (the others are UTF-8,
// UTF-16 and UTF-32, or unknown to the converter). Their markup is ASCII.
bool IsSingleByte(std::string_view encoding) {
  for (const std::string_view name : {"CP1251", "866", "koi8-r", "koi8-u", "x-mac-cyrillic"})
    if (encoding == name) return true;
  return false;
}

const ByteTable& TableOf(const std::string& encoding) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const ByteTable>> tables;
  const std::lock_guard lock(mutex);
  auto& table = tables[encoding];
  if (!table) {
    auto made = std::make_unique<ByteTable>();
    for (int byte = 0; byte < 256; ++byte) {
      const char in = static_cast<char>(byte);
      try {
        const auto out = zn1cutils::convert_to_string(1, &in, encoding, "UTF-8");
        if (out.empty() || out.size() > 4) continue;
        std::memcpy(made->utf8[byte].data(), out.data(), out.size());
        made->length[byte] = static_cast<unsigned char>(out.size());
        made->longest = std::max(made->longest, out.size());
      } catch (const babel::BabelException&) {
      }
    }
    for (int byte = 0; byte < 0x80; ++byte)
      made->keepsAscii =
          made->keepsAscii && made->length[byte] == 1 && made->utf8[byte][0] == static_cast<char>(byte);
    table = std::move(made);
  }
  return *table;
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

namespace {

// Character references are the one way a document of well-formed UTF-8
// can produce text that is not: "&#xD800;" decodes to an encoded surrogate.
bool HasCharacterReference(std::string_view bytes) { return bytes.find("&#") != std::string_view::npos; }

struct TextCheck {
  bool wellFormed = true;
  bool reference = false;
};

// Both questions in one pass over the bytes, a block at a time, so that the
// second look finds the block still in the cache. Blocks end before an ASCII
// byte, which no well-formed sequence spans and which ends any ill-formed
// one, so that the blocks are well-formed exactly when the whole is; a
// reference is looked for one byte past each block.
TextCheck CheckText(std::string_view bytes) {
  constexpr std::size_t kBlock = 32 * 1024;
  TextCheck check;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = std::min(bytes.size(), at + kBlock);
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
    const auto block = bytes.substr(at, end - at);
    if (!utf8::IsWellFormed(block)) return {false, check.reference};
    check.reference = check.reference || HasCharacterReference(bytes.substr(at, end - at + 1));
    at = end;
  }
  return check;
}

// A single-byte document: every byte through the table into a buffer that
// the document then owns, and one parse. Nothing when a byte has no form or
// the code page changes ASCII. Its values are checked one by one as they
// are read: a look for references over the whole text would cost more.
std::optional<pugi::xml_node> LoadSingleByte(pugi::xml_document& document, const void* data, std::size_t size,
                                             const std::string& encoding) {
  const auto& table = TableOf(encoding);
  // The parse of the transcoded text stands for the parse of the bytes only
  // while the markup stays as it is.
  if (!table.keepsAscii) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Room for the longest forms, and every form is copied as four bytes with
  // the next one written over its tail: three bytes more. Pages the text
  // does not reach are never touched.
  auto* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size * table.longest + 3));
  if (buffer == nullptr) throw std::bad_alloc();
  char* out = buffer;
  for (std::size_t at = 0; at < size;) {
    // Runs of ASCII, eight bytes at a time.
    std::uint64_t word;
    if (size - at >= 8 && (std::memcpy(&word, bytes + at, 8), (word & 0x8080808080808080u) == 0)) {
      std::memcpy(out, &word, 8);
      out += 8;
      at += 8;
      continue;
    }
    const auto length = table.length[bytes[at]];
    if (length == 0) {
      pugi::get_memory_deallocation_function()(buffer);
      return std::nullopt;
    }
    std::memcpy(out, table.utf8[bytes[at]].data(), 4);
    out += length;
    ++at;
  }
  const auto written = static_cast<std::size_t>(out - buffer);
  const auto result = document.load_buffer_inplace_own(buffer, written, kXmlParseOptions, pugi::encoding_utf8);
  if (result.status != pugi::status_ok) {
    document.reset();
    return pugi::xml_node();
  }
  return SkipDeclaration(document);
}

// The converter's name of a single-byte code page that a declaration at the
// very start of the bytes names, read from the declaration alone; nothing
// for anything else, which the general road reads.
std::optional<std::string> DeclaredSingleByte(const void* data, std::size_t size) {
  const std::string_view bytes(static_cast<const char*>(data), size);
  if (!bytes.starts_with("<?xml")) return std::nullopt;
  const auto end = bytes.find("?>");
  if (end == std::string_view::npos) return std::nullopt;
  // The declaration with an element after it parses as it does in the
  // whole document; pugixml's own detection sees the same first bytes.
  std::string head(bytes.substr(0, end + 2));
  head += "<r/>";
  pugi::xml_document declaration;
  const auto result = declaration.load_buffer(head.data(), head.size(), kXmlParseOptions, pugi::encoding_auto);
  if (result.status != pugi::status_ok || result.encoding != pugi::encoding_utf8 ||
      declaration.first_child().type() != pugi::node_declaration)
    return std::nullopt;
  try {
    auto encoding = GetXmlEncoding(declaration.first_child(), kUtf8CodePage);
    if (IsSingleByte(encoding)) return encoding;
  } catch (const babel::BabelException&) {
    // An unknown code page fails only after the whole document parsed.
  }
  return std::nullopt;
}

}  // namespace

pugi::xml_node LoadXml(pugi::xml_document& document, const void* data, std::size_t size) {
  std::string_view wellFormed;
  return LoadXml(document, data, size, wellFormed);
}

pugi::xml_node LoadXml(pugi::xml_document& document, const void* data, std::size_t size,
                       std::string_view& wellFormed) {
  wellFormed = {};
  // A document in a single-byte code page (the common case) is transcoded
  // and parsed once: its markup is ASCII, so it parses as its UTF-8 form
  // does. A byte without a form takes the general road, where the parse
  // comes first and decides whether the converter's error is raised.
  if (const auto encoding = DeclaredSingleByte(data, size)) {
    if (const auto root = LoadSingleByte(document, data, size, *encoding)) return *root;
  }

  // Parsed in a copy of our own, as load_buffer would make it, so that the
  // bytes holding the names and values of a UTF-8 document are known.
  auto* copy = static_cast<char*>(pugi::get_memory_allocation_function()(size == 0 ? 1 : size));
  if (copy == nullptr) throw std::bad_alloc();
  if (size != 0) std::memcpy(copy, data, size);
  const auto result = document.load_buffer_inplace_own(copy, size, kXmlParseOptions, pugi::encoding_auto);
  if (result.status != pugi::status_ok) {
    document.reset();
    return {};
  }
  const std::string_view bytes(static_cast<const char*>(data), size);
  // pugixml converted what it recognised; its UTF-8 guess without a mark is
  // only a guess, and the declaration decides.
  if (result.encoding != pugi::encoding_utf8) return SkipDeclaration(document);
  if (StartsWithUtf8Mark(data, size)) {
    if (const auto check = CheckText(bytes); check.wellFormed && !check.reference) wellFormed = {copy, size};
    return SkipDeclaration(document);
  }

  const auto first = document.first_child();
  const auto encoding =
      first.type() == pugi::node_declaration ? GetXmlEncoding(first, kUtf8CodePage) : std::string(kUtf8);
  // Converting UTF-8 to itself checks it, so a bad byte fails as in any
  // other encoding; well-formed text would come out unchanged.
  if (encoding == kUtf8) {
    const auto check = CheckText(bytes);
    if (!check.wellFormed)
      zn1cutils::convert_to_string(size, data, encoding, "UTF-8");
    else if (!check.reference)
      wellFormed = {copy, size};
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
