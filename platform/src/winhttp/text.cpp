/*
 * Bounds wide strings into views and folds ASCII case, so that HTTP names compare and lower
 * without regard to letter case.
 */
#include "text.h"

namespace zplatform::winhttp {

std::u16string_view WideView(const char16_t* text, unsigned long length) {
  if (text == nullptr) return {};
  // With a 64-bit unsigned long, a DWORD of -1 arrives as 0xFFFFFFFF, so either value means read
  // up to the NUL.
  if (length == static_cast<unsigned long>(-1) || length == 0xFFFFFFFFul) return std::u16string_view(text);
  return {text, length};
}

static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

}  // namespace zplatform::winhttp
