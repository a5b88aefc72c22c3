/*
 * Keeps downloaded data on the objects it belongs to and reuses it: entity content, a document's
 * message tree and its print form are each fetched through the shared BoxContext only when the
 * entity or document holds none. Document building and host document ids are passed straight to
 * the free functions of the api namespace, each given `*context`. DocumentsMoveRequest collects
 * document ids and turns them into the move operation's proto. PrevalidatePowerOfAttorneyAsync
 * copies the context pointer into its task, so the task does not depend on this BoxOperations
 * staying alive.
 */
#include "core/api/box_operations.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/document/host_document_ids.h"
#include "core/domain/box/box.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "core/domain/user/user.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/run_async.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::api {

std::shared_ptr<user::employee::EmployeeV2> BoxOperations::GetUser(const std::string& userId) const {
  return context->GetUser(userId);
}

std::span<const std::byte> BoxOperations::GetEntityContent(message::Entity& entity) const {
  if (entity.HasContent()) return entity.GetContent();
  // Taken over by the entity: a content is held once, however large.
  entity.SetContent(context->GetEntityContent(entity.GetDocumentId()));
  return entity.GetContent();
}

std::uint64_t BoxOperations::SaveEntityContent(message::Entity& entity, const std::function<utils::fs::File()>& file,
                                               bool writeEmpty) const {
  // Held content is written from memory. The file factory is called only when there is something
  // to write or `writeEmpty` is set, so an empty content without `writeEmpty` leaves any existing
  // file untouched and returns 0.
  if (!entity.HasContent()) return context->SaveEntityContent(entity.GetDocumentId(), file, writeEmpty);
  const auto content = entity.GetContent();
  if (!content.empty() || writeEmpty) file().Write(content.size(), content.data());
  return content.size();
}

std::shared_ptr<message::EntitiesTree> BoxOperations::GetDocumentMessage(document::Document& document,
                                                                         bool originalSignature) const {
  // A cached tree is used only for the ordinary signature. With `originalSignature` the message is
  // always fetched and the result is returned without being stored (see the early return below),
  // so the document's cached tree is not replaced.
  if (!originalSignature) {
    if (auto held = document.GetMessage()) return held;
  }
  const auto& id = document.GetDocumentId();
  auto tree = context->GetMessage(id, originalSignature).FindTree(id.entityId);
  if (originalSignature) return tree;
  // Stored even when FindTree finds nothing. The value returned is read back from the document, so
  // it is whatever the document now holds.
  document.SetMessage(std::move(tree));
  return document.GetMessage();
}

std::span<const std::byte> BoxOperations::GetPrintForm(document::Document& document,
                                                       std::chrono::seconds limit) const {
  // An empty held print form counts as absent, so it is generated again on every call.
  if (const auto held = document.GetPrintForm(); !held.empty()) return held;
  return document.SetPrintForm(context->GeneratePrintForm(document.GetDocumentId(), limit));
}

void BoxOperations::DetectCustomPrintForms(const std::list<DocumentPtr>& documents) const {
  std::vector<DocumentPtr> candidates;
  // Only documents whose flag is still unset (nullopt) are sent; a known false is not asked again.
  for (const auto& document : documents)
    if (!document->GetHasCustomPrintForm().has_value()) candidates.push_back(document);
  if (candidates.empty()) return;
  context->DetectCustomPrintForms(candidates);
}

std::list<BoxOperations::DocumentPtr> BoxOperations::MakeDocuments(const message::Message& message) const {
  return api::MakeDocuments(*context, message);
}

std::unique_ptr<document::Document> BoxOperations::MakeDocument(
    const Zendra::Api::Proto::Documents::Document& record) const {
  return api::MakeDocument(*context, record);
}

std::unique_ptr<document::Document> BoxOperations::MakeDocument(
    const Zendra::Api::Proto::Docflow::DocumentWithDocflowV3& reply) const {
  return api::MakeDocument(*context, reply);
}

std::unique_ptr<document::Document> BoxOperations::MakeDocument(std::shared_ptr<message::EntitiesTree> tree) const {
  return api::MakeDocument(*context, std::move(tree));
}

BoxOperations::DocumentPtr BoxOperations::MakeSharedDocument(document::DocumentAdapter&& adapter) const {
  return api::MakeSharedDocument(*context, std::move(adapter));
}

DocumentCompletion BoxOperations::CompleteDocument(BoxContext& context, document::DocumentAdapter&& adapter,
                                                   std::shared_ptr<message::EntitiesTree> source) {
  return api::CompleteDocument(context, std::move(adapter), std::move(source));
}

void BoxOperations::DeletePackage(const document::DocumentId& id, bool isDraft) const {
  // A draft is addressed by its message id alone; the entity id is ignored here.
  if (isDraft)
    context->RecycleDraft(id.messageId);
  else
    context->Delete(id);
}

void BoxOperations::SetOneSDocumentIds(const std::map<DocumentPtr, std::string>& ids) const {
  api::SetOneSDocumentIds(*context, ids);
}

void BoxOperations::GetOneSDocumentIds(const std::list<DocumentPtr>& documents) const {
  api::GetOneSDocumentIds(*context, documents);
}

DocumentsMoveRequest::DocumentsMoveRequest(const box::Box& box, std::string departmentId)
    : BoxId(box.GetBoxId()), DepartmentId(std::move(departmentId)) {}

void DocumentsMoveRequest::AddDocument(const document::Document& document) {
  DocumentIds.push_back(document.GetDocumentId());
}

Zendra::Api::Proto::Documents::DocumentsMoveOperation DocumentsMoveRequest::ToProto() const {
  Zendra::Api::Proto::Documents::DocumentsMoveOperation operation;
  operation.set_boxid(BoxId.Text());
  operation.set_todepartmentid(DepartmentId);
  // Ids go out in the order AddDocument was called; duplicates are not removed.
  for (const auto& id : DocumentIds) id.ToProto(*operation.add_documentids());
  return operation;
}

std::future<std::shared_ptr<power_of_attorney::Prevalidation>> BoxOperations::PrevalidatePowerOfAttorneyAsync(
    std::shared_ptr<user::User> user, power_of_attorney::POAId id) const {
  // The context, user and id are captured by value, so the task keeps them alive after this call
  // returns.
  return utils::RunAsync([context = context, user = std::move(user),
                          id = std::move(id)]() -> std::shared_ptr<power_of_attorney::Prevalidation> {
    const auto& certificate = context->GetCertificate();
    // The certificate is read when the task runs. A missing user, a user other than the current
    // one, or no certificate gives an empty result without contacting the service.
    if (!user || !user->isCurrentUser || !certificate) return nullptr;
    return std::make_shared<power_of_attorney::Prevalidation>(context->PrevalidatePowerOfAttorney(*certificate, id));
  });
}

}  // namespace core::zendra::api
