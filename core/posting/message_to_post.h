#pragma once

// A package of documents to one recipient, built by a package send task, and
// the poster that turns it into one "V3/PostMessage" request.
//
// The conversion settles the whole package (each document's type and
// whether it can be signed) before any document is uploaded to the shelf or
// signed, so a package that cannot go leaves nothing behind. A post is never
// repeated here: the caller reports a failure, and a later post of the same
// builder carries the same OperationId, which lets the service recognise it.

#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/box_operations.h"
#include "core/domain/id/zendra_id.h"

namespace Zendra::Api::Proto::Events {
class MessageToPost;
}
namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::box {
class Box;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::message {
class Message;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}
namespace core::zendra::posting::attachment {
class SellerTitleAttachment;
}

namespace core::zendra::posting {

class MessageToPost {
 public:
  // Lock modes (names "Unknown", "None", "Send", "Full").
  static constexpr int kLockUnknown = 0;
  static constexpr int kLockNone = 1;
  static constexpr int kLockSend = 2;
  static constexpr int kLockFull = 3;

  explicit MessageToPost(std::shared_ptr<api::BoxContext> context);
  ~MessageToPost();

  // The recipient, looked up in the box cache, else on the service; none
  // raises E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND and changes
  // nothing. Sets the test flag (either box is a test box) and IsInternal
  // (the recipient is the own box).
  void SetToBoxId(const id::BoxId& boxId);
  // True also makes the own box the recipient.
  void SetIsInternal(bool value);
  void SetIsDraft(bool value) { IsDraft = value; }
  void SetLockDraft(bool value) { LockDraft = value; }
  void SetStrictDraftValidation(bool value) { StrictDraftValidation = value; }
  void SetDelaySend(bool value) { DelaySend = value; }
  void SetLockMode(int value) { lockMode = value; }
  void SetFromDepartmentId(const std::string& value) { FromDepartmentId = value; }
  void SetToDepartmentId(const std::string& value) { ToDepartmentId = value; }
  void SetProxyDepartmentId(const std::string& value) { ProxyDepartmentId = value; }
  void SetOperationId(const std::string& value) { OperationId = value; }
  void SetProxyBoxId(const id::BoxId& value) { ProxyBoxId = value; }

  const std::shared_ptr<api::BoxContext>& GetContext() const { return context; }
  const std::shared_ptr<box::Box>& GetBox() const { return box; }
  const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& GetPowerOfAttorneyToAttach() const {
    return powerOfAttorneyToAttach;
  }
  const id::BoxId& GetToBoxId() const { return ToBoxId; }
  const std::string& GetFromDepartmentId() const { return FromDepartmentId; }
  const std::string& GetToDepartmentId() const { return ToDepartmentId; }
  const id::BoxId& GetProxyBoxId() const { return ProxyBoxId; }
  const std::string& GetProxyDepartmentId() const { return ProxyDepartmentId; }
  const std::string& GetOperationId() const { return OperationId; }
  bool GetIsDraft() const { return IsDraft; }
  bool GetLockDraft() const { return LockDraft; }
  bool GetStrictDraftValidation() const { return StrictDraftValidation; }
  bool GetIsInternal() const { return IsInternal; }
  bool GetDelaySend() const { return DelaySend; }
  bool GetIsTest() const { return isTest; }
  int GetLockMode() const { return lockMode; }
  const std::vector<std::shared_ptr<attachment::SellerTitleAttachment>>& GetDocuments() const { return documents; }

  // Appends the document and shares this message's lock with it.
  void AddAttachment(std::shared_ptr<attachment::SellerTitleAttachment> document);

  // Held while the message is converted, and by whoever changes the message
  // or its documents from the host, so the host's changes wait while a
  // send on another thread converts.
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(*lock); }

  // Fills `message`. Documents are signed unless the message is a draft or
  // delayed. Every document's type and signability is settled first; then
  // each is resolved, generated, uploaded when large, and signed, in order.
  // The pre-XSD titles get the recipient as their buyer's box. The caller
  // holds Lock().
  void ToProto(Zendra::Api::Proto::Events::MessageToPost& message) const;

 private:
  static constexpr std::string_view kNilBoxId = "00000000-0000-0000-0000-000000000000";

  std::shared_ptr<api::BoxContext> context;
  std::shared_ptr<box::Box> box;
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorneyToAttach;
  id::BoxId ToBoxId{kNilBoxId};
  std::string FromDepartmentId;
  std::string ToDepartmentId;
  id::BoxId ProxyBoxId{kNilBoxId};
  std::string ProxyDepartmentId;
  std::string OperationId;
  bool IsDraft = false;
  bool LockDraft = false;
  bool StrictDraftValidation = false;
  bool IsInternal = false;
  bool DelaySend = false;
  bool isTest = false;
  int lockMode = kLockNone;
  std::vector<std::shared_ptr<attachment::SellerTitleAttachment>> documents;
  std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
};

// Converts the builder and posts it under its OperationId ("?operationId="
// only when it is not empty); the reply as a message of this box.
std::shared_ptr<message::Message> PostMessage(const std::shared_ptr<api::BoxContext>& context,
                                              const std::shared_ptr<MessageToPost>& message);

class MessagePoster {
 public:
  using Documents = std::list<std::shared_ptr<document::Document>>;
  using Completion = std::function<void(Documents, std::exception_ptr)>;

  static std::unique_ptr<MessagePoster> Create(std::shared_ptr<api::BoxContext> context);
  explicit MessagePoster(std::shared_ptr<api::BoxContext> context);

  // One conversion and one request on the calling thread; the documents of
  // the posted message. Failures propagate; nothing is retried.
  Documents Post(const std::shared_ptr<MessageToPost>& message) const;
  // Post on a detached worker that owns what it uses; `completion` runs
  // exactly once on it, with (documents, empty) or (empty, the exception).
  // Only a failure to start the worker is thrown here, and then
  // `completion` never runs. The message must not change meanwhile.
  void PostAsync(std::shared_ptr<MessageToPost> message, Completion completion) const;

 private:
  std::shared_ptr<api::BoxContext> context;
  api::BoxOperations operations;
};

}  // namespace core::zendra::posting
