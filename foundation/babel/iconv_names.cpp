/*
 * Translates names from the code-page table into the names glibc's iconv knows, by a
 * case-insensitive linear search of a constant mapping. It also holds the ASCII case-insensitive
 * comparison that the code-page lookups use.
 */
#include "foundation/babel/iconv_names.h"

namespace babel::details {
namespace {

struct NameMapping {
  std::string_view ours;
  std::string_view iconv;
};

// Names of the code-page table that glibc spells otherwise. Names without a
// glibc counterpart are left alone and fail to open as unknown conversions.
constexpr NameMapping kMappings[] = {
    {"CP154", "PT154"},
    {"IBM01047", "IBM1047"},
    {"IBM01140", "IBM1140"},
    {"IBM01141", "IBM1141"},
    {"IBM01142", "IBM1142"},
    {"IBM01143", "IBM1143"},
    {"IBM01144", "IBM1144"},
    {"IBM01145", "IBM1145"},
    {"IBM01146", "IBM1146"},
    {"IBM01147", "IBM1147"},
    {"IBM01148", "IBM1148"},
    {"IBM01149", "IBM1149"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"},
    {"x-mac-ukrainian", "MAC-UK"},
    {"x-mac-ce", "MAC-CENTRALEUROPE"},
    {"x-mac-icelandic", "MAC-IS"},
    {"x-IA5-German", "ISO646-DE"},
    {"x-IA5-Swedish", "ISO646-SE"},
    {"x-IA5-Norwegian", "ISO646-NO"},
    {"x-cp20261", "T.61-8BIT"},
    {"x-cp20269", "ISO_6937"},
    {"iso-8859-8-i", "ISO-8859-8"},
    {"CP51932", "EUC-JP-MS"},
};

}  // namespace

// Only the ASCII letters A to Z are folded; any other byte, non-ASCII included, must match
// exactly, and names of different length never match.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view iconv_name(std::string_view name) {
  for (const auto& mapping : kMappings) {
    if (EqualsIgnoringAsciiCase(mapping.ours, name)) return mapping.iconv;
  }
  // A name without a mapping comes back unchanged, in the caller's own spelling, so the returned
  // view refers to the caller's storage rather than to the table.
  return name;
}

}  // namespace babel::details
