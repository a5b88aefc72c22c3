/*
 * Builds Documents by asking the box context for the type description and the party boxes of an
 * adapter, then handing the adapter and those results to the Document constructor. Message trees,
 * document records and docflow V3 replies are each read into an adapter and go through
 * CompleteDocument and then MakeDocument(DocumentCompletion&&). MakeSharedDocument skips the
 * completion struct and builds the document in place with make_shared. All lookups run in
 * FindParties in one fixed order. Only documents made from a message tree keep that tree as their
 * source; the others get nullptr.
 */
#include "core/api/document/document_factory.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/message.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::api {

namespace {

// A box the service does not know comes back as a box with only its id.
constexpr int kBoxOrPlaceholder = 2;

// What the box context adds to an adapter.
struct Parties {
  document::description::FlatDocumentTypeInfo TypeInfo;
  std::shared_ptr<box::Box> CurrentBox;
  std::shared_ptr<box::Box> FromBox;
  std::shared_ptr<box::Box> ToBox;
  std::shared_ptr<box::Box> ProxyBox;
};

// The type is looked up first, then the boxes, in this order.
Parties FindParties(BoxContext& context, const document::DocumentAdapter& adapter,
                    const document::description::DocumentTypeId& type) {
  // The type is looked up before any box, so when this lookup throws, no box is asked for.
  auto typeInfo = context.GetDocumentType(type);
  auto current = context.GetBox();
  const auto& ownId = current->GetBoxId();
  // An adapter without a sender id gets the own box as sender; the recipient on the next line
  // falls back the same way.
  auto from = context.GetBoxById(adapter.FromBoxId ? *adapter.FromBoxId : ownId, kBoxOrPlaceholder);
  auto to = context.GetBoxById(adapter.ToBoxId ? *adapter.ToBoxId : ownId, kBoxOrPlaceholder);
  // The proxy has no fallback: its id is passed as the adapter holds it.
  auto proxy = context.GetBoxById(adapter.ProxyBoxId, kBoxOrPlaceholder);
  // Field order of Parties is type, own box, sender, recipient, proxy, and the aggregate
  // initialiser must follow it.
  return Parties{std::move(typeInfo), std::move(current), std::move(from), std::move(to), std::move(proxy)};
}

}  // namespace

DocumentCompletion CompleteDocument(BoxContext& context, document::DocumentAdapter&& adapter,
                                    std::shared_ptr<zendra::message::EntitiesTree> source) {
  // The three name fields are copied into the type id here, because the adapter is still moved
  // whole into the completion afterwards.
  auto parties = FindParties(context, adapter, {adapter.TypeNamedId, adapter.Function, adapter.Version});
  // DocumentCompletion lists its boxes in reverse order (proxy, to, from, current), so this
  // aggregate initialiser has to follow that order and not the constructor's. The adapter is moved
  // last, after FindParties has finished reading it.
  return DocumentCompletion{std::move(source),          std::move(parties.ProxyBox),   std::move(parties.ToBox),
                            std::move(parties.FromBox), std::move(parties.CurrentBox), std::move(parties.TypeInfo),
                            std::move(adapter)};
}

std::unique_ptr<document::Document> MakeDocument(DocumentCompletion&& completion) {
  // The constructor takes the boxes as current, from, to, proxy; they are matched by name here,
  // not by their order in the completion.
  return std::make_unique<document::Document>(std::move(completion.Adapter), std::move(completion.TypeInfo),
                                              std::move(completion.CurrentBox), std::move(completion.FromBox),
                                              std::move(completion.ToBox), std::move(completion.ProxyBox),
                                              std::move(completion.Source));
}

std::list<std::shared_ptr<document::Document>> MakeDocuments(BoxContext& context,
                                                             const zendra::message::Message& message) {
  std::list<std::shared_ptr<document::Document>> documents;
  // Each unique_ptr becomes a shared_ptr on push_back. If one tree throws, the local list is
  // destroyed and nothing is returned.
  for (const auto& tree : message.GetTrees()) documents.push_back(MakeDocument(context, tree));
  return documents;
}

std::unique_ptr<document::Document> MakeDocument(BoxContext& context,
                                                 std::shared_ptr<zendra::message::EntitiesTree> tree) {
  // The adapter is read from the tree before the tree pointer is moved into the completion as the
  // document's source.
  document::DocumentAdapter adapter(*tree);
  return MakeDocument(CompleteDocument(context, std::move(adapter), std::move(tree)));
}

std::unique_ptr<document::Document> MakeDocument(BoxContext& context,
                                                 const Zendra::Api::Proto::Documents::Document& record) {
  return MakeDocument(CompleteDocument(context, document::DocumentAdapter(record), nullptr));
}

std::unique_ptr<document::Document> MakeDocument(BoxContext& context,
                                                 const Zendra::Api::Proto::Docflow::DocumentWithDocflowV3& reply) {
  return MakeDocument(CompleteDocument(context, document::DocumentAdapter(reply), nullptr));
}

std::shared_ptr<document::Document> MakeSharedDocument(BoxContext& context, document::DocumentAdapter&& adapter) {
  // The document keeps the type record, not its name: the name's texts move
  // into the look-up instead of being copied for it.
  auto parties = FindParties(context, adapter,
                             {std::move(adapter.TypeNamedId), std::move(adapter.Function), std::move(adapter.Version)});
  // The adapter's TypeNamedId, Function and Version were moved out above, so the Document must
  // rely on TypeInfo and not on those three fields.
  return std::make_shared<document::Document>(std::move(adapter), std::move(parties.TypeInfo),
                                              std::move(parties.CurrentBox), std::move(parties.FromBox),
                                              std::move(parties.ToBox), std::move(parties.ProxyBox), nullptr);
}

}  // namespace core::zendra::api
