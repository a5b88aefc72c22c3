#pragma once

// Documents from the service's three shapes: the entity trees of a message,
// a document record, and a docflow V3 reply. Each is read into an adapter,
// completed with what only the box context knows (the type description and
// the boxes of the parties) and built into a Document.

#include <list>
#include <memory>

#include "core/api/document/document.h"

namespace Zendra::Api::Proto::Documents {
class Document;
}
namespace Zendra::Api::Proto::Docflow {
class DocumentWithDocflowV3;
}
namespace core::zendra::message {
class Message;
}

namespace core::zendra::api {

class BoxContext;

// What a document is built from, in the order it is handed over.
struct DocumentCompletion {
  std::shared_ptr<zendra::message::EntitiesTree> Source;  // empty unless made from a message
  std::shared_ptr<box::Box> ProxyBox;                      // empty without a proxy
  std::shared_ptr<box::Box> ToBox;
  std::shared_ptr<box::Box> FromBox;
  std::shared_ptr<box::Box> CurrentBox;
  // The catalogue entry with its title records.
  document::description::FlatDocumentTypeInfo TypeInfo;
  document::DocumentAdapter Adapter;
};

// The type comes from the box's catalogue (a type it does not know raises
// E_UNSUPPORTED_DOCUMENT_TYPE there). A party the adapter does not know is
// the context's own box; the null box id gives no box and asks nothing; a
// box the service does not know is one that carries only its id.
DocumentCompletion CompleteDocument(BoxContext& context, document::DocumentAdapter&& adapter,
                                    std::shared_ptr<zendra::message::EntitiesTree> source);

std::unique_ptr<document::Document> MakeDocument(DocumentCompletion&& completion);

// One document per entity tree, in the message's order. When one fails,
// nothing of the message is returned.
std::list<std::shared_ptr<document::Document>> MakeDocuments(BoxContext& context,
                                                             const zendra::message::Message& message);
// The document of one entity tree of a message.
std::unique_ptr<document::Document> MakeDocument(BoxContext& context,
                                                 std::shared_ptr<zendra::message::EntitiesTree> tree);
std::unique_ptr<document::Document> MakeDocument(BoxContext& context,
                                                 const Zendra::Api::Proto::Documents::Document& record);
std::unique_ptr<document::Document> MakeDocument(BoxContext& context,
                                                 const Zendra::Api::Proto::Docflow::DocumentWithDocflowV3& reply);
// The document of an adapter the caller gives up, its texts taken; the
// document and its shared count are one allocation, as a listing of
// thousands holds them.
std::shared_ptr<document::Document> MakeSharedDocument(BoxContext& context, document::DocumentAdapter&& adapter);

}  // namespace core::zendra::api
