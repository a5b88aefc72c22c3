/*
 * Tests for building entity trees from a protobuf event message, and for the entity, tree-walk and
 * event classes read from those trees. A Message groups entities under their top-level ancestors
 * and orders siblings by creation time. Each tree is then walked in pre-order by callbacks that
 * report each entity with a node type. Most tests start from the shared LetterWithTwoDocuments
 * fixture, or assemble entities with MessageBuilder, Attachment, Signature and Minute. They then
 * check tree shape, lookups, classification, thread behaviour of data stored or computed after
 * construction, and the older EventMessage and BoxEventRecord views.
 */
#include "core/domain/message/message.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/domain/box/box.h"
#include "core/domain/document/message/document_event.h"
#include "core/domain/document/message/old/box_event_record.h"
#include "core/domain/document/message/old/event_entity.h"
#include "core/domain/document/message/old/event_message.h"
#include "core/domain/document/message/resolution_request_denial_event.h"
#include "core/domain/document/message/signature.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/event_types.h"
#include "core/domain/message/message_info.h"
#include "crypto/signature_info.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/environment.h"
#include "support/fresh_process.h"
#include "support/message_fixtures.h"

using core::zendra::document::message::DocumentEvent;
using core::zendra::document::message::EntityNodeType;
using core::zendra::message::EntitiesTree;
using core::zendra::message::Entity;
using core::zendra::message::Message;
using fixtures::Attachment;
using fixtures::Minute;
using fixtures::Signature;
namespace events = Zendra::Api::Proto::Events;

namespace {

using Walk = void (EntitiesTree::*)(const EntitiesTree::Callback&) const;

// "id:type" of each reported entity, in walk order.
std::vector<std::string> Report(const EntitiesTree& tree, Walk walk) {
  // The walk is a pointer to a const member of EntitiesTree that takes a callback, so one helper
  // serves ForEachEntity and every filtered walk. The node type is printed as its integer value.
  std::vector<std::string> seen;
  (tree.*walk)([&](std::shared_ptr<Entity> entity, EntityNodeType type) {
    seen.push_back(entity->GetEntityId() + ":" + std::to_string(static_cast<int>(type)));
  });
  return seen;
}

// Entity ids in vector order, used to compare child lists as plain strings.
std::vector<std::string> Ids(const std::vector<std::shared_ptr<Entity>>& entities) {
  std::vector<std::string> ids;
  for (const auto& entity : entities) ids.push_back(entity->GetEntityId());
  return ids;
}

TEST(Message, BuildsOneTreePerTopLevelEntityInCreationOrder) {
  Message message(fixtures::LetterWithTwoDocuments());
  ASSERT_EQ(message.GetTrees().size(), 2u);  // the delivery-failure notification is dropped
  const auto& doc1 = message.GetTrees()[0];
  EXPECT_EQ(doc1->GetRoot()->GetEntityId(), "doc1");  // equal times keep input order
  EXPECT_EQ(message.GetTrees()[1]->GetRoot()->GetEntityId(), "doc2");
  // The children of doc1 are listed in creation order. rejsig and rcptsig are absent here because
  // they hang one level lower, under rej and rcpt.
  EXPECT_EQ(Ids(doc1->GetRoot()->GetChildren()), (std::vector<std::string>{"sig1", "res", "req", "rej", "rcpt"}));
  // FindTree searches every level, not only the roots: rcptsig, two levels down, maps to doc1's
  // tree, while the dropped notification maps to no tree.
  EXPECT_EQ(message.FindTree("rcptsig"), doc1);
  EXPECT_EQ(message.FindTree("dfn"), nullptr);
  EXPECT_EQ(doc1->FindEntity("rejsig")->GetParent()->GetEntityId(), "rej");
  // rev lives in the second tree, so FindEntity on doc1's tree does not see it.
  EXPECT_EQ(doc1->FindEntity("rev"), nullptr);
  // A root's document id pairs the message id with the root's own entity id, and its text form
  // joins the two.
  EXPECT_EQ(doc1->GetRoot()->GetDocumentId().ToString(), std::string(fixtures::kMessageId) + "doc1");
}

TEST(Message, OrdersChildrenByCreationTimeNotInputOrder) {
  fixtures::MessageBuilder letter;
  // Entities are added out of order: a child comes before its parent and the earliest root comes
  // last. Roots and children are both sorted by Minute, so root0 (minute 0) precedes doc (minute
  // 5), and early (1) precedes late (9).
  letter.Add(Attachment("late", "doc", 27, Minute(9)))
      .Add(Attachment("doc", "", 0, Minute(5)))
      .Add(Attachment("early", "doc", 27, Minute(1)))
      .Add(Attachment("root0", "", 0, Minute(0)));
  Message message(letter.Build());
  ASSERT_EQ(message.GetTrees().size(), 2u);
  EXPECT_EQ(message.GetTrees()[0]->GetRoot()->GetEntityId(), "root0");
  EXPECT_EQ(Ids(message.GetTrees()[1]->GetRoot()->GetChildren()), (std::vector<std::string>{"early", "late"}));
}

// Any entity whose parent chain cannot reach a top-level entity makes the whole message fail with
// std::out_of_range, carrying the standard map lookup-failure text asserted below. This covers an
// unknown parent, a child whose parent is of the dropped delivery-failure kind, a self-parent, a
// two-entity loop, and a loop that sits beside a valid root with another entity hanging from it.
TEST(Message, MissingOrLoopingParentsFailWhole) {
  struct Case {
    const char* name;
    std::vector<events::Entity> entities;
  };
  const Case cases[] = {
      {"unknown parent", {Attachment("a", "nobody", 0, Minute(1))}},
      {"child of a delivery failure", {Attachment("d", "", 6, Minute(1)), Attachment("c", "d", 27, Minute(2))}},
      {"own parent", {Attachment("a", "a", 0, Minute(1))}},
      {"two-entity loop", {Attachment("a", "b", 0, Minute(1)), Attachment("b", "a", 0, Minute(2))}},
      {"loop below a root",
       {Attachment("r", "", 0, Minute(1)), Attachment("x", "y", 0, Minute(2)), Attachment("y", "z", 0, Minute(3)),
        Attachment("z", "x", 0, Minute(4)), Attachment("w", "x", 0, Minute(5))}},
  };
  for (const Case& c : cases) {
    fixtures::MessageBuilder letter;
    for (const auto& entity : c.entities) letter.Add(entity);
    try {
      Message message(letter.Build());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid map<K, T> key") << c.name;
    }
  }
}

TEST(Message, EmptyMessageHasNoTrees) {
  // With no entities there are no trees, and FindTree returns null instead of throwing.
  Message message(fixtures::MessageBuilder().Build());
  EXPECT_TRUE(message.GetTrees().empty());
  EXPECT_EQ(message.FindTree("x"), nullptr);
}

TEST(Message, InfoOfLettersDraftsAndTemplates) {
  fixtures::MessageBuilder draft;
  // The first entry of extratextlist13 becomes firstTransformedToMessageId. With lockmode cleared,
  // lockMode still reads 1.
  draft.Type(2);
  draft.Proto().add_extratextlist13("next-message");
  draft.Proto().add_extratextlist13("later");
  draft.Proto().clear_lockmode();
  Message fromDraft(draft.Build());
  const auto& info = *fromDraft.GetMessageInfo();
  EXPECT_EQ(info.messageType, 2);
  EXPECT_EQ(info.lockMode, 1);
  EXPECT_EQ(info.firstTransformedToMessageId, "next-message");
  EXPECT_EQ(info.fromBoxId.Text(), fixtures::kSenderBox);
  // For this message fromBoxId carries the sender box, while messageFromBoxId stays empty.
  EXPECT_TRUE(info.messageFromBoxId.IsEmpty());

  // A template also builds a message: messageType reads 3 and lockMode reads 1. messageFromBoxId
  // reports the template's fromboxid, not the value set in messagefromboxid.
  auto templ = std::make_shared<events::Template>();
  templ->set_templateid("t");
  templ->set_fromboxid(fixtures::kSenderBox);
  templ->set_messagefromboxid("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  templ->set_messagetodepartmentid("dep");
  *templ->add_entities() = Attachment("doc", "", 0, Minute(1));
  Message fromTemplate(templ);
  EXPECT_EQ(fromTemplate.GetMessageInfo()->messageType, 3);
  EXPECT_EQ(fromTemplate.GetMessageInfo()->lockMode, 1);
  EXPECT_EQ(fromTemplate.GetMessageInfo()->messageFromBoxId.Text(), fixtures::kSenderBox);
  EXPECT_EQ(fromTemplate.GetMessageInfo()->messageToDepartmentId, "dep");
  EXPECT_EQ(fromTemplate.GetTrees().size(), 1u);
}

TEST(Entity, MainDocumentsAndBuyerTitlesReadAsTitles) {
  // Each pair is the attachment type given and the type IsAttachmentOfType must accept. 41, 0, 21
  // and 10 are accepted as 68, while 28, 27 and 77 each match only themselves.
  const std::pair<int, int> cases[] = {{41, 68}, {0, 68}, {21, 68}, {10, 68}, {28, 28}, {27, 27}, {77, 77}};
  for (auto [given, seen] : cases) {
    fixtures::MessageBuilder letter;
    letter.Add(Attachment("a", "", given, Minute(1)));
    Message message(letter.Build());
    EXPECT_TRUE(message.GetTrees()[0]->GetRoot()->IsAttachmentOfType(seen)) << given;
  }
}

TEST(Entity, AuthorUserId) {
  Message message(fixtures::LetterWithTwoDocuments());
  const auto& doc1 = *message.GetTrees()[0];
  const auto& doc2 = *message.GetTrees()[1];
  EXPECT_EQ(doc1.FindEntity("rej")->GetAuthorUserId(), "u");  // from its last signature
  EXPECT_EQ(doc1.FindEntity("rcpt")->GetAuthorUserId(), "");
  // The revocation came from the sender, not the message's recipient box.
  EXPECT_EQ(doc2.FindEntity("rev")->GetAuthorUserId(), "");

  // Here the revocation carries authoruserid "me", with its initiator written as a braced
  // upper-case GUID, and GetAuthorUserId returns that value. lonely is a type-28 child with no
  // entities below it, and its author comes back empty.
  fixtures::MessageBuilder own;
  own.Add(Attachment("d", "", 0, Minute(1)));
  auto& revocation = own.AddEntity(Attachment("r", "d", 29, Minute(2)));
  revocation.mutable_revocationrequestinfo()->set_initiatorboxid("{BBBBBBBB-BBBB-BBBB-BBBB-BBBBBBBBBBBB}");
  revocation.set_authoruserid("me");
  own.Add(Attachment("lonely", "d", 28, Minute(3)));
  Message ownMessage(own.Build());
  EXPECT_EQ(ownMessage.GetTrees()[0]->FindEntity("r")->GetAuthorUserId(), "me");
  EXPECT_EQ(ownMessage.GetTrees()[0]->FindEntity("lonely")->GetAuthorUserId(), "");
}

TEST(Entity, LookupsOfChildren) {
  Message message(fixtures::LetterWithTwoDocuments());
  const auto& root = *message.GetTrees()[0]->GetRoot();
  EXPECT_EQ(root.FindAttachment(27)->GetEntityId(), "rcpt");
  EXPECT_EQ(root.FindChild(2)->GetEntityId(), "sig1");
  // FindChild and GetChildrenOfType filter by a kind that separates sig1 from the other four
  // children, keeping creation order. FindAttachment returns the type-27 child.
  EXPECT_EQ(Ids(root.GetChildrenOfType(1)), (std::vector<std::string>{"res", "req", "rej", "rcpt"}));
  // leaf is the first kind-2 child of rcpt and has no children, so the lookups give null or empty
  // results and it holds no content.
  const auto& leaf = *root.FindAttachment(27)->FindChild(2);
  EXPECT_EQ(leaf.FindAttachment(27), nullptr);
  EXPECT_TRUE(leaf.GetAttachments(27).empty());
  EXPECT_EQ(leaf.GetContent().size(), 0u);
  EXPECT_FALSE(leaf.HasContent());
}

TEST(EntitiesTree, WalksInPreOrderAndClassify) {
  Message message(fixtures::LetterWithTwoDocuments());
  const auto& doc1 = *message.GetTrees()[0];
  const auto& doc2 = *message.GetTrees()[1];
  // ForEachEntity visits every entity in pre-order, each parent before its children and the
  // children in creation order. It reports type 0 for each of them here.
  EXPECT_EQ(
      Report(doc1, &EntitiesTree::ForEachEntity),
      (std::vector<std::string>{"doc1:0", "sig1:0", "res:0", "req:0", "rej:0", "rejsig:0", "rcpt:0", "rcptsig:0"}));
  // The filtered walks keep pre-order but skip the entities they do not list, and they report a
  // per-entity node type. Neither doc1 nor rcpt appears among the resolutions, and only doc1 is
  // reported as a file in this tree.
  EXPECT_EQ(Report(doc1, &EntitiesTree::ForEachResolution),
            (std::vector<std::string>{"sig1:3", "res:8", "req:1", "rej:4"}));
  EXPECT_EQ(Report(doc1, &EntitiesTree::ForEachResolutionRequest), (std::vector<std::string>{"req:1"}));
  EXPECT_EQ(Report(doc1, &EntitiesTree::ForEachFile), (std::vector<std::string>{"doc1:0"}));
  // The initiator's own signature of the revocation is not listed.
  EXPECT_EQ(Report(doc2, &EntitiesTree::ForEachResolution), (std::vector<std::string>{"rev:10", "revsig2:14"}));
}

TEST(EntitiesTree, RequestsDenialsAndCancellations) {
  fixtures::MessageBuilder letter;
  letter.Add(Attachment("doc", "", 0, Minute(1)));
  // q0 and rq are type-24 requests set to ApprovementRequest. no and rno are Disapprove
  // resolutions, deny is a type-25 entity without extra info, and cancelled is a type-24 entity
  // with a type-69 child.
  letter.AddEntity(Attachment("q0", "doc", 24, Minute(2)))
      .mutable_resolutionrequestinfo()
      ->set_requesttype(events::ApprovementRequest);
  letter.AddEntity(Attachment("no", "doc", 23, Minute(3)))
      .mutable_resolutioninfo()
      ->set_resolutiontype(events::Disapprove);
  letter.Add(Attachment("deny", "doc", 25, Minute(4)));
  letter.AddEntity(Attachment("cancelled", "doc", 24, Minute(5))).set_filename("c.txt");
  letter.Add(Attachment("cancel", "cancelled", 69, Minute(6)));
  auto& revocation = letter.AddEntity(Attachment("rev", "doc", 29, Minute(7)));
  revocation.mutable_revocationrequestinfo()->set_initiatorboxid(fixtures::kSenderBox);
  letter.AddEntity(Attachment("rq", "rev", 24, Minute(8)))
      .mutable_resolutionrequestinfo()
      ->set_requesttype(events::ApprovementRequest);
  letter.AddEntity(Attachment("rno", "rev", 23, Minute(9)))
      .mutable_resolutioninfo()
      ->set_resolutiontype(events::Disapprove);
  letter.AddEntity(Signature("own", "rev", Minute(10))).set_signerboxid(fixtures::kSenderBox);
  Message message(letter.Build());
  const auto& tree = *message.GetTrees()[0];
  // A type-0 request is ApprovementRequest in the request list, ResolutionRequest among resolutions.
  EXPECT_EQ(Report(tree, &EntitiesTree::ForEachResolutionRequest), (std::vector<std::string>{"q0:21", "rq:11"}));
  // Denials come from the Disapprove resolutions and from the type-25 entity, under both doc and
  // the revocation, in pre-order.
  EXPECT_EQ(Report(tree, &EntitiesTree::ForEachResolutionRequestDenial),
            (std::vector<std::string>{"no:9", "deny:5", "rno:17"}));
  // A revocation with a request under it is not listed itself; the initiator's
  // signature is, since the revocation has a request.
  EXPECT_EQ(Report(tree, &EntitiesTree::ForEachResolution),
            (std::vector<std::string>{"q0:7", "no:9", "deny:5", "rq:11", "rno:17", "own:14"}));
  // A cancelled entity is still a file.
  EXPECT_EQ(Report(tree, &EntitiesTree::ForEachFile), (std::vector<std::string>{"cancelled:0"}));
}

TEST(EntitiesTree, PowersOfAttorneyAreMergedIntoCopies) {
  fixtures::MessageBuilder letter;
  letter.Add(Attachment("doc", "", 0, Minute(1)));
  letter.AddEntity(Attachment("poa", "doc", 77, Minute(2)))
      .mutable_powerofattorneyinfo()
      ->mutable_fullid()
      ->set_registrationnumber("N");
  // part1 and part2 are type-78 children of poa, and each holds one fragment of the
  // power-of-attorney info.
  letter.AddEntity(Attachment("part1", "poa", 78, Minute(3)))
      .mutable_powerofattorneyinfo()
      ->mutable_fullid()
      ->set_issuerinn("7700");
  letter.AddEntity(Attachment("part2", "poa", 78, Minute(4)))
      .mutable_powerofattorneyinfo()
      ->mutable_status()
      ->set_statustext("ok");
  letter.AddEntity(Attachment("status", "doc", 75, Minute(5)));
  Message message(letter.Build());
  const auto& tree = *message.GetTrees()[0];
  // Walking twice shows the result does not depend on an earlier walk. Each walk reports one
  // merged copy holding all three fragments, parented to doc with the two parts as children, and
  // typed Unknown.
  for (int walk = 0; walk < 2; ++walk) {
    std::vector<std::shared_ptr<Entity>> seen;
    tree.ForEachPowerOfAttorney([&](std::shared_ptr<Entity> entity, EntityNodeType type) {
      EXPECT_EQ(type, EntityNodeType::Unknown);
      seen.push_back(std::move(entity));
    });
    ASSERT_EQ(seen.size(), 1u);
    const auto& info = seen[0]->Proto().powerofattorneyinfo();
    EXPECT_EQ(info.fullid().registrationnumber(), "N");
    EXPECT_EQ(info.fullid().issuerinn(), "7700");
    EXPECT_EQ(info.status().statustext(), "ok");
    EXPECT_EQ(seen[0]->GetParent()->GetEntityId(), "doc");
    EXPECT_EQ(seen[0]->GetChildren().size(), 2u);
  }
  // The merge is made on a copy: the stored poa entity still lacks the issuer INN that part1
  // carries.
  EXPECT_FALSE(tree.FindEntity("poa")->Proto().powerofattorneyinfo().fullid().has_issuerinn());
  // The type-75 child is reported by the external-status walk as kind 20.
  EXPECT_EQ(Report(tree, &EntitiesTree::ForEachExternalStatus), (std::vector<std::string>{"status:20"}));
}

TEST(EntitiesTree, DeepChainsAreWalkedWithoutRecursion) {
  // A chain this deep checks that tree building, walking and FindTree all cope with depth. Every
  // node shares one Minute, so sibling order falls back to input order.
  constexpr int kDepth = 200000;
  fixtures::MessageBuilder letter;
  letter.Add(Attachment("n0", "", 0, Minute(1)));
  for (int i = 1; i < kDepth; ++i)
    letter.Add(Attachment("n" + std::to_string(i), "n" + std::to_string(i - 1), 27, Minute(1)));
  Message message(letter.Build());
  int count = 0;
  message.GetTrees()[0]->ForEachEntity([&](std::shared_ptr<Entity>, EntityNodeType) { ++count; });
  EXPECT_EQ(count, kDepth);
  // FindTree reaches the deepest node, 199999 levels below the root.
  EXPECT_EQ(message.FindTree("n199999"), message.GetTrees()[0]);
}

TEST(Entity, ContentIsReadWhileAnotherThreadStoresIt) {
  Message message(fixtures::LetterWithTwoDocuments());
  const std::shared_ptr<Entity> entity = message.GetTrees()[0]->GetRoot();
  const std::string bytes(100000, 'x');
  // One reader polls GetContent while four writers store identical bytes. Any non-empty view the
  // reader sees must hold all 100000 bytes, never a partial copy.
  std::atomic<bool> stored{false};
  std::thread reader([&] {
    while (!stored.load()) {
      auto view = entity->GetContent();
      if (!view.empty()) {
        EXPECT_EQ(view.size(), bytes.size());
        EXPECT_EQ(std::memcmp(view.data(), bytes.data(), view.size()), 0);
      }
    }
  });
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i)
    writers.emplace_back([&] { entity->SetContent(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()); });
  for (auto& writer : writers) writer.join();
  stored = true;
  reader.join();
  EXPECT_TRUE(entity->HasContent());
  auto view = entity->GetContent();
  // Equal bytes again change nothing; other bytes would invalidate views and are refused.
  entity->SetContent(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  EXPECT_EQ(entity->GetContent().data(), view.data());
  const std::string other = "y";
  EXPECT_THROW(entity->SetContent(reinterpret_cast<const std::byte*>(other.data()), other.size()), std::logic_error);
}

TEST(Entity, AuthorIsComputedOnceWhenThreadsAskAtOnce) {
  Message message(fixtures::LetterWithTwoDocuments());
  const std::shared_ptr<Entity> rejection = message.GetTrees()[0]->FindEntity("rej");
  std::vector<std::thread> readers;
  // Four first calls arrive at once, and each must return "u", the author taken from the last
  // signature.
  for (int i = 0; i < 4; ++i) readers.emplace_back([&] { EXPECT_EQ(rejection->GetAuthorUserId(), "u"); });
  for (auto& reader : readers) reader.join();
}

TEST(DocumentEvent, EmptyEntityIsRefused) {
  try {
    // A null entity is refused at construction with the exception named E_EMPTY_TREE_NODE.
    DocumentEvent event(nullptr, EntityNodeType::Unknown);
    ADD_FAILURE();
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_STREQ(error.what(), "E_EMPTY_TREE_NODE");
  }
}

TEST(DocumentEvent, RelatedIdsTargetsAndOrder) {
  using core::zendra::document::message::ResolutionRequestDenialEvent;
  using core::zendra::document::message::ResolutionRequestEvent;
  fixtures::MessageBuilder letter;
  letter.Add(Attachment("doc", "", 0, Minute(1)));
  letter.Add(Attachment("plain", "doc", 25, Minute(2)));
  letter.AddEntity(Attachment("unset", "doc", 23, Minute(3))).mutable_resolutioninfo()->set_author("a");
  letter.AddEntity(Attachment("set", "doc", 23, Minute(3))).mutable_resolutioninfo()->set_initialrequestid("req");
  auto& request = letter.AddEntity(Attachment("req", "doc", 24, Minute(4)));
  request.mutable_resolutionrequestinfo()->mutable_target()->set_userid("user");
  request.mutable_resolutionrequestinfo()->mutable_target()->set_departmentid("dep");
  request.mutable_resolutionrequestinfo()->add_actions(events::ApproveAction);
  request.mutable_resolutionrequestinfo()->add_actions(events::RejectSigning);
  Message message(letter.Build());
  const auto& tree = *message.GetTrees()[0];
  auto denial = [&](const char* id) {
    return ResolutionRequestDenialEvent(tree.FindEntity(id), EntityNodeType::ResolutionDisapprove, "who", "why");
  };
  // For GetParentEntityId, the root gives empty and a type-25 entity gives its tree parent. A
  // resolution gives its initialrequestid, which is empty when unset, rather than its tree parent.
  EXPECT_EQ(ResolutionRequestDenialEvent(tree.GetRoot(), EntityNodeType::Unknown, "", "").GetParentEntityId(), "");
  EXPECT_EQ(denial("plain").GetParentEntityId(), "doc");
  EXPECT_EQ(denial("unset").GetParentEntityId(), "");
  EXPECT_EQ(denial("set").GetParentEntityId(), "req");
  // GetAuthor returns the author passed to the constructor, not anything stored in the entity's
  // resolution info.
  EXPECT_EQ(denial("set").GetAuthor(), "who");

  ResolutionRequestEvent requestEvent(tree.FindEntity("req"), EntityNodeType::SignatureRequest, "who", "why");
  // The two targets come from the request target's userid and departmentid. The actions come
  // through as their enum integer values, in the order they were added.
  EXPECT_EQ(requestEvent.GetTargetA(), "user");
  EXPECT_EQ(requestEvent.GetTargetB(), "dep");
  EXPECT_EQ(requestEvent.GetActions(), (std::vector<std::int32_t>{1, 6}));

  auto unset = std::make_shared<DocumentEvent>(tree.FindEntity("unset"), EntityNodeType::Unknown);
  auto set = std::make_shared<DocumentEvent>(tree.FindEntity("set"), EntityNodeType::Unknown);
  auto req = std::make_shared<DocumentEvent>(tree.FindEntity("req"), EntityNodeType::Unknown);
  // Ordering is strict by creation time: unset (minute 3) is earlier than req (minute 4), but not
  // earlier than set at the same minute. req is not earlier than unset.
  EXPECT_TRUE(core::zendra::document::message::EarlierEvent(unset, req));
  EXPECT_FALSE(core::zendra::document::message::EarlierEvent(unset, set));
  EXPECT_FALSE(core::zendra::document::message::EarlierEvent(req, unset));
}

TEST(Signature, CopiesTheParsedDetails) {
  Message message(fixtures::LetterWithTwoDocuments());
  core::utils::crypto::SignatureInfo details(nullptr);
  // Details built from null hold only this signing time. The Signature copies it as local time,
  // leaves the authenticity date empty and the certificate null, and reports the parent id of
  // sig1.
  details.signingTime = core::utils::DateTime(fixtures::Minute(0), core::utils::DateTime::kUtc);
  core::zendra::document::message::Signature signature(details, message.GetTrees()[0]->FindEntity("sig1"));
  EXPECT_EQ(signature.GetNodeType(), EntityNodeType::Unknown);
  EXPECT_EQ(signature.GetParentEntityId(), "doc1");
  EXPECT_EQ(signature.GetSignDate().kind, core::utils::DateTime::kLocal);
  EXPECT_FALSE(signature.GetSignDate().IsEmpty());
  EXPECT_TRUE(signature.GetAuthenticityDate().IsEmpty());  // no time-stamp
  EXPECT_EQ(signature.GetCertificate(), nullptr);
}

TEST(EventEntity, ReadsIdsAndDocumentType) {
  using core::zendra::document::message::old::EventEntity;
  events::Entity entity = Attachment("e", "p", 0, Minute(1));
  // With no documentinfo the document type reads 0. Once a type is set, that value is returned.
  EXPECT_EQ(EventEntity(entity).GetDocumentType(), 0);
  entity.mutable_documentinfo()->set_documenttype(
      static_cast<Zendra::Api::Proto::Documents::DocumentTypeEnum::DocumentType>(41));
  EventEntity read(entity);
  EXPECT_EQ(read.GetEntityId(), "e");
  EXPECT_EQ(read.GetParentEntityId(), "p");
  EXPECT_EQ(read.GetDocumentType(), 41);
}

TEST(EventMessage, FindEntityClimbsToTheTopLevelEntity) {
  using core::zendra::document::message::old::EventMessage;
  EventMessage message(*fixtures::LetterWithTwoDocuments());
  EXPECT_EQ(message.GetEntities().size(), 13u);  // nothing is dropped here
  EXPECT_EQ(message.GetFromBoxId().Text(), fixtures::kSenderBox);
  // The old view resolves any entity to its top-level ancestor; a top-level entity resolves to
  // itself, and an unknown id gives null.
  EXPECT_EQ(message.FindEntity("rejsig")->GetEntityId(), "doc1");
  EXPECT_EQ(message.FindEntity("doc2")->GetEntityId(), "doc2");
  EXPECT_EQ(message.FindEntity("nothing"), nullptr);

  fixtures::MessageBuilder broken;
  broken.Add(Attachment("dangling", "gone", 27, Minute(1)))
      .Add(Attachment("a", "b", 0, Minute(1)))
      .Add(Attachment("b", "a", 0, Minute(1)))
      .Add(Attachment("self", "self", 0, Minute(1)));
  // Broken chains (a dangling parent, a two-entity loop, a self-parent) give null here instead of
  // making construction fail as Message does.
  EventMessage looping(*broken.Build());
  EXPECT_EQ(looping.FindEntity("dangling"), nullptr);
  EXPECT_EQ(looping.FindEntity("a"), nullptr);
  EXPECT_EQ(looping.FindEntity("self"), nullptr);
}

}  // namespace

namespace {

TEST(EventType, AttachmentTypesName) {
  using core::zendra::message::GetEventType;
  using core::zendra::message::IsMainDocumentType;
  using core::zendra::message::IsRecipientTitleType;
  // Each row holds an attachment type, its event name and the two predicates. Types outside the
  // known set, negative and large values included, map to UnsupportedEventType and fail both
  // predicates. 68 is the only row for which both predicates hold.
  const struct {
    int type;
    const char* event;
    bool main;
    bool recipientTitle;
  } rows[] = {
      {0, "New", true, false},           {41, "New", true, false},
      {68, "New", true, true},           {42, "Accept", false, true},
      {10, "Accept", false, true},       {6, "Reject", false, false},
      {69, "Reject", false, false},      {2, "Confirmation", false, false},
      {27, "Confirmation", false, false}, {4, "CorrectionRequest", false, false},
      {23, "Resolution", false, false},  {24, "ResolutionRequest", false, false},
      {5, "MetaModify", false, false},   {67, "MetaModify", false, false},
      {71, "UnsupportedEventType", false, false}, {-1, "UnsupportedEventType", false, false},
      {1000, "UnsupportedEventType", false, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(GetEventType(row.type), row.event) << row.type;
    EXPECT_EQ(IsMainDocumentType(row.type), row.main) << row.type;
    EXPECT_EQ(IsRecipientTitleType(row.type), row.recipientTitle) << row.type;
  }
}

TEST(BoxEventRecord, DirectionCounteragentAndNamesFromTheCurrentBox) {
  // The process reads its time zone once, at the first local time it makes:
  // the pinned zone must be the one read.
  if (ztest::RanInFreshProcess()) return;
  using core::zendra::document::message::old::BoxEventRecord;
  using core::zendra::document::message::old::EventMessage;
  const ztest::TimeZoneFor tokyo("Asia/Tokyo");  // +09:00, no daylight time
  EventMessage message(*fixtures::LetterWithTwoDocuments());
  const core::utils::DateTime noon(std::string("2024-03-01"), core::utils::DateTime::kUtc);
  auto sender = core::zendra::box::MakePlaceholderBox(core::zendra::id::BoxId(std::string_view(fixtures::kSenderBox)));
  auto recipient =
      core::zendra::box::MakePlaceholderBox(core::zendra::id::BoxId(std::string_view(fixtures::kRecipientBox)));

  // Built from the sender's box: the direction is Outbound and the counteragent is the recipient
  // box. The event name comes from 42, the document type name from 41, and the document id pairs
  // the message id with "doc1".
  BoxEventRecord sent(*sender, "doc1", "ev1", "sig1", noon, 41, 42, message, "", "extra");
  EXPECT_EQ(sent.GetDocumentId(), core::zendra::document::DocumentId(message.GetMessageId(), "doc1"));
  EXPECT_EQ(sent.GetEventId(), "ev1");
  EXPECT_EQ(sent.GetEntityId(), "sig1");
  EXPECT_EQ(sent.GetEventType(), "Accept");
  EXPECT_EQ(sent.GetDirection(), "Outbound");
  EXPECT_EQ(sent.GetCounteragentBoxId().Text(), fixtures::kRecipientBox);
  EXPECT_EQ(sent.GetExtraText(), "extra");
  EXPECT_EQ(sent.GetDocumentTypeName(), "UniversalTransferDocument");
  // Midnight UTC of the parsed day, shifted by the pinned zone's nine hours, gives wHour 9, and
  // the stored kind is local.
  EXPECT_EQ(sent.GetTimestamp().value.wHour, 9);
  EXPECT_EQ(sent.GetTimestamp().kind, core::utils::DateTime::kLocal);

  // From the recipient's box the direction flips to Inbound and the counteragent becomes the
  // sender. The unknown type 123456 gives an empty type name and 71 gives UnsupportedEventType.
  // The signature entity id starts empty and then takes the value set.
  BoxEventRecord received(*recipient, "doc1", "ev2", "doc1", noon, 123456, 71, message, "", "");
  EXPECT_EQ(received.GetDirection(), "Inbound");
  EXPECT_EQ(received.GetCounteragentBoxId().Text(), fixtures::kSenderBox);
  EXPECT_EQ(received.GetEventType(), "UnsupportedEventType");
  EXPECT_EQ(received.GetDocumentTypeName(), "");
  EXPECT_EQ(received.GetSignatureEntityId(), "");
  received.SetSignatureEntityId("sig2");
  EXPECT_EQ(received.GetSignatureEntityId(), "sig2");
}

}  // namespace
