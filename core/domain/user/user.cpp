/*
 * Fills a User from either proto message: the UserV2 form always marks it current and keeps
 * extratext2, while the OrganizationUser form compares ids, builds the full name from a single
 * text and leaves extraText empty.
 */
#include "core/domain/user/user.h"

#include "core/content/common/full_name.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::user {

User::User(const Zendra::Api::Proto::UserV2& message)
    : id(message.id()),
      isCurrentUser(true),
      fullName(content::common::FullName::FromProto(message.fullname())),
      extraText(message.extratext2()) {}

User::User(const Zendra::Api::Proto::OrganizationUser& message, std::string_view currentUserId)
    : id(message.id()),
      isCurrentUser(id == currentUserId),
      fullName(content::common::FullName::FromText(message.name())) {}

}  // namespace core::zendra::user
