/*
 * Builds one package request from a MessageToPost and posts it. The builder holds the recipient,
 * flags and ids the host sets, and a list of seller titles that share its mutex. PostMessage
 * converts under that mutex, reading OperationId in the same critical section, and releases it
 * before the network call. MessagePoster wraps PostMessage and turns the reply into document
 * objects, either on the caller's thread or on a detached worker.
 */
#include "core/posting/message_to_post.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/message/message.h"
#include "core/posting/attachment/title_attachment.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/detached_worker.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting {

namespace events = Zendra::Api::Proto::Events;

// `box` is read through the member, because the parameter has already been moved into it; members
// initialise in declaration order, and context comes first.
MessageToPost::MessageToPost(std::shared_ptr<api::BoxContext> context)
    : context(std::move(context)),
      box(this->context->GetBox()),
      powerOfAttorneyToAttach(std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()) {}

MessageToPost::~MessageToPost() = default;

void MessageToPost::SetToBoxId(const id::BoxId& boxId) {
  const auto found = context->GetBoxById(boxId, 0);
  // Throws before any field is set, so a failed lookup leaves the recipient, the test flag and
  // IsInternal as they were.
  if (!found) api::ThrowCounteragentNotFound("BOXID: \"" + boxId.Text() + "\"");
  isTest = found->IsTest() || box->IsTest();
  ToBoxId = boxId;
  // Compared by text: choosing the own box as recipient makes the message internal.
  IsInternal = ToBoxId.Text() == box->GetBoxId().Text();
}

void MessageToPost::SetIsInternal(bool value) {
  IsInternal = value;
  // false leaves ToBoxId unchanged.
  if (value) ToBoxId = box->GetBoxId();
}

void MessageToPost::AddAttachment(std::shared_ptr<attachment::SellerTitleAttachment> document) {
  // After this, Lock() also guards the document's state.
  document->ShareLock(lock);
  documents.push_back(std::move(document));
}

void MessageToPost::ToProto(events::MessageToPost& message) const {
  message.set_fromboxid(box->GetBoxId().Text());
  if (!IsInternal && !ToBoxId.IsEmpty()) message.set_toboxid(ToBoxId.Text());
  message.set_isdraft(IsDraft);
  message.set_isinternal(IsInternal);
  message.set_delaysend(DelaySend);
  message.set_lockdraft(LockDraft);
  message.set_strictdraftvalidation(StrictDraftValidation);
  // Cast without mapping, so the kLock constants must equal the enum values.
  message.set_lockmode(static_cast<events::LockMode>(lockMode));
  if (!FromDepartmentId.empty()) message.set_fromdepartmentid(FromDepartmentId);
  if (!ToDepartmentId.empty()) message.set_todepartmentid(ToDepartmentId);
  if (!ProxyBoxId.IsEmpty()) message.set_proxyboxid(ProxyBoxId.Text());
  if (!ProxyDepartmentId.empty()) message.set_proxydepartmentid(ProxyDepartmentId);

  const bool needSign = !DelaySend && !IsDraft;
  // Every document is prepared before any is added, so a Prepare that throws stops the conversion
  // before AddToMessage has run for any document.
  for (const auto& document : documents) {
    document->SetIsTest(isTest);
    if (auto* old = dynamic_cast<attachment::OldSellerTitleAttachment*>(document.get())) {
      // Without SetToBoxId or SetIsInternal(true), this is the nil box id's text.
      old->buyerBoxId = ToBoxId.Text();
    }
    document->Prepare(needSign);
  }
  for (const auto& document : documents) document->AddToMessage(message, needSign, powerOfAttorneyToAttach);
}

std::shared_ptr<message::Message> PostMessage(const std::shared_ptr<api::BoxContext>& context,
                                              const std::shared_ptr<MessageToPost>& message) {
  std::string operationId;
  events::MessageToPost proto;
  {
    // Only the conversion is locked. The post runs after the guard is released, so host changes
    // that wait on Lock() go ahead during the request.
    const auto guard = message->Lock();
    operationId = message->GetOperationId();
    message->ToProto(proto);
  }
  return context->PostMessage(std::move(proto), std::move(operationId));
}

std::unique_ptr<MessagePoster> MessagePoster::Create(std::shared_ptr<api::BoxContext> context) {
  return std::make_unique<MessagePoster>(std::move(context));
}

// The member is initialised from a copy, and then the parameter is moved into `operations`.
MessagePoster::MessagePoster(std::shared_ptr<api::BoxContext> context)
    : context(context), operations(std::move(context)) {}

MessagePoster::Documents MessagePoster::Post(const std::shared_ptr<MessageToPost>& message) const {
  const auto reply = PostMessage(context, message);
  return operations.MakeDocuments(*reply);
}

void MessagePoster::PostAsync(std::shared_ptr<MessageToPost> message, Completion completion) const {
  // The worker captures a copy of the poster, so it does not depend on this object living on. An
  // empty Documents goes with an exception.
  utils::RunDetached<Documents>(
      [poster = *this, message = std::move(message)] { return poster.Post(message); }, std::move(completion),
      Documents());
}

}  // namespace core::zendra::posting
