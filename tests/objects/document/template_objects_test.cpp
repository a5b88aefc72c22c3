// Templates as a host script reads them, late-bound: the box's template by
// id (a letter refused), its header, its entities in tree order, the document
// or refusal an entity carries, and the ids of the documents made from an
// entity, asked of the loopback service once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/domain/message/message.h"
#include "core/domain/message/message_info.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/template.h"
#include "objects/session/box.h"
#include "operations_fixture.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;

// The error GetTemplate returns when the message asked for is a letter rather than a template.
constexpr HRESULT kNotTemplate = static_cast<HRESULT>(0x800404C4u);

// Member texts are UTF-16, while the fixture ids are UTF-8.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// The served template: R (A (A1), B), created in that order; A carries a
// UTD record, B a withdrawal, A1 is a signature.
class TemplateObjects : public BoxService {
 protected:
  TemplateObjects() {
    fixtures::MessageBuilder message;
    // The message is built as a template with Full lock mode and set as reusable, which the header
    // test reads back.
    message.Type(3);
    message.Proto().set_lockmode(proto::Events::Full);
    message.Proto().set_isreusable(true);
    message.AddEntity(fixtures::Attachment("R", "", 0, fixtures::Minute(1))).set_filename("r.pdf");
    // Entities are added as R, A, B, A1, so B comes before A1. The Entities test then expects tree
    // order R, A, A1, B, which shows the collection does not follow insertion order.
    auto& a = message.AddEntity(fixtures::Attachment("A", "R", 7, fixtures::Minute(2)));
    *a.mutable_documentinfo() = WireRecord(fixtures::kMessageId, "A");
    auto& b = message.AddEntity(fixtures::Attachment("B", "R", 74, fixtures::Minute(4)));
    auto* refusal = b.mutable_templaterefusalinfo();
    refusal->set_type(proto::Events::Withdrawal);
    // The author box id is stored raw, and the refusal test expects it to be read back exactly as
    // written.
    refusal->set_authorboxid(fixtures::kRecipientBox);
    refusal->set_author("Иванов");
    refusal->set_comment("не нужно");
    message.AddEntity(fixtures::Signature("A1", "A", fixtures::Minute(3)));
    Serve(*message.Build());
    // A second, ordinary letter is served under MessageId(9), so GetTemplate can be shown refusing
    // it.
    Serve(Letter(MessageId(9), {1}));
  }

  // A new box wrapper is made on each call, so tests do not share box state through it.
  LateBoundObject Box() { return LateBoundObject(CBox::Wrap(context).p); }
  LateBoundObject Template() {
    const CallResult got = Box().Call(u"GetTemplate", {U16(fixtures::kMessageId)});
    // EXPECT rather than ASSERT, so a failed fetch still returns its empty object and the later
    // reads on it fail.
    EXPECT_TRUE(got.ok()) << got;
    return got.Object();
  }
  // Walks the entity collection by index from 0 to Count-1, keeping each item as a late-bound
  // object.
  std::vector<LateBoundObject> Entities(const LateBoundObject& templ) {
    const LateBoundObject collection = templ.Get(u"Entities").Object();
    std::vector<LateBoundObject> entities;
    for (int i = 0; i < collection.Get(u"Count").Long(); ++i)
      entities.push_back(collection.Call(u"GetItem", {i}).Object());
    return entities;
  }
};

TEST_F(TemplateObjects, TheBoxGivesATemplateAndRefusesALetter) {
  const LateBoundObject templ = Template();
  EXPECT_EQ(templ.Get(u"TemplateId").Text(), U16(fixtures::kMessageId));
  EXPECT_EQ(templ.Get(u"FromBoxId").Text(), u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@edi.zendra.ru");
  EXPECT_EQ(templ.Get(u"ToBoxId").Text(), u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb@edi.zendra.ru");
  // The builder never sets the message's to-box id, and an unset id reads as an empty string
  // rather than VT_EMPTY.
  EXPECT_EQ(templ.Get(u"MessageToBoxId").Text(), u"") << "an unset box id reads empty";
  EXPECT_EQ(templ.Get(u"LockMode").Text(), u"Full");
  EXPECT_EQ(templ.Get(u"IsReusable").vt(), VT_BOOL);
  EXPECT_TRUE(templ.Get(u"IsReusable").Bool());
  EXPECT_FALSE(templ.Get(u"isDeleted").Bool());
  EXPECT_EQ(templ.Get(u"TimestampTicks").Double(), 45292.0) << "2024-01-01 00:00 as the service gave it";

  const CallResult letter = Box().Call(u"GetTemplate", {U16(MessageId(9))});
  // The letter is refused with kNotTemplate, and the error's source names the box member that
  // refused it.
  EXPECT_EQ(letter.error(), kNotTemplate) << letter;
  EXPECT_EQ(letter.source, u"Box.GetTemplate");
}

TEST_F(TemplateObjects, EntitiesComeInTreeOrderOnceAndShowWhatTheyCarry) {
  const LateBoundObject templ = Template();
  // The Entities collection is built on first read and then kept, so both reads give the same
  // pointer.
  EXPECT_EQ(templ.Get(u"Entities").Object().get(), templ.Get(u"Entities").Object().get()) << "kept once built";
  const auto entities = Entities(templ);
  ASSERT_EQ(entities.size(), 4u);
  std::vector<std::u16string> ids;
  for (const auto& entity : entities) ids.push_back(entity.Get(u"EntityId").Text());
  // Depth first: A1, as A's child, comes before B, which is R's second child.
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"R", u"A", u"A1", u"B"}));

  const LateBoundObject& root = entities[0];
  EXPECT_EQ(root.Get(u"EntityType").Text(), u"Attachment");
  EXPECT_EQ(root.Get(u"FileName").Text(), u"r.pdf");
  EXPECT_EQ(root.Get(u"ParentEntityId").Text(), u"");
  EXPECT_EQ(root.Get(u"DocumentInfo").vt(), VT_EMPTY);
  EXPECT_EQ(root.Get(u"TemplateRefusalInfo").vt(), VT_EMPTY);

  // A carries a UTD record: a plain document object, whatever its type.
  const LateBoundObject& a = entities[1];
  EXPECT_EQ(a.Get(u"AttachmentType").Text(), u"Title") << "a main document's type reads as its title";
  EXPECT_EQ(a.Get(u"ParentEntityId").Text(), u"R");
  const CallResult document = a.Get(u"DocumentInfo");
  ASSERT_EQ(document.vt(), VT_DISPATCH) << document;
  ATL::CComPtr<IDocument> plain;
  ATL::CComPtr<IUtd> utd;
  // Although the record is a UTD, the entity gives a plain document object that answers IDocument
  // but not IUtd.
  EXPECT_EQ(document.value.pdispVal->QueryInterface(IID_IDocument, reinterpret_cast<void**>(&plain)), S_OK);
  EXPECT_NE(document.value.pdispVal->QueryInterface(IID_IUtd, reinterpret_cast<void**>(&utd)), S_OK);
  EXPECT_EQ(document.Object().Get(u"DocumentId").Text(), U16(std::string(fixtures::kMessageId) + "A"));
  EXPECT_EQ(a.Get(u"TemplateRefusalInfo").vt(), VT_EMPTY);

  EXPECT_EQ(entities[2].Get(u"EntityType").Text(), u"Signature");

  // Only B carries refusal info, which is read back field by field below.
  const LateBoundObject refusal = entities[3].Get(u"TemplateRefusalInfo").Object();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.Get(u"Type").Text(), u"Withdrawal");
  EXPECT_EQ(refusal.Get(u"AuthorBoxId").Text(), U16(fixtures::kRecipientBox)) << "as written, no address form";
  EXPECT_EQ(refusal.Get(u"Author").Text(), u"Иванов");
  EXPECT_EQ(refusal.Get(u"comment").Text(), u"не нужно");
  EXPECT_EQ(entities[3].Get(u"DocumentInfo").vt(), VT_EMPTY);
  // B's attachment type reads as TemplateRefusal, while A's reads as Title.
  EXPECT_EQ(entities[3].Get(u"AttachmentType").Text(), u"TemplateRefusal");
}

// A docflow reply for one document made from the entity, with the letters
// created from it.
std::string DocflowReply(const std::vector<std::string>& letters) {
  // A packet reply with one document for entity "A" is made first, and its document is copied into
  // the batch reply the entity will parse.
  proto::Docflow::GetDocflowsByPacketIdResponseV3 packet;
  AddPacketDocument(packet, "template", "A");
  proto::Docflow::GetDocflowBatchResponseV3 reply;
  auto* document = reply.add_documents();
  *document = packet.documents(0).document();
  // The created letter ids go into the template info, in order. Each becomes a created document id
  // combined with the entity id.
  auto* info = document->mutable_documentinfo()->mutable_templateinfo();
  info->mutable_participants()->mutable_sender()->set_boxid(fixtures::kSenderBox);
  info->mutable_participants()->set_extraflag4(false);
  for (const auto& letter : letters) info->add_createdletterids(letter);
  return reply.SerializeAsString();
}

TEST_F(TemplateObjects, CreatedDocumentIdsAreAskedOnceAndKept) {
  service.Script("POST", "/V3/GetDocflows", Reply::With(200, DocflowReply({MessageId(5), MessageId(6)})));
  const auto entities = Entities(Template());
  ASSERT_EQ(entities.size(), 4u);
  const LateBoundObject entity = entities[1];
  const LateBoundObject first = entity.Get(u"CreatedDocumentIds").Object();
  const LateBoundObject second = entity.Get(u"CreatedDocumentIds").Object();
  // CreatedDocumentIds is asked once and then kept, so the second read sends nothing and gives
  // back the same collection.
  EXPECT_EQ(first.get(), second.get());
  ASSERT_EQ(Sent("/V3/GetDocflows").size(), 1u);
  proto::Docflow::GetDocflowBatchRequest asked;
  ASSERT_TRUE(asked.ParseFromString(Sent("/V3/GetDocflows")[0].body));
  // The request names the entity whose created documents are wanted, here "A".
  EXPECT_EQ(asked.requests(0).documentid().entityid(), "A");
  ASSERT_EQ(first.Get(u"Count").Long(), 2);
  // Item 1 is the second letter, MessageId(6), with the entity id "A" appended.
  EXPECT_EQ(first.Call(u"GetItem", {1}).Text(), U16(MessageId(6) + "A"));
}

TEST_F(TemplateObjects, AReplyWithoutDocumentsGivesAnEmptyCollectionKeptLikeAnyOther) {
  // The first request gets a 500 and the second gets a 200 with an empty body.
  service.Script("POST", "/V3/GetDocflows", {Reply::With(500, "busy"), Reply::With(200, "")});
  const auto entities = Entities(Template());
  ASSERT_EQ(entities.size(), 4u);
  const LateBoundObject entity = entities[0];
  const CallResult failed = entity.Get(u"CreatedDocumentIds");
  EXPECT_FALSE(failed.ok());
  // A failed load reports an error whose source names the entity member.
  EXPECT_EQ(failed.source, u"Entity.CreatedDocumentIds");
  // Nothing is kept after the failure, so this read sends again. The empty reply parses to no
  // documents, which gives Count 0.
  EXPECT_EQ(entity.Get(u"CreatedDocumentIds").Object().Get(u"Count").Long(), 0) << "a failure keeps nothing";
  EXPECT_EQ(entity.Get(u"CreatedDocumentIds").Object().Get(u"Count").Long(), 0);
  // The empty collection is kept like any other, so the third read sends nothing, which leaves two
  // requests in total.
  EXPECT_EQ(Sent("/V3/GetDocflows").size(), 2u);
}

TEST_F(TemplateObjects, LockModesWithoutANameReadEmpty) {
  auto wire = std::make_shared<proto::Events::Template>();
  wire->set_templateid("t-1");
  // The template is built straight from a wire that holds only an id, with no entities and no lock
  // mode.
  auto message = std::make_shared<core::zendra::message::Message>(context->GetBox(), wire);
  const LateBoundObject templ(CTemplate::Wrap(message, context).p);
  EXPECT_EQ(templ.Get(u"LockMode").Text(), u"None") << "the service gave none";
  EXPECT_EQ(templ.Get(u"Entities").Object().Get(u"Count").Long(), 0);
  message->GetMessageInfo()->lockMode = 4;
  // LockMode reads the message info live rather than a cached value. A value with no name in its
  // table reads as an empty string.
  EXPECT_EQ(templ.Get(u"LockMode").Text(), u"");
}

TEST_F(TemplateObjects, MemberIdsFollowTheirOrder) {
  const LateBoundObject templ = Template();
  // Pins the order of the template's members, which ExpectMemberIds checks against their dispatch
  // ids.
  views_test::ExpectMemberIds(templ, {{u"TemplateId"},
                                      {u"FromBoxId"},
                                      {u"ToBoxId"},
                                      {u"MessageFromBoxId"},
                                      {u"MessageToBoxId"},
                                      {u"MessageToDepartmentId"},
                                      {u"isDeleted"},
                                      {u"LockMode"},
                                      {u"TimestampTicks"},
                                      {u"IsReusable"},
                                      {u"Entities"}});
  const auto entities = Entities(templ);
  ASSERT_EQ(entities.size(), 4u);
  views_test::ExpectMemberIds(entities[0], {{u"EntityType"},
                                            {u"EntityId"},
                                            {u"ParentEntityId"},
                                            {u"AttachmentType"},
                                            {u"FileName"},
                                            {u"NeedRecipientSignature"},
                                            {u"SignerBoxId"},
                                            {u"SignerDepartmentId"},
                                            {u"NeedReceipt"},
                                            {u"IsEncryptedContent"},
                                            {u"DocumentInfo"},
                                            {u"CreatedDocumentIds"},
                                            {u"Version"},
                                            {u"TemplateRefusalInfo"},
                                            {u"AttachmentVersion"}});
  // The refusal object's four members in order. Its comment member keeps its lower-case name.
  views_test::ExpectMemberIds(entities[3].Get(u"TemplateRefusalInfo").Object(),
                              {{u"Type"}, {u"Author"}, {u"AuthorBoxId"}, {u"comment"}});
}

}  // namespace
