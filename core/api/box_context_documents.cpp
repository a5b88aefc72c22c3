// The box's documents, docflows, messages, events and entity contents, and
// the simple document actions.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/page_cursors.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/document/message/old/event_message.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::api {

namespace {

// Message type that GetTemplate requires; a message of any other type makes it throw
// E_ZENDRA_MESSAGE_IS_NOT_TEMPLATE.
constexpr int kTemplate = 3;

namespace events = Zendra::Api::Proto::Events;
namespace docflow = Zendra::Api::Proto::Docflow;

// Parses a message reply into a shared const Message, so the methods below can hand the same
// parsed object to their wrappers.
std::shared_ptr<const events::Message> ReadMessage(libhttp::HttpResponse&& response) {
  return std::make_shared<const events::Message>(ParseReply<events::Message>(std::move(response)));
}

}  // namespace

// Gathers this box's documents page by page into one DocumentList, and always overwrites the
// filter's BoxId. maxCount 0 means no limit. Otherwise the loop stops once at least maxCount
// documents are gathered, so whole pages can overshoot: with maxCount 150 and pages of 100, the
// result holds 200.
Zendra::Api::Proto::Documents::DocumentList BoxContext::GetDocuments(GetDocumentsFilter filter, unsigned maxCount) {
  filter.BoxId = GetBox()->GetBoxId();
  PageCursors cursors("GetDocuments");
  // A starting key from the caller goes to the cursors first, like each key that follows.
  if (!filter.AfterIndexKey.empty()) cursors.Follow(filter.AfterIndexKey);
  Zendra::Api::Proto::Documents::DocumentList result;
  for (bool first = true;; first = false) {
    auto page = ParseReply<Zendra::Api::Proto::Documents::DocumentList>(api->GetDocuments(filter));
    const int count = page.documents_size();
    const int totalCount = page.totalcount();
    std::string lastKey = count > 0 ? page.documents(count - 1).indexkey() : std::string();
    // The standard merge, with the documents moved rather than copied.
    if (first) {
      // The first page is taken whole, with its totalcount and other fields.
      result = std::move(page);
    } else {
      auto* documents = result.mutable_documents();
      documents->Reserve(documents->size() + count);
      for (auto& document : *page.mutable_documents()) *documents->Add() = std::move(document);
      // MergeFrom appends repeated fields, so the moved-from documents are cleared first;
      // otherwise they would be added a second time. The page's other set fields still overwrite
      // the result's.
      page.clear_documents();
      result.MergeFrom(page);
    }
    // The empty page is merged before this break, so its other fields still reach the result.
    if (count == 0) break;
    filter.AfterIndexKey = lastKey;
    if (maxCount != 0 && static_cast<unsigned>(result.documents_size()) >= maxCount) break;
    // Compares this page's count with its own totalcount, the same stopping rule as
    // GetCounteragents.
    if (count >= totalCount) break;
    cursors.Follow(lastKey);
  }
  return result;
}

// Asks for the docflow of the entity's document and returns the letter ids created from it, each
// paired with the entity id of the document asked about. The entity pointer is dereferenced, so it
// must not be null. Only the first document of the reply is read, since the request holds one id;
// a reply with no documents gives an empty list.
std::vector<document::DocumentId> BoxContext::GetDocflows(const std::shared_ptr<message::Entity>& entity) {
  const document::DocumentId documentId = entity->GetDocumentId();
  docflow::GetDocflowBatchRequest request;
  documentId.ToProto(*request.add_requests()->mutable_documentid());
  const auto reply = ParseReply<docflow::GetDocflowBatchResponseV3>(api->GetDocflows(std::move(request), GetBox()->GetBoxId()));
  std::vector<document::DocumentId> result;
  if (reply.documents().empty()) return result;
  const auto& letters = reply.documents(0).documentinfo().templateinfo().createdletterids();
  result.reserve(letters.size());
  for (const auto& letterId : letters) result.emplace_back(letterId, documentId.entityId);
  return result;
}

// Delivers each page to onPage as it arrives instead of collecting them. The same page object is
// parsed into on every round, so whatever onPage leaves in it is replaced by the next page.
void BoxContext::GetDocflowsByPacketId(
    const id::PacketId& packetId, const std::function<void(docflow::GetDocflowsByPacketIdResponseV3& page)>& onPage) {
  docflow::GetDocflowsByPacketIdRequest request;
  request.set_packetid(packetId.Text());
  PageCursors cursors("GetDocflowsByPacketId");
  // Parsing into the cleared page reuses its messages and the memory of the
  // page before, still in the cache, instead of taking fresh memory a page.
  docflow::GetDocflowsByPacketIdResponseV3 page;
  for (;;) {
    auto reply = api->GetDocflowsByPacketId(request, GetBox()->GetBoxId());
    ParseReplyInto(reply, page);
    // The key is read before onPage may take anything out of the page.
    const bool last = page.nextindexkey().empty();
    if (!last) {
      cursors.Follow(page.nextindexkey());
      // The next request carries the key that the service gave for this page.
      request.set_afterindexkey(page.nextindexkey());
    }
    onPage(page);
    // The loop breaks only after onPage, so the last page is delivered too.
    if (last) break;
  }
}

// Reads one message of this box by the document's message and entity ids, passing
// originalSignature through, and wraps it with this box.
message::Message BoxContext::GetMessage(const document::DocumentId& documentId, bool originalSignature) {
  return message::Message(GetBox(), ReadMessage(api->GetMessage(GetBox()->GetBoxId(), documentId.messageId,
                                                                originalSignature, documentId.entityId, false)));
}

// Reads by message id alone, with no entity id and no original signature, and builds an
// EventMessage from the parsed message.
std::shared_ptr<document::message::old::EventMessage> BoxContext::GetEventMessage(std::string_view messageId) {
  const auto message = ReadMessage(api->GetMessage(GetBox()->GetBoxId(), messageId, false, std::string(), false));
  return std::make_shared<document::message::old::EventMessage>(*message);
}

std::shared_ptr<message::Message> BoxContext::GetTemplate(std::string messageId) {
  auto message = ReadMessage(api->GetMessage(GetBox()->GetBoxId(), messageId, false, std::string(), false));
  // The type is checked only after the whole message has been fetched and parsed, so a message
  // that is not a template still costs the full request.
  if (message->messagetype() != kTemplate)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_MESSAGE_IS_NOT_TEMPLATE);
  return std::make_shared<message::Message>(GetBox(), std::move(message));
}

events::BoxEvent BoxContext::GetEvent(std::string_view eventId) {
  return ParseReply<events::BoxEvent>(api->GetEvent(GetBox()->GetBoxId(), eventId));
}

events::BoxEventList BoxContext::GetNewEvents(std::string_view afterEventId) {
  return ParseReply<events::BoxEventList>(api->GetNewEvents(GetBox()->GetBoxId(), afterEventId));
}

// Returns the entity's content as text read from the reply.
std::string BoxContext::GetEntityContent(const document::DocumentId& documentId) {
  return ReadReplyText(api->GetEntityContent(GetBox()->GetBoxId(), documentId.messageId, documentId.entityId));
}

// Streams the entity's content through the sink into the file that `file` supplies. Commit is
// skipped when nothing arrived and writeEmpty is false. The received byte count is returned either
// way, 0 for empty content.
std::uint64_t BoxContext::SaveEntityContent(const document::DocumentId& documentId,
                                            const std::function<utils::fs::File()>& file, bool writeEmpty) {
  ReplyToFile sink(file);
  CheckReply(api->GetEntityContent(GetBox()->GetBoxId(), documentId.messageId, documentId.entityId, &sink));
  if (sink.size() != 0 || writeEmpty) sink.Commit();
  return sink.size();
}

// This method and the three after it each send one request for this box, and CheckReply is their
// only check of the outcome.
void BoxContext::MarkAsRead(const document::DocumentId& documentId) {
  CheckReply(api->MarkAsRead(GetBox()->GetBoxId(), documentId.messageId, documentId.entityId));
}

void BoxContext::Delete(const document::DocumentId& documentId) {
  CheckReply(api->Delete(GetBox()->GetBoxId(), documentId.messageId, documentId.entityId));
}

void BoxContext::Restore(const document::DocumentId& documentId) {
  CheckReply(api->Restore(GetBox()->GetBoxId(), documentId.messageId, documentId.entityId));
}

void BoxContext::RecycleDraft(std::string draftId) {
  CheckReply(api->RecycleDraft(GetBox()->GetBoxId(), std::move(draftId)));
}

// The operation is sent as the caller built it; unlike the methods above, no box id is added here.
void BoxContext::MoveDocuments(Zendra::Api::Proto::Documents::DocumentsMoveOperation operation) {
  CheckReply(api->MoveDocuments(std::move(operation)));
}

}  // namespace core::zendra::api
