#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zendra::Api::Proto {
class FullName;
}

namespace core::zendra::content::common {

// A person's name in three optional parts; an engaged empty part is present.
class FullName {
 public:
  void SetSurname(std::string text) { Surname = std::move(text); }
  void SetFirstName(std::string text) { FirstName = std::move(text); }
  void SetPatronymic(std::string text) { Patronymic = std::move(text); }

  // True when no part is engaged.
  bool IsEmpty() const;
  // Surname, then " " + each engaged later part; nothing trimmed, so a name
  // with only a first name starts with a blank.
  std::string ToString() const;

  // All three parts engaged, in message order, also when empty or unset.
  static std::shared_ptr<FullName> FromProto(const Zendra::Api::Proto::FullName& message);
  // The pieces between single blanks (empty pieces kept) give surname, first
  // name and patronymic; further pieces are dropped, an empty text engages none.
  static std::shared_ptr<FullName> FromText(std::string_view text);

  std::optional<std::string> Surname;
  std::optional<std::string> FirstName;
  std::optional<std::string> Patronymic;
};

}  // namespace core::zendra::content::common
