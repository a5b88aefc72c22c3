#include "core/content/xml/title_xml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "core/content/xml/utf8.h"
#include "core/content/xml/xml_loader.h"
#include "foundation/babel/unicode.h"
#include "foundation/errors/errors.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content {

namespace {

// The loader hands every document over in UTF-8.
constexpr std::string_view kEncoding = "UTF-8";

bool IsUtf8(std::string_view encoding) { return encoding == kEncoding || babel::names_utf8(encoding); }

// The bytes of the document this thread is reading when all its names and
// values are known to be well-formed UTF-8: a text that lies in them is not
// checked again.
thread_local std::string_view tWellFormed;

class WellFormedScope {
 public:
  explicit WellFormedScope(std::string_view bytes) : previous_(tWellFormed) { tWellFormed = bytes; }
  ~WellFormedScope() { tWellFormed = previous_; }
  WellFormedScope(const WellFormedScope&) = delete;
  WellFormedScope& operator=(const WellFormedScope&) = delete;

 private:
  std::string_view previous_;
};

bool IsKnownWellFormed(const char* text) {
  const std::less<const char*> before;
  return !tWellFormed.empty() && !before(text, tWellFormed.data()) &&
         before(text, tWellFormed.data() + tWellFormed.size());
}

}  // namespace

void ReadTitleXml(const void* data, std::size_t size, const TitleDocumentReader& readDocument) {
  pugi::xml_document document;
  std::string_view wellFormed;
  const auto root = LoadXml(document, data, size, wellFormed);
  if (!root) throw utils::exception::Exception(addin::errors::E_ZENDRA_OBJECT_SCHEME_PARSE_XML);
  const WellFormedScope scope(wellFormed);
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
  auto p = reinterpret_cast<const unsigned char*>(name);
  std::size_t at = 0;
  // First the bytes of the expected name's UTF-8 form, a character at a
  // time, up to the first that differs (a name that is the form whole is
  // the name); from there on as below, as if those before had decoded.
  for (;; ++at) {
    if (at == expected.size()) {
      if (*p == 0) return true;
      break;
    }
    const char32_t c = expected[at];
    if (c < 0x80) {
      if (c == 0 || p[0] != c) break;
      p += 1;
    } else if (c < 0x800) {
      if (p[0] != (0xC0 | (c >> 6)) || p[1] != (0x80 | (c & 0x3F))) break;
      p += 2;
    } else if (c < 0xD800 || c >= 0xE000) {
      if (p[0] != (0xE0 | (c >> 12)) || p[1] != (0x80 | ((c >> 6) & 0x3F)) || p[2] != (0x80 | (c & 0x3F))) break;
      p += 3;
    } else {
      break;  // surrogates: compared as they decode
    }
  }
  // Compared as it decodes, up to the first difference. An ill-formed
  // sequence before it goes to the converter, which fails on it.
  const auto end = p + std::strlen(reinterpret_cast<const char*>(p));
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

XmlNameList::XmlNameList(std::initializer_list<std::u16string_view> names) {
  for (const auto name : names) {
    names_.emplace_back(name);
    // Lone surrogates are written as their own three bytes, which no
    // well-formed name holds: such a name is found only by conversion.
    std::string bytes;
    for (std::size_t at = 0; at < name.size(); ++at) {
      char32_t c = name[at];
      if (c >= 0xD800 && c < 0xDC00 && at + 1 < name.size() && name[at + 1] >= 0xDC00 && name[at + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (name[++at] - 0xDC00);
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    Padded padded{};
    if (bytes.size() < sizeof padded.bytes && bytes.find('\0') == std::string::npos) {
      std::memcpy(padded.bytes, bytes.data(), bytes.size());
      const std::size_t size = bytes.size() + 1;
      padded.mask = size == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << size) - 1;
    }
    padded_.push_back(padded);
    utf8_.push_back(std::move(bytes));
  }
  std::fill(std::begin(first_), std::end(first_), npos);
  next_.assign(utf8_.size(), npos);
  // Appended at the end of their bucket's chain, so that the first of equal
  // names is the one found.
  for (std::size_t at = 0; at < utf8_.size(); ++at) {
    std::size_t* link = &first_[BucketOf(utf8_[at])];
    bool repeated = false;
    while (*link != npos) {
      repeated = repeated || utf8_[*link] == utf8_[at];
      link = &next_[*link];
    }
    if (!repeated) *link = at;
  }
}

std::size_t XmlNameList::BucketOf(std::string_view bytes) {
  if (bytes.empty()) return 0;
  return (bytes.size() * 31 + static_cast<unsigned char>(bytes.back()) * 7 +
          static_cast<unsigned char>(bytes[bytes.size() / 2])) %
         kBuckets;
}

bool XmlNameList::FindWellFormed(const char* name, std::string_view encoding, std::size_t& at) const {
  if (!IsUtf8(encoding)) return false;
  const std::string_view bytes(name);
  for (at = first_[BucketOf(bytes)]; at != npos; at = next_[at])
    if (utf8_[at] == bytes) return true;
  return IsKnownWellFormed(name) || utf8::IsWellFormed(bytes);
}

std::size_t XmlNameList::Find(const char* name, std::string_view encoding) const {
  std::size_t at = npos;
  if (FindWellFormed(name, encoding, at)) return at;
  return FindConverted(name, encoding);
}

std::size_t XmlNameList::FindConverted(const char* name, std::string_view encoding) const {
  std::u16string buffer;
  const auto converted = XmlName(name, encoding, buffer);
  for (std::size_t at = 0; at < names_.size(); ++at)
    if (names_[at] == converted) return at;
  return npos;
}

std::size_t XmlNameList::FindAt(const char* name, std::string_view encoding, Positions& positions,
                                std::size_t position) const {
  if (position < positions.found_.size()) {
    const std::size_t guess = positions.found_[position];
    if (guess < utf8_.size() && IsUtf8(encoding) && IsName(name, utf8_[guess], {})) return guess;
  } else {
    positions.found_.resize(position + 1, npos);
    positions.absent_.resize(position + 1);
  }
  std::size_t at = npos;
  const bool wellFormed = FindWellFormed(name, encoding, at);
  if (wellFormed && at == npos) {
    positions.found_[position] = Positions::kAbsent;
    positions.absent_[position] = name;
  } else {
    positions.found_[position] = wellFormed ? at : npos;
  }
  return wellFormed ? at : FindConverted(name, encoding);
}

std::size_t XmlNameList::FindEach(const char* name, std::string_view encoding) const {
  std::size_t at = npos;
  if (FindWellFormed(name, encoding, at)) return at;
  for (at = 0; at < names_.size(); ++at)
    if (XmlNameIs(name, encoding, names_[at])) return at;
  return npos;
}

std::string_view KnownWellFormedText() { return tWellFormed; }

std::string XmlValue(const char* value, std::string_view encoding) {
  const std::string_view text(value);
  if (IsUtf8(encoding) && (IsKnownWellFormed(value) || utf8::IsWellFormed(text))) return std::string(text);
  return zn1cutils::convert_to_string(text.size(), value, encoding, "UTF-8");
}

std::string_view XmlValue(const char* value, std::string_view encoding, std::string& buffer) {
  const std::string_view text(value);
  if (IsUtf8(encoding) && (IsKnownWellFormed(value) || utf8::IsWellFormed(text))) return text;
  buffer = zn1cutils::convert_to_string(text.size(), value, encoding, "UTF-8");
  return buffer;
}

std::string XmlText(const pugi::xml_node& element, std::string_view encoding) {
  return XmlValue(element.first_child().value(), encoding);
}

namespace {

// XmlNumber's reading of a plain decimal: up to 15 digits with at most one
// point between digits. False for any other text.
bool ReadPlainDecimal(std::string_view text, double& value, std::size_t& decimals) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const std::size_t size = text.size();
  if (size == 0 || size > 16) return false;
  std::uint64_t digits = 0;
  std::size_t point = 0;
  for (std::size_t at = 0; at < size; ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit < 10) {
      digits = digits * 10 + digit;
    } else if (text[at] == '.' && point == 0 && at > 0 && at + 1 < size) {
      point = size - 1 - at;
    } else {
      return false;
    }
  }
  // Sixteen digits without a point may pass 2^53.
  if (point == 0 && size == 16) return false;
  // Up to 15 digits are below 2^53 and every power up to 1e15 is a double:
  // one division of two exact values rounds as a correctly rounded reading.
  value = point == 0 ? static_cast<double>(digits) : static_cast<double>(digits) / kPowers[point];
  decimals = point;
  return true;
}

}  // namespace

double XmlNumber(std::string_view text) {
  double value;
  std::size_t decimals;
  // Longer texts, and texts of no digits, are Stod's.
  return ReadPlainDecimal(text, value, decimals) ? value : utils::string::Stod(text);
}

double XmlNumber(std::string_view text, int decimals, bool& fixed) {
  double value;
  std::size_t point;
  if (!ReadPlainDecimal(text, value, point)) {
    value = utils::string::Stod(text);
    fixed = utils::string::IsFixedForm(text, decimals);
    return value;
  }
  // Digits with a point between them, if any: fixed when the whole part has
  // no leading zero, the fraction is short enough and does not end in 0, and
  // the digits with the places after the point number 15 at most.
  const std::size_t whole = point == 0 ? text.size() : text.size() - 1 - point;
  fixed = decimals >= 0 && decimals <= 3 && (text[0] != '0' || whole == 1) &&
          whole + static_cast<std::size_t>(decimals) <= 15 &&
          (point == 0 || (point <= static_cast<std::size_t>(decimals) && text.back() != '0'));
  return value;
}

utils::DateTime XmlDate(const std::string& text) { return utils::DateTime(text, 0); }

}  // namespace core::zendra::content
