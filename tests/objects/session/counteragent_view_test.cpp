// Counteragent and box views over records the service sent, used late-bound
// as the host's scripts use them. The views never call the service.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/content/common/address.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "core/domain/box/operator_edo.h"
#include "objects/session/box_info.h"
#include "objects/session/counteragent_box.h"
#include "objects/session/counteragent_item.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using views_test::BoxFixture;
using views_test::Member;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

// Id of the counteragent's first box. Guid, Id and BoxInfo read it back, and Id is this guid with
// its hyphens removed and a fixed suffix appended.
constexpr char kOtherBox[] = "cccccccc-0000-0000-0000-000000000001";
// Date value the views return for a time that was never set. ShowTheCounteragentsBoxAndTheRelation
// expects it when the record carries no event time.
constexpr double kEmptyDate = -693593.0;

// Another organization: "ООО Лютик", with Sales under its head department,
// an address, and a roaming operator when asked.
std::shared_ptr<core::zendra::box::Counteragent> Counteragent(proto::CounteragentStatus status,
                                                             bool withEventTime = true) {
  proto::Counteragent message;
  proto::Organization& organization = *message.mutable_organization();
  // Starts from the shared fixture organization, so departments, the address and boxes are already
  // present. The identifying fields are then overwritten so they differ from the user's own
  // organization.
  organization = views_test::Organization();
  organization.set_orgid("cccccccc-0000-0000-0000-0000000000ff");
  organization.set_inn("7701000002");
  organization.set_kpp("770101001");
  organization.set_shortname("ООО Лютик");
  organization.set_fnsparticipantid("2BE-Lyutik");
  organization.set_istest(false);
  organization.set_ispilot(true);
  // Only the first box is renamed. Guid, Id and a BoxInfo over this box all read it, so the
  // fixture organization needs at least one box.
  organization.mutable_boxes(0)->set_boxid(kOtherBox);
  message.set_status(status);
  // When withEventTime is false the field stays unset, which is the case the empty-date
  // expectation covers.
  if (withEventTime) message.set_lasteventtimestampticks(0);
  message.set_messagefromcounteragent("Привет от них");
  message.set_messagetocounteragent("Привет от нас");
  return std::make_shared<core::zendra::box::Counteragent>(message);
}

// Operator record that tests attach with SetRoamingOperator before they expect RoamingOperatorInfo
// to be an object.
std::shared_ptr<core::zendra::box::OperatorEdo> Operator() {
  proto::RoamingOperator edo;
  edo.set_id("2BE");
  edo.set_name("Оператор");
  edo.set_isactive(true);
  return std::make_shared<core::zendra::box::OperatorEdo>(edo);
}

class CounteragentViews : public ::testing::Test {
 protected:
  // Every test in this fixture fails if any view sent a request through the fixture box. Views
  // must work only on records they already hold.
  void TearDown() override { EXPECT_EQ(box.requests(), 0u) << "a view called the service"; }

  // The COM object's raw pointer goes into a LateBoundObject, so members are reached by name as a
  // script reaches them.
  LateBoundObject View(const std::shared_ptr<core::zendra::box::Counteragent>& counteragent) {
    return LateBoundObject(CCounteragentBox::Wrap(counteragent, box.context()).p);
  }

  BoxFixture box;
  // Records counted member uses while the fixture lives. Tests compare Take() with the uses their
  // own reads should have caused.
  views_test::RecordedEvents events;
};

TEST_F(CounteragentViews, MembersKeepTheirIds) {
  // Pins the set of names each view answers to. Renaming a member or changing its id makes this
  // test fail.
  views_test::ExpectMemberIds(View(Counteragent(proto::IsMyCounteragent)),
                              {{u"Guid"},
                               {u"Inn"},
                               {u"Kpp"},
                               {u"Name"},
                               {u"MessageFromCounteragent"},
                               {u"MessageToCounteragent"},
                               {u"FnsParticipantId"},
                               {u"IsTest"},
                               {u"IsActive"},
                               {u"IsPilot"},
                               {u"Organization"},
                               {u"Departments"},
                               {u"Address"},
                               {u"LastEventTimestampTicks"},
                               {u"IsRoaming"},
                               {u"IsLiquidated"},
                               {u"IsBranch"},
                               {u"OrganizationGuid"},
                               {u"Status"},
                               {u"RoamingOperatorInfo"},
                               {u"Id"},
                               {u"OrganizationId"},
                               {u"GetStatus"},
                               {u"AcquireCounteragent"},
                               {u"BreakWithCounteragent"},
                               {u"GetCertificates"},
                               {u"DepartmentsTree"}});
  // An item wrapped around no counteragent still exposes its two members.
  views_test::ExpectMemberIds(LateBoundObject(CCounteragentItem::Wrap(nullptr, box.context()).p),
                              {{u"Inn"}, {u"Counteragent"}});
  // BoxInfo here wraps the user's own box, taken from the context.
  views_test::ExpectMemberIds(LateBoundObject(CBoxInfo::Wrap(box.context()->GetBox(), box.context()).p),
                              {{u"Guid"}, {u"Name"}, {u"Inn"}, {u"Kpp"}, {u"FnsParticipantId"},
                               {u"RoamingOperatorInfo"}, {u"Id"}});
}

TEST_F(CounteragentViews, ShowTheCounteragentsBoxAndTheRelation) {
  // InvitesMe with no event time. This status is not in the table test, and the time field is left
  // unset.
  const LateBoundObject view = View(Counteragent(proto::InvitesMe, false));
  EXPECT_EQ(view.Get(u"Guid").Text(), u"cccccccc-0000-0000-0000-000000000001");
  // Id derivation: cccccccc-0000-0000-0000-000000000001 loses its four hyphens, giving 32
  // characters, and the fixed suffix follows.
  EXPECT_EQ(view.Get(u"Id").Text(), u"cccccccc000000000000000000000001@edi.zendra.ru");
  EXPECT_EQ(view.Get(u"Inn").Text(), u"7701000002");
  EXPECT_EQ(view.Get(u"Kpp").Text(), u"770101001");
  EXPECT_EQ(view.Get(u"Name").Text(), u"ООО Лютик");
  EXPECT_EQ(view.Get(u"FnsParticipantId").Text(), u"2BE-Lyutik");
  EXPECT_EQ(view.Get(u"MessageFromCounteragent").Text(), u"Привет от них");
  EXPECT_EQ(view.Get(u"MessageToCounteragent").Text(), u"Привет от нас");
  // Booleans come back as VT_I4, with -1 for true and 0 for false, not as VT_BOOL.
  const CallResult pilot = view.Get(u"IsPilot");
  EXPECT_EQ(pilot.vt(), VT_I4);
  EXPECT_EQ(pilot.value.lVal, -1);
  EXPECT_EQ(view.Get(u"IsTest").value.lVal, 0);
  // An unset event time still reads as a VT_DATE holding kEmptyDate, not as VT_EMPTY.
  const CallResult time = view.Get(u"LastEventTimestampTicks");
  EXPECT_EQ(time.vt(), VT_DATE);
  EXPECT_EQ(time.value.date, kEmptyDate);
  // With no operator set on the box, the read succeeds but holds nothing.
  EXPECT_EQ(view.Get(u"RoamingOperatorInfo").vt(), VT_EMPTY);

  // The user's own box, not the counteragent's.
  EXPECT_EQ(view.Get(u"OrganizationGuid").Text(), u"11111111-2222-3333-4444-555555555555");
  // Same derivation as Id, applied to the user's own box guid.
  EXPECT_EQ(view.Get(u"OrganizationId").Text(), u"11111111222233334444555555555555@edi.zendra.ru");
  // Organization is an object for the user's side, so its Name is the fixture's own name, not the
  // counteragent's.
  EXPECT_EQ(view.Get(u"Organization").Object().Get(u"Name").Text(), u"ООО Ромашка");

  // Status and GetStatus agree; only GetStatus, Id and OrganizationId count.
  EXPECT_EQ(view.Get(u"Status").Text(), u"InvitesMe");
  EXPECT_EQ(view.Call(u"GetStatus").Text(), u"InvitesMe");
  // Events come in read order. Status and the plain property reads above add nothing to the list.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"CounteragentBox.Id", "CounteragentBox.OrganizationId",
                                                     "CounteragentBox.GetStatus"}));
}

// Each status maps to its enum name as text.
TEST_F(CounteragentViews, StatusNamesFollowTheTable) {
  const struct {
    proto::CounteragentStatus status;
    const char16_t* name;
  } cases[] = {{proto::UnknownCounteragentStatus, u"UnknownCounteragentStatus"},
               {proto::IsMyCounteragent, u"IsMyCounteragent"},
               {proto::IsInvitedByMe, u"IsInvitedByMe"},
               {proto::RejectsMe, u"RejectsMe"},
               {proto::IsRejectedByMe, u"IsRejectedByMe"},
               {proto::NotInCounteragentList, u"NotInCounteragentList"}};
  // A fresh counteragent and view are built per case, so no case can see another's status.
  for (const auto& c : cases) EXPECT_EQ(View(Counteragent(c.status)).Get(u"Status").Text(), c.name);
}

TEST_F(CounteragentViews, DepartmentsAreTheHeadDepartmentsChildrenAndTheTreeIsNewEachTime) {
  const LateBoundObject view = View(Counteragent(proto::IsMyCounteragent));
  // The collection is read the way scripts read it: Count, then zero-based GetItem.
  const LateBoundObject departments = view.Get(u"Departments").Object();
  std::vector<std::u16string> ids;
  for (int i = 0; i < departments.Get(u"Count").Long(); ++i)
    ids.push_back(departments.Call(u"GetItem", {i}).Object().Get(u"Id").Text());
  // Direct children only: Sales, never the head or Retail below Sales.
  ASSERT_FALSE(ids.empty());
  // Sales is first because it is the head department's first child in the fixture.
  EXPECT_EQ(ids[0], u"10000000-0000-0000-0000-000000000001");
  for (const auto& id : ids) {
    EXPECT_NE(id, u"00000000-0000-0000-0000-000000000000");
    EXPECT_NE(id, u"10000000-0000-0000-0000-000000000002");
  }
  // Each read of Departments builds a new collection object, so two reads are never the same
  // object.
  EXPECT_NE(view.Get(u"Departments").Object().get(), departments.get());

  // DepartmentsTree is a single department object rooted at the head, not a collection.
  const LateBoundObject tree = view.Get(u"DepartmentsTree").Object();
  EXPECT_EQ(tree.Get(u"Id").Text(), u"00000000-0000-0000-0000-000000000000");
  // The tree is also rebuilt on every read.
  EXPECT_NE(view.Get(u"DepartmentsTree").Object().get(), tree.get());
  // Only Departments is counted, once per read. DepartmentsTree, Count and GetItem add nothing.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"CounteragentBox.Departments", "CounteragentBox.Departments"}));
}

// A box the service never answered has no departments, not even the head
// one; its view still opens.
TEST_F(CounteragentViews, ABoxWithoutDepartmentsHasNone) {
  // MakePlaceholderBox builds a box from an id alone, with no organization details and no
  // departments.
  auto placeholder = core::zendra::box::MakePlaceholderBox(core::zendra::id::BoxId(kOtherBox));
  const LateBoundObject view = View(std::make_shared<core::zendra::box::Counteragent>(placeholder));
  // A counteragent built from a bare box, with no status message, reads NotInCounteragentList.
  EXPECT_EQ(view.Get(u"Status").Text(), u"NotInCounteragentList");
  EXPECT_EQ(view.Get(u"Departments").Object().Get(u"Count").Long(), 0);
  const CallResult tree = view.Get(u"DepartmentsTree");
  // DepartmentsTree succeeds but holds no object, so a script must check for nothing before using
  // it.
  EXPECT_TRUE(tree.ok()) << tree;
  EXPECT_FALSE(tree.Object());
}

// The box record is shared by every view of it: each read of Address is a
// copy of its own, and a write to it is seen by no other read.
TEST_F(CounteragentViews, EveryAddressReadIsItsOwnCopy) {
  // Both views wrap the same counteragent, and so the same box record.
  const auto counteragent = Counteragent(proto::IsMyCounteragent);
  const LateBoundObject first = View(counteragent);
  const LateBoundObject second = View(counteragent);

  const LateBoundObject address = first.Get(u"Address").Object();
  const LateBoundObject again = first.Get(u"Address").Object();
  ASSERT_TRUE(address);
  ASSERT_TRUE(again);
  // Two reads from one view give two distinct address objects.
  EXPECT_NE(again.get(), address.get());
  EXPECT_EQ(address.Get(u"zipCode").Text(), u"620000");
  // Unlike a department's address, this copy accepts writes.
  ASSERT_TRUE(address.Put(u"city", u"Пермь").ok());
  EXPECT_EQ(address.Get(u"city").Text(), u"Пермь");

  // The write reached only its own copy. The earlier read, fresh reads from either view and the
  // record itself all keep an empty city.
  EXPECT_EQ(again.Get(u"city").Text(), u"");
  EXPECT_EQ(first.Get(u"Address").Object().Get(u"city").Text(), u"");
  EXPECT_EQ(second.Get(u"Address").Object().Get(u"city").Text(), u"");
  EXPECT_EQ(counteragent->GetBox()->GetAddress()->city, "");
}

TEST_F(CounteragentViews, TheRoamingOperatorIsAChildMadeOnce) {
  const auto counteragent = Counteragent(proto::IsMyCounteragent);
  // The operator must be on the box before the view first reads RoamingOperatorInfo.
  counteragent->GetBox()->SetRoamingOperator(Operator());
  const LateBoundObject view = View(counteragent);
  const LateBoundObject info = view.Get(u"RoamingOperatorInfo").Object();
  EXPECT_EQ(info.Get(u"Name").Text(), u"Оператор");
  // Repeated reads return the same child object, created once and kept by the view. Address and
  // Departments are rebuilt on every read instead.
  EXPECT_EQ(view.Get(u"RoamingOperatorInfo").Object().get(), info.get());
}

TEST_F(CounteragentViews, AnItemHoldsTheInnAndTheViewOrNothing) {
  // The item's Inn comes from the counteragent's organization, and Counteragent is a full view of
  // it.
  const LateBoundObject item(CCounteragentItem::Wrap(Counteragent(proto::IsMyCounteragent), box.context()).p);
  EXPECT_EQ(item.Get(u"Inn").Text(), u"7701000002");
  EXPECT_EQ(item.Get(u"Counteragent").Object().Get(u"Name").Text(), u"ООО Лютик");

  // Wrapping null still gives a working item. Inn reads as empty text, and Counteragent succeeds
  // as VT_EMPTY.
  const LateBoundObject empty(CCounteragentItem::Wrap(nullptr, box.context()).p);
  EXPECT_EQ(empty.Get(u"Inn").Text(), u"");
  const CallResult none = empty.Get(u"Counteragent");
  EXPECT_TRUE(none.ok()) << none;
  EXPECT_EQ(none.vt(), VT_EMPTY);
}

TEST_F(CounteragentViews, ABoxInfoIsAReadOnlyCard) {
  // BoxInfo over the counteragent's box, not the user's.
  const auto other = Counteragent(proto::IsMyCounteragent)->GetBox();
  other->SetRoamingOperator(Operator());
  const LateBoundObject info(CBoxInfo::Wrap(other, box.context()).p);
  EXPECT_EQ(info.Get(u"Guid").Text(), u"cccccccc-0000-0000-0000-000000000001");
  EXPECT_EQ(info.Get(u"Name").Text(), u"ООО Лютик");
  EXPECT_EQ(info.Get(u"Inn").Text(), u"7701000002");
  EXPECT_EQ(info.Get(u"Kpp").Text(), u"770101001");
  EXPECT_EQ(info.Get(u"FnsParticipantId").Text(), u"2BE-Lyutik");
  // The operator child shows the operator record's Id.
  EXPECT_EQ(info.Get(u"RoamingOperatorInfo").Object().Get(u"Id").Text(), u"2BE");
  EXPECT_EQ(info.Get(u"Id").Text(), u"cccccccc000000000000000000000001@edi.zendra.ru");
  // Of all the BoxInfo members read above, only Id is counted.
  EXPECT_EQ(events.Take(), std::vector<std::string>{"BoxInfo.Id"});

  // A box made from an id alone reads Guid and Id as empty text and has no operator.
  const LateBoundObject empty(CBoxInfo::Wrap(core::zendra::box::MakePlaceholderBox(core::zendra::id::BoxId(std::string_view("00000000-0000-0000-0000-000000000000"))), box.context()).p);
  EXPECT_EQ(empty.Get(u"Guid").Text(), u"");
  EXPECT_EQ(empty.Get(u"Id").Text(), u"");
  EXPECT_EQ(empty.Get(u"RoamingOperatorInfo").vt(), VT_EMPTY);
}

}  // namespace
