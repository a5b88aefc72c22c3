#pragma once

// A template of documents that a box prepares and the service keeps,
// unsigned, until it is turned into a message: its addressing, lock mode,
// reusability and documents, and the post that stores it.
//
// The conversion looks every document's type up before any content goes to
// the shelf, so a template that cannot go leaves nothing behind. Posting
// changes nothing here and is never repeated by itself: a later post of the
// same builder carries the same OperationId, which lets the service
// recognise it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/id/zendra_id.h"

namespace Zendra::Api::Proto::Events {
class TemplateToPost;
}
namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::box {
class Box;
}
namespace core::zendra::message {
class Message;
}
namespace core::zendra::posting::attachment {
class TemplateAttachment;
}

namespace core::zendra::posting {

class TemplateToPost {
 public:
  // Lock modes (names "Unknown", "None", "Send", "Full").
  static constexpr int kLockNone = 1;

  explicit TemplateToPost(std::shared_ptr<box::Box> box);
  ~TemplateToPost();

  // The ids keep their text: one made from empty text is unset and not
  // posted.
  void SetToBoxId(const id::BoxId& value) { ToBoxId = value; }
  void SetMessageFromBoxId(const id::BoxId& value) { MessageFromBoxId = value; }
  void SetMessageToBoxId(const id::BoxId& value) { MessageToBoxId = value; }
  void SetMessageToDepartmentId(const std::string& value) { MessageToDepartmentId = value; }
  void SetOperationId(const std::string& value) { OperationId = value; }
  void SetLockMode(int value) { lockMode = value; }
  void SetIsReusable(bool value) { isReusable = value; }

  const std::shared_ptr<box::Box>& GetBox() const { return box; }
  const id::BoxId& GetToBoxId() const { return ToBoxId; }
  const id::BoxId& GetMessageFromBoxId() const { return MessageFromBoxId; }
  const id::BoxId& GetMessageToBoxId() const { return MessageToBoxId; }
  const std::string& GetMessageToDepartmentId() const { return MessageToDepartmentId; }
  const std::string& GetOperationId() const { return OperationId; }
  int GetLockMode() const { return lockMode; }
  // The lock mode's name; "" for a value without one.
  std::string GetLockModeName() const;
  bool IsReusable() const { return isReusable; }
  const std::vector<std::shared_ptr<attachment::TemplateAttachment>>& GetTemplates() const { return templates; }

  // Appends the document and returns the stored pointer (a copy: the list
  // may grow).
  std::shared_ptr<attachment::TemplateAttachment> AddTemplate(std::shared_ptr<attachment::TemplateAttachment> document);

  // The own box always, the ids and department that are set, the documents
  // in order, the lock mode unless None, and IsReusable always. Every
  // document's type is settled before any document is written.
  Zendra::Api::Proto::Events::TemplateToPost ToProto() const;

 private:
  static constexpr std::string_view kNilBoxId = "00000000-0000-0000-0000-000000000000";

  std::shared_ptr<box::Box> box;
  id::BoxId ToBoxId{kNilBoxId};
  id::BoxId MessageFromBoxId{kNilBoxId};
  id::BoxId MessageToBoxId{kNilBoxId};
  std::string MessageToDepartmentId;
  std::string OperationId;
  bool isReusable = false;
  int lockMode = kLockNone;
  std::vector<std::shared_ptr<attachment::TemplateAttachment>> templates;
};

// Converts the builder and posts it under its OperationId ("?operationId="
// only when it is not empty); the service's stored template as a message of
// this box.
std::shared_ptr<message::Message> PostTemplate(const std::shared_ptr<api::BoxContext>& context,
                                               const std::shared_ptr<TemplateToPost>& templ);

}  // namespace core::zendra::posting
