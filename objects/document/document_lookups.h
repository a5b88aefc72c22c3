#pragma once

// The values that document members and the package's reply members take by
// name: a title index, a reply type, a comment type. Names compare byte for
// byte, so a name that differs only in case is unknown; the Find forms give
// nothing for it, the FromString forms raise E_UNSUPPORTED_ENUM_VALUE with
// the name as details.

#include <optional>
#include <string_view>

// "Seller" 0, "Buyer" 1, "Unknown" 2.
std::optional<int> FindTitleIndex(std::string_view name);
int TitleIndexFromString(std::string_view name);

// "RevocationRequest" 0, "CorrectionRequest" 1, "AcceptRevocation" 2,
// "RejectRevocation" 3, "AcceptDocument" 4, "RejectDocument" 5.
std::optional<int> FindReplyType(std::string_view name);
int ReplyTypeFromString(std::string_view name);

// "AttachmentComment" 0, "SignatureRejectionComment" 1, "AmendmentComment" 2,
// "RecipientAttachmentComment" 3.
std::optional<int> FindCommentType(std::string_view name);
