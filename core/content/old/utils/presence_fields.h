#pragma once

// The optional texts and dates of the newer titles and their parts: each has
// one bit in the part's presence word. A setter stores the value and sets the
// bit; a getter reads the value whatever the bit says. Reading a message sets
// the bits of the fields it has; writing one sends exactly the fields whose
// bit is set, an empty text or date included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/core/utils/datetime.h"

// Declares the bit constant, the getter, the setter and the member, in that
// place of the class (members keep their declaration order). The class has a
// `std::uint32_t presence` member.
#define ZENDRA_PRESENT_TEXT(Name, Bit)                  \
 public:                                                \
  static constexpr std::uint32_t k##Name = Bit;         \
  const std::string& Get##Name() const { return Name; } \
  void Set##Name(std::string text) {                    \
    Name = std::move(text);                             \
    presence |= k##Name;                                \
  }                                                     \
  std::string Name;

#define ZENDRA_PRESENT_DATE(Name, Bit)                            \
 public:                                                          \
  static constexpr std::uint32_t k##Name = Bit;                   \
  const core::utils::DateTime& Get##Name() const { return Name; } \
  void Set##Name(const core::utils::DateTime& date) {             \
    Name = date;                                                  \
    presence |= k##Name;                                          \
  }                                                               \
  core::utils::DateTime Name;

namespace core::zendra::content::old::utils {

// One optional string field of a part and of its message. Dates travel as
// their dd.MM.yyyy text.
template <typename Part, typename Message, typename Value>
struct PresentField {
  std::uint32_t bit;
  Value Part::*member;
  bool (Message::*has)() const;
  const std::string& (Message::*get)() const;
  std::string* (Message::*mutable_field)();
};

template <typename Part, typename Message>
using TextField = PresentField<Part, Message, std::string>;
template <typename Part, typename Message>
using DateField = PresentField<Part, Message, core::utils::DateTime>;

template <typename Part, typename Message, std::size_t N>
void ReadPresent(const Message& message, Part& part, const TextField<Part, Message> (&fields)[N]) {
  for (const auto& field : fields) {
    if (!(message.*field.has)()) continue;
    part.*field.member = (message.*field.get)();
    part.presence |= field.bit;
  }
}

// Dates are parsed with the given kind.
template <typename Part, typename Message, std::size_t N>
void ReadPresent(const Message& message, Part& part, const DateField<Part, Message> (&fields)[N], int kind) {
  for (const auto& field : fields) {
    if (!(message.*field.has)()) continue;
    part.*field.member = core::utils::DateTime((message.*field.get)(), kind);
    part.presence |= field.bit;
  }
}

template <typename Part, typename Message, std::size_t N>
void WritePresent(const Part& part, Message& message, const TextField<Part, Message> (&fields)[N]) {
  for (const auto& field : fields)
    if (part.presence & field.bit) *(message.*field.mutable_field)() = part.*field.member;
}

// A date goes as its text whatever its value.
template <typename Part, typename Message, std::size_t N>
void WritePresent(const Part& part, Message& message, const DateField<Part, Message> (&fields)[N]) {
  for (const auto& field : fields)
    if (part.presence & field.bit) *(message.*field.mutable_field)() = (part.*field.member).ToString();
}

}  // namespace core::zendra::content::old::utils

// One entry of a field table: ZENDRA_FIELD(Part, Message, Name, lower) for
// the part's member Name and the message's field whose accessors are lower().
#define ZENDRA_FIELD(Part, Message, Name, lower) \
  { Part::k##Name, &Part::Name, &Message::has_##lower, &Message::lower, &Message::mutable_##lower }
