/*
 * Turns a template builder into the TemplateToPost event message and posts it through the box
 * context. ToProto first pairs each attached document with its resolved type in a local list, then
 * writes the addressing fields, lock mode and reusability, and last the documents in order, each
 * with the type resolved for it. PostTemplate takes the builder's operation id, converts the
 * builder and hands both to the context, returning the message the context gives back.
 */
#include "core/posting/template_to_post.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/message/message.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/template_attachment.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting {

namespace events = Zendra::Api::Proto::Events;

TemplateToPost::TemplateToPost(std::shared_ptr<box::Box> box) : box(std::move(box)) {}

TemplateToPost::~TemplateToPost() = default;

std::string TemplateToPost::GetLockModeName() const { return EnumToString<LockMode>(lockMode); }

std::shared_ptr<attachment::TemplateAttachment> TemplateToPost::AddTemplate(
    std::shared_ptr<attachment::TemplateAttachment> document) {
  return templates.emplace_back(std::move(document));
}

events::TemplateToPost TemplateToPost::ToProto() const {
  // Every type first: a template that cannot go uploads nothing.
  std::vector<std::pair<const attachment::TemplateAttachment*, attachment::TemplateAttachment::ResolvedType>> documents;
  documents.reserve(templates.size());
  // Null entries are skipped, so they neither fail the conversion nor appear among the posted
  // documents.
  for (const auto& document : templates)
    if (document) documents.emplace_back(document.get(), document->ResolveType());

  events::TemplateToPost message;
  message.set_fromboxid(box->GetBoxId().Text());
  if (!ToBoxId.IsEmpty()) message.set_toboxid(ToBoxId.Text());
  if (!MessageFromBoxId.IsEmpty()) message.set_messagefromboxid(MessageFromBoxId.Text());
  if (!MessageToBoxId.IsEmpty()) message.set_messagetoboxid(MessageToBoxId.Text());
  if (!MessageToDepartmentId.empty()) message.set_messagetodepartmentid(MessageToDepartmentId);
  // The value is cast straight to the proto enum, so the builder's numbering must match the
  // proto's; only kLockNone (1) is left out.
  if (lockMode != kLockNone) message.set_lockmode(static_cast<events::LockMode>(lockMode));
  message.set_isreusable(isReusable);
  for (const auto& [document, type] : documents) document->ToProto(message.add_documents(), type);
  return message;
}

std::shared_ptr<message::Message> PostTemplate(const std::shared_ptr<api::BoxContext>& context,
                                               const std::shared_ptr<TemplateToPost>& templ) {
  std::string operationId = templ->GetOperationId();
  return context->PostTemplate(templ->ToProto(), std::move(operationId));
}

}  // namespace core::zendra::posting
