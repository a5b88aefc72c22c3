#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Zendra::Api::Proto {
class UserV2;
class OrganizationUser;
}  // namespace Zendra::Api::Proto
namespace core::zendra::content::common {
class FullName;
}

namespace core::zendra::user {

class User {
 public:
  // The connection's user, or the user of an employee record.
  explicit User(const Zendra::Api::Proto::UserV2& message);
  // An organization user; current when its id equals `currentUserId` byte for
  // byte. The name is the message's one text read as "surname first patronymic".
  User(const Zendra::Api::Proto::OrganizationUser& message, std::string_view currentUserId);

  std::string id;
  bool isCurrentUser;
  std::shared_ptr<content::common::FullName> fullName;  // never empty
  std::string extraText;
};

}  // namespace core::zendra::user
