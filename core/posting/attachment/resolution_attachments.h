#pragma once

// The unsigned approval entities a patch adds to a document: resolutions,
// resolution requests, their cancellations and denials, the cancellation of
// a denial, route assignments and removals, and the result of a check of the
// sender's signature. Plain values; each ToProto appends one
// element to its list of the patch.

#include <string>
#include <string_view>
#include <utility>

#include "core/posting/attachment/patch_attachment.h"

namespace core::zendra::posting::attachment {

class ResolutionAttachment : public PatchAttachment {
 public:
  // Resolution types: 1 approve, 2 disapprove.
  ResolutionAttachment(document::DocumentId documentId, int resolutionType, std::string comment);

  int GetResolutionType() const { return resolutionType; }
  const std::string& GetComment() const { return comment; }
  void SetComment(std::string_view text) { comment = text; }

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  int resolutionType;
  std::string comment;
};

class ResolutionRequestAttachment : public PatchAttachment {
 public:
  static constexpr int kTargetUser = 0;
  static constexpr int kTargetDepartment = 1;

  explicit ResolutionRequestAttachment(document::DocumentId documentId);
  // The prototype's type, target and comment for another document.
  ResolutionRequestAttachment(document::DocumentId documentId, const ResolutionRequestAttachment& prototype);

  int GetRequestType() const { return requestType; }
  void SetRequestType(int value) { requestType = value; }
  int GetTargetType() const { return targetType; }
  std::string_view GetTargetId() const { return targetId; }
  // The last of the two setters decides where the request goes.
  void SetTargetUserId(std::string id);
  void SetTargetDepartmentId(std::string id);
  std::string_view GetComment() const { return comment; }
  void SetComment(std::string text) { comment = std::move(text); }

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  int requestType = -1;
  int targetType = kTargetDepartment;
  std::string targetId;
  std::string comment;
};

// Withdraws the request of the entity `documentId` names.
class ResolutionRequestCancellationAttachment : public PatchAttachment {
 public:
  explicit ResolutionRequestCancellationAttachment(document::DocumentId documentId);

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  std::string comment;  // empty: no maker gives one yet, and empty is not written
};

// Refuses the request of the entity `documentId` names: the service's
// resolution request denial.
class ResolutionRequestRejectionAttachment : public PatchAttachment {
 public:
  explicit ResolutionRequestRejectionAttachment(const document::DocumentId& documentId);

  const std::string& GetComment() const { return comment; }
  void SetComment(std::string text) { comment = std::move(text); }

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  std::string comment;
};

// Withdraws the denial of the entity `documentId` names.
class ResolutionRequestDenialCancellationAttachment : public PatchAttachment {
 public:
  explicit ResolutionRequestDenialCancellationAttachment(document::DocumentId documentId);

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;
};

class RouteAssignmentAttachment : public PatchAttachment {
 public:
  RouteAssignmentAttachment(document::DocumentId documentId, std::string routeId, std::string comment);
  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  std::string routeId;
  std::string comment;
};

class RouteRemovementAttachment : public PatchAttachment {
 public:
  RouteRemovementAttachment(document::DocumentId documentId, std::string routeId, std::string comment);
  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  std::string routeId;
  std::string comment;
};

class SignatureVerificationAttachment : public PatchAttachment {
 public:
  SignatureVerificationAttachment(document::DocumentId documentId, bool isValid, std::string errorMessage);
  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  bool isValid;
  std::string errorMessage;
};

}  // namespace core::zendra::posting::attachment
