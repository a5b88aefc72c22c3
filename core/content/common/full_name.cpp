/*
 * Builds a three-part name from a protobuf message or from blank-separated text, tests it for
 * emptiness and joins it back into one string. Each part is an optional, so an engaged empty part
 * differs from an absent one.
 */
#include "core/content/common/full_name.h"

#include <vector>

#include "foundation/core/utils/string/split.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::content::common {

bool FullName::IsEmpty() const { return !Surname && !FirstName && !Patronymic; }

std::string FullName::ToString() const {
  // Example: surname S and first name F give "S F"; only first name F gives " F", and an
  // all-absent name gives "".
  std::string text = Surname.value_or(std::string());
  if (FirstName) text.append(" ").append(*FirstName);
  if (Patronymic) text.append(" ").append(*Patronymic);
  return text;
}

std::shared_ptr<FullName> FullName::FromProto(const Zendra::Api::Proto::FullName& message) {
  auto name = std::make_shared<FullName>();
  // Uses the plain getters, so an unset field still engages its part as an empty string and the
  // result is never empty.
  name->SetSurname(message.lastname());
  name->SetFirstName(message.firstname());
  name->SetPatronymic(message.middlename());
  return name;
}

std::shared_ptr<FullName> FullName::FromText(std::string_view text) {
  auto name = std::make_shared<FullName>();
  // The size checks fill only as many parts as there are pieces, and pieces after the third are
  // ignored.
  std::vector<std::string> pieces = core::utils::string::Split(text, " ");
  if (pieces.size() > 0) name->SetSurname(std::move(pieces[0]));
  if (pieces.size() > 1) name->SetFirstName(std::move(pieces[1]));
  if (pieces.size() > 2) name->SetPatronymic(std::move(pieces[2]));
  return name;
}

}  // namespace core::zendra::content::common
