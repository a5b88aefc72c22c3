// A document's external statuses in full, as a host script reads them
// late-bound from a document that the box opened over the loopback service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/details/own_object.h"
#include "addin/typelib/addin_zendra_api.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/external_status.h"
#include "objects/session/box.h"
#include "operations_fixture.h"
#include "support/environment.h"
#include "support/late_bound_host.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/outer_docflows/outer_docflows.pb.h"

namespace {

using namespace operations;
using ztest::CallResult;
using ztest::LateBoundObject;

std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// A status entity of the document entity 1.
Zendra::Api::Proto::Events::Entity Status(const std::string& id, int minute, const std::string& name,
                                          Zendra::Api::Proto::OuterDocflows::OuterStatusType type,
                                          const std::string& author) {
  auto entity = fixtures::Attachment(id, EntityId(1), 75, fixtures::Minute(minute));
  if (!author.empty()) entity.set_authoruserid(author);
  auto* info = entity.mutable_outerdocflowinfo();
  info->set_extratext1("docflow-1");
  info->set_systemname("ERP");
  auto* status = info->mutable_status();
  status->set_extratext1("не показывается");
  status->set_name(name);
  status->set_type(type);
  status->set_description("Описание " + name);
  return entity;
}

// Message 1 holds the UTD (entity 1) and three statuses of it: "Принят" at
// minute 7 (user u1, two details, its content inline), "Ошибка" at minute 3
// and "Исправлен" at minute 7 (an author the box does not know, content
// on the service).
class ExternalStatuses : public BoxService {
 protected:
  ExternalStatuses() {
    service.Script("GET", "/GetOrganizationUsers", Reply::With(200, reference_data_test::UsersReply({"u1"})));
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200, "on the service"));
    auto letter = Letter(MessageId(1), {1});
    auto accepted = Status("x1", 7, "Принят", Zendra::Api::Proto::OuterDocflows::Success, "u1");
    auto* detail = accepted.mutable_outerdocflowinfo()->mutable_status()->add_details();
    detail->set_code("c1");
    detail->set_text("первая");
    detail = accepted.mutable_outerdocflowinfo()->mutable_status()->add_details();
    detail->set_code("c2");
    detail->set_text("вторая");
    accepted.mutable_content()->set_size(3);
    accepted.mutable_content()->set_data(
        std::string("\0\xff"
                    "a",
                    3));
    *letter.add_entities() = accepted;
    *letter.add_entities() = Status("x2", 3, "Ошибка", Zendra::Api::Proto::OuterDocflows::Error, "");
    *letter.add_entities() = Status("x3", 7, "Исправлен", Zendra::Api::Proto::OuterDocflows::Normal, "stranger");
    Serve(letter);
    ATL::CComPtr<IBox> box = CBox::Wrap(context);
    const CallResult opened = LateBoundObject(box.p).Call(u"GetDocumentById", {U16(MessageId(1) + EntityId(1))});
    EXPECT_TRUE(opened.ok()) << opened;
    document = opened.Object();
  }

  std::vector<LateBoundObject> Statuses() const {
    const CallResult list = document.Call(u"GetExternalStatuses");
    EXPECT_TRUE(list.ok()) << list;
    std::vector<LateBoundObject> items;
    for (LONG i = 0, n = list.Object().Get(u"Count").Long(); i < n; ++i)
      items.push_back(list.Object().Call(u"GetItem", {static_cast<int>(i)}).Object());
    return items;
  }

  ztest::TimeZoneFor zone{"Asia/Tokyo"};
  LateBoundObject document;
};

TEST_F(ExternalStatuses, EarliestFirstAndStatusesOfEqualTimesAllKept) {
  const auto statuses = Statuses();
  std::vector<std::u16string> names;
  for (const auto& status : statuses) names.push_back(status.Get(u"Name").Text());
  ASSERT_EQ(names, (std::vector<std::u16string>{u"Ошибка", u"Принят", u"Исправлен"}));
  // Nothing is kept: a new list of new objects on every call.
  const auto again = Statuses();
  ASSERT_EQ(again.size(), statuses.size());
  EXPECT_NE(again[0].get(), statuses[0].get());
}

TEST_F(ExternalStatuses, MembersReadTheStatusItsEntityAndItsAuthor) {
  const auto statuses = Statuses();
  ASSERT_EQ(statuses.size(), 3u);
  const LateBoundObject& accepted = statuses[1];
  EXPECT_EQ(accepted.Get(u"SystemName").Text(), u"ERP");
  EXPECT_EQ(accepted.Get(u"Type").Text(), u"Success");
  EXPECT_EQ(accepted.Get(u"Description").Text(), u"Описание Принят");
  EXPECT_EQ(statuses[0].Get(u"Type").Text(), u"Error");
  // 2024-01-01 00:07 UTC is 09:07 in Tokyo.
  EXPECT_NEAR(accepted.Get(u"CreationTime").Double(), 45292.0 + (9 * 60 + 7) / 1440.0, 0.5 / 86400);

  const LateBoundObject details = accepted.Get(u"Details").Object();
  ASSERT_EQ(details.Get(u"Count").Long(), 2);
  const LateBoundObject second = details.Call(u"GetItem", {1}).Object();
  EXPECT_EQ(second.Get(u"Code").Text(), u"c2");
  EXPECT_EQ(second.Get(u"Text").Text(), u"вторая");
  EXPECT_EQ(accepted.Get(u"Details").Object().get(), details.get());
  EXPECT_EQ(statuses[0].Get(u"Details").Object().Get(u"Count").Long(), 0);

  const CallResult author = accepted.Get(u"AuthorEmployee");
  ASSERT_EQ(author.vt(), VT_DISPATCH) << author;
  EXPECT_EQ(author.Object().Get(u"User").Object().Get(u"Id").Text(), u"u1");
  for (int i : {0, 2}) EXPECT_EQ(statuses[i].Get(u"AuthorEmployee").vt(), VT_EMPTY);

  // Content carried by the message, else downloaded.
  EXPECT_EQ(accepted.Call(u"GetBase64Content").Text(), u"AP9h");
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 0u);
  EXPECT_EQ(statuses[2].Call(u"GetBase64Content").Text(), u"b24gdGhlIHNlcnZpY2U=");
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 1u);
}

// IExternalStatus derives from IExternalStatusLite, yet the object answers
// only the full interface; the short form's two members are reached by name.
TEST_F(ExternalStatuses, TheShortFormIsRefusedButItsMembersAnswerByName) {
  const auto statuses = Statuses();
  ASSERT_FALSE(statuses.empty());
  const LateBoundObject status = statuses[0];
  ATL::CComPtr<IUnknown> lite;
  EXPECT_EQ(status.get()->QueryInterface(IID_IExternalStatusLite, reinterpret_cast<void**>(&lite)), E_NOINTERFACE);
  ATL::CComPtr<IUnknown> full;
  EXPECT_EQ(status.get()->QueryInterface(IID_IExternalStatus, reinterpret_cast<void**>(&full)), S_OK);
  views_test::ExpectMemberIds(status, {{u"SystemName"}, {u"Type"}});
  views_test::ExpectMemberIds(
      status,
      {{u"Name"}, {u"Description"}, {u"Details"}, {u"CreationTime"}, {u"AuthorEmployee"}, {u"GetBase64Content"}}, 3);
  EXPECT_EQ(status.Get(u"SystemName").Text(), u"ERP");

  // The entity's id is the class's own, out of the host's reach.
  CExternalStatus* object = OwnObject<CExternalStatus>(status.get());
  ASSERT_NE(object, nullptr);
  ATL::CComBSTR id;
  EXPECT_EQ(object->get_Id(&id), S_OK);
  EXPECT_EQ(std::u16string(id.m_str), U16(MessageId(1) + "x2"));
}

}  // namespace
