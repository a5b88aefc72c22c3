/*
 * Checks a string security descriptor for well-formed syntax and keeps one fact from it: whether
 * everyone may open the object. Parser walks the text one part at a time. Owner and group parts
 * are checked as SIDs and then dropped. DACL and SACL parts go through ParseAcl and ParseAce,
 * which set world_access on the output as they go.
 * ConvertStringSecurityDescriptorToSecurityDescriptorW parses into a local value and only then
 * copies it into a malloc'd block, which AsSecurityDescriptor later recognizes by its magic field.
 */
#include "security_descriptor.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "../system/utf16.h"
#include "platform/sddl.h"
#include "platform/win_error.h"

namespace zplatform::sync {
namespace {

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> set) {
  for (auto item : set)
    if (item == text) return true;
  return false;
}

bool IsSidAlias(std::string_view text) {
  return IsOneOf(text, {"AN", "AO", "AU", "BA", "BG", "BO", "BU", "CA", "CD", "CG", "CO", "DA", "DC", "DD", "DG", "DU",
                        "EA", "ED", "HI", "IU", "LA", "LG", "LS", "LW", "ME", "MU", "NO", "NS", "NU", "OW", "PA", "PO",
                        "PS", "PU", "RC", "RD", "RE", "RO", "RS", "RU", "SA", "SI", "SO", "SU", "SY", "WD", "WR"});
}

// "S-1-<authority>-<sub>..." with decimal numbers.
bool IsSidString(std::string_view text) {
  if (text.size() < 5 || text.substr(0, 4) != "S-1-") return false;
  // Each dash must follow at least one digit, and the text must end on a digit: "S-1-5-32" passes,
  // while "S-1-5-" and "S-1--5" fail.
  bool digit_seen = false;
  for (char c : text.substr(4)) {
    if (c >= '0' && c <= '9') {
      digit_seen = true;
    } else if (c == '-' && digit_seen) {
      digit_seen = false;
    } else {
      return false;
    }
  }
  return digit_seen;
}

bool IsSid(std::string_view text) { return IsSidAlias(text) || IsSidString(text); }

bool IsRights(std::string_view text) {
  if (text.empty()) return false;
  // A "0x" prefix accepts any run of hex digits after it; "0x" alone falls through to the pair
  // check below and fails there.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (char c : text.substr(2))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
  }
  // Otherwise the mask is a run of two-letter codes, so "GAGR" passes and an odd length such as
  // "GAG" fails at once.
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (!IsOneOf(text.substr(i, 2),
                 {"GA", "GR", "GW", "GX", "RC", "SD", "WD", "WO", "RP", "WP", "CC", "DC", "LC", "SW",
                  "LO", "DT", "CR", "FA", "FR", "FW", "FX", "KA", "KR", "KW", "KX", "NR", "NW", "NX"}))
      return false;
  }
  return true;
}

bool IsAceFlags(std::string_view text) {
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2)
    if (!IsOneOf(text.substr(i, 2), {"CI", "OI", "NP", "IO", "ID", "SA", "FA", "TP", "CR"})) return false;
  return true;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(SecurityDescriptor& out) {
    bool dacl_seen = false;
    while (pos_ < text_.size()) {
      // Every part must open with a letter and a colon, so a single trailing character, or text
      // such as "X(", stops the parse.
      if (pos_ + 2 > text_.size() || text_[pos_ + 1] != ':') return false;
      const char part = text_[pos_];
      pos_ += 2;
      if (part == 'O' || part == 'G') {
        if (!IsSid(UntilNextPart())) return false;
      } else if (part == 'D' || part == 'S') {
        if (part == 'D') {
          if (dacl_seen) return false;
          dacl_seen = true;
        }
        if (!ParseAcl(part == 'D', out)) return false;
      } else {
        return false;
      }
    }
    // No DACL at all lets everybody in.
    if (!dacl_seen) out.world_access = true;
    return true;
  }

 private:
  // Reads up to the next O, G, D or S that is followed by a colon, so "O:BAG:SY" yields "BA" and
  // leaves pos_ on "G:".
  std::string_view UntilNextPart() {
    std::size_t end = pos_;
    while (end < text_.size() &&
           !(end + 1 < text_.size() && text_[end + 1] == ':' && IsOneOf(text_.substr(end, 1), {"O", "G", "D", "S"})))
      ++end;
    std::string_view sid = text_.substr(pos_, end - pos_);
    pos_ = end;
    return sid;
  }

  bool ParseAcl(bool dacl, SecurityDescriptor& out) {
    // ACL flags up to the first ACE.
    std::size_t flags_end = pos_;
    // The flags end at the first '(' or at any character followed by a colon, whichever comes
    // first.
    while (flags_end < text_.size() && text_[flags_end] != '(' &&
           !(flags_end + 1 < text_.size() && text_[flags_end + 1] == ':'))
      ++flags_end;
    std::string_view flags = text_.substr(pos_, flags_end - pos_);
    // Flags are consumed greedily from the front in list order, so "PAI" reads as "P" then "AI"; a
    // leftover that matches no flag fails the ACL.
    while (!flags.empty()) {
      bool matched = false;
      for (std::string_view flag : {"NO_ACCESS_CONTROL", "AI", "AR", "P"}) {
        if (flags.substr(0, flag.size()) == flag) {
          flags.remove_prefix(flag.size());
          matched = true;
          break;
        }
      }
      if (!matched) return false;
    }
    pos_ = flags_end;
    // ACEs must follow one another directly; any other text after a ')' ends the ACL, and Parse
    // then rejects it unless it starts a new part.
    while (pos_ < text_.size() && text_[pos_] == '(') {
      const std::size_t close = text_.find(')', pos_);
      if (close == std::string_view::npos) return false;
      if (!ParseAce(text_.substr(pos_ + 1, close - pos_ - 1), dacl, out)) return false;
      pos_ = close + 1;
    }
    return true;
  }

  static bool ParseAce(std::string_view ace, bool dacl, SecurityDescriptor& out) {
    std::string_view fields[6];
    for (int i = 0; i < 6; ++i) {
      const std::size_t semicolon = ace.find(';');
      // The first five fields must end in a semicolon and the sixth must not, so exactly five are
      // needed: "A;;GA;;;WD" splits into A, empty, GA, empty, empty, WD.
      if ((semicolon == std::string_view::npos) != (i == 5)) return false;
      fields[i] = ace.substr(0, semicolon);
      ace = semicolon == std::string_view::npos ? std::string_view() : ace.substr(semicolon + 1);
    }
    const auto type = fields[0];
    if (!IsOneOf(type, {"A", "D", "OA", "OD", "AU", "AL", "OU", "OL", "ML", "XA", "XD", "ZA", "RA", "SP", "XU", "SD"}))
      return false;
    if (!IsAceFlags(fields[1]) || !IsRights(fields[2]) || !IsSid(fields[5])) return false;
    // Only an allowing DACL entry for these SIDs sets world_access, and nothing clears it;
    // matching SACL entries are validated but change nothing.
    if (dacl && type == "A" && (fields[5] == "WD" || fields[5] == "AN" || fields[5] == "S-1-1-0"))
      out.world_access = true;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

const SecurityDescriptor* AsSecurityDescriptor(const void* pointer) {
  // The pointer must reach a readable magic field; anything whose first word differs from kMagic
  // is treated as not a descriptor.
  if (pointer == nullptr) return nullptr;
  const auto* descriptor = static_cast<const SecurityDescriptor*>(pointer);
  return descriptor->magic == SecurityDescriptor::kMagic ? descriptor : nullptr;
}

}  // namespace zplatform::sync

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(
    LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision, PSECURITY_DESCRIPTOR* SecurityDescriptor,
    PULONG SecurityDescriptorSize) {
  if (StringSecurityDescriptor == nullptr || SecurityDescriptor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *SecurityDescriptor = nullptr;
  if (StringSDRevision != SDDL_REVISION_1) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  const std::string text = zplatform::ToUtf8(
      std::u16string_view(StringSecurityDescriptor, zplatform::Utf16Length(StringSecurityDescriptor)));
  zplatform::sync::SecurityDescriptor parsed;
  if (!zplatform::sync::Parser(text).Parse(parsed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // LocalFree releases with free().
  void* memory = std::malloc(sizeof(parsed));
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *SecurityDescriptor = new (memory) zplatform::sync::SecurityDescriptor(parsed);
  if (SecurityDescriptorSize != nullptr) *SecurityDescriptorSize = sizeof(parsed);
  return TRUE;
}
