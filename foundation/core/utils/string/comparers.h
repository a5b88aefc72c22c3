#pragma once

#include <string>
#include <string_view>

namespace core::utils::string {

// Holds one reference text and tells whether a candidate equals it.
class StringComparer {
 public:
  virtual bool Equals(std::string_view text) const = 0;
  virtual ~StringComparer() = default;

 protected:
  explicit StringComparer(std::string value) : value(std::move(value)) {}
  std::string value;
};

// Byte for byte, embedded zero bytes included.
class CaseSensitiveComparer : public StringComparer {
 public:
  explicit CaseSensitiveComparer(std::string_view text) : StringComparer(std::string(text)) {}
  bool Equals(std::string_view text) const override;
};

// Without regard to letter case as zn1cutils::to_lower sees it ('A'-'Z',
// and letters from U+0100 up; 'Ä' and 'ä' stay different). The reference text
// is lowered once; a text that is not UTF-8 raises the conversion's error.
class CaseInsensitiveComparer : public StringComparer {
 public:
  explicit CaseInsensitiveComparer(std::string_view text);
  bool Equals(std::string_view text) const override;
};

}  // namespace core::utils::string
