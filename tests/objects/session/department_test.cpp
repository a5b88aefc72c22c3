// Department views over a box's department tree, used late-bound as the
// host's scripts use them.

#include "objects/session/department.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/content/common/address.h"
#include "core/domain/box/department.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using views_test::BoxFixture;
using ztest::CallResult;
using ztest::LateBoundObject;

// Error code a write to a read-only address returns, compared against put.error().
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);

class Departments : public ::testing::Test {
 protected:
  // Fails the test if any department view sent a request through the fixture box.
  void TearDown() override { EXPECT_EQ(box.requests(), 0u) << "a view called the service"; }

  // keepRoot is passed through to Wrap. With true the head department can be wrapped; with false
  // Wrap returns nothing for it.
  LateBoundObject View(const char* id, bool keepRoot = true) {
    return LateBoundObject(CDepartment::Wrap(box.department(id), box.context(), keepRoot).p);
  }
  // Id of a result that holds an object.
  static std::u16string Id(const CallResult& result) { return result.Object().Get(u"Id").Text(); }
  // Collects ids through zero-based GetItem up to Count, keeping the collection's order.
  static std::vector<std::u16string> Ids(const LateBoundObject& collection) {
    std::vector<std::u16string> ids;
    const LONG count = collection.Get(u"Count").Long();
    for (LONG i = 0; i < count; ++i) ids.push_back(Id(collection.Call(u"GetItem", {static_cast<int>(i)})));
    return ids;
  }

  BoxFixture box;
};

TEST_F(Departments, MembersKeepTheirIds) {
  // Pins the names a department view answers to, and their ids.
  views_test::ExpectMemberIds(View(views_test::kSales), {{u"Id"},
                                                         {u"Name"},
                                                         {u"Abbreviation"},
                                                         {u"Kpp"},
                                                         {u"Subdepartments"},
                                                         {u"ParentDepartment"},
                                                         {u"Address"},
                                                         {u"ParentDepartment2"}});
}

TEST_F(Departments, HeadDepartmentIsShownOnlyWhenKept) {
  // Wrap returns null for the head when keepRoot is false, and for a null department either way.
  EXPECT_FALSE(CDepartment::Wrap(box.department(views_test::kHead), box.context(), false));
  EXPECT_FALSE(CDepartment::Wrap(nullptr, box.context(), true));

  const LateBoundObject head = View(views_test::kHead);
  EXPECT_EQ(head.Get(u"Id").Text(), u"00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(head.Get(u"Name").Text(), u"Головное подразделение");
  EXPECT_EQ(head.Get(u"Abbreviation").Text(), u"ГП");
  EXPECT_EQ(head.Get(u"Kpp").Text(), u"");
  // The head has no parent through either member. Both reads succeed with VT_EMPTY rather than
  // failing.
  for (const char16_t* parent : {u"ParentDepartment", u"ParentDepartment2"}) {
    const CallResult result = head.Get(parent);
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.vt(), VT_EMPTY);
  }
}

TEST_F(Departments, ParentsHideOrShowTheHead) {
  const LateBoundObject sales = View(views_test::kSales);
  // Sales sits directly under the head. ParentDepartment hides the head and reads VT_EMPTY, while
  // ParentDepartment2 shows it.
  EXPECT_EQ(sales.Get(u"ParentDepartment").vt(), VT_EMPTY);
  EXPECT_EQ(Id(sales.Get(u"ParentDepartment2")), u"00000000-0000-0000-0000-000000000000");

  const LateBoundObject retail = View(views_test::kRetail);
  const CallResult parent = retail.Get(u"ParentDepartment");
  const CallResult parent2 = retail.Get(u"ParentDepartment2");
  // Retail's parent is Sales, which is not the head, so both members give Sales.
  EXPECT_EQ(Id(parent), u"10000000-0000-0000-0000-000000000001");
  EXPECT_EQ(Id(parent2), u"10000000-0000-0000-0000-000000000001");
  EXPECT_NE(parent.value.pdispVal, parent2.value.pdispVal) << "each read makes a new object";
}

TEST_F(Departments, CycleInTheServiceTreeEndsAtTheHead) {
  // A and B name each other as parent; the tree hangs B under the head and
  // A under B, so walking up ends.
  LateBoundObject node = View(views_test::kCycleA);
  std::vector<std::u16string> path;
  // At most five steps bound the walk. A cycle the tree failed to break would show up as a long
  // path instead of hanging the test.
  for (int step = 0; step < 5 && node; ++step) {
    path.push_back(node.Get(u"Id").Text());
    const CallResult parent = node.Get(u"ParentDepartment2");
    ASSERT_TRUE(parent.ok()) << parent;
    node = parent.Object();
  }
  EXPECT_EQ(path, (std::vector<std::u16string>{u"20000000-0000-0000-0000-00000000000a",
                                               u"20000000-0000-0000-0000-00000000000b",
                                               u"00000000-0000-0000-0000-000000000000"}));
}

TEST_F(Departments, SubdepartmentsAreANewCollectionWithoutTheHead) {
  const LateBoundObject head = View(views_test::kHead);
  const LateBoundObject first = head.Get(u"Subdepartments").Object();
  const LateBoundObject second = head.Get(u"Subdepartments").Object();
  // Each read of Subdepartments builds a new collection.
  EXPECT_NE(first.get(), second.get());
  // Only the head's direct children appear: Sales and cycle node B. Retail, which sits under
  // Sales, does not.
  EXPECT_EQ(Ids(first), (std::vector<std::u16string>{u"10000000-0000-0000-0000-000000000001",
                                                     u"20000000-0000-0000-0000-00000000000b"}));
  // A leaf gives an empty collection rather than nothing.
  EXPECT_EQ(View(views_test::kRetail).Get(u"Subdepartments").Object().Get(u"Count").Long(), 0);
}

TEST_F(Departments, CollectionLeavesOutTheHeadAndMissingEntries) {
  // The input mixes a null entry and the head in among real departments.
  const std::vector<std::shared_ptr<core::zendra::box::Department>> departments = {
      box.department(views_test::kRetail), nullptr, box.department(views_test::kHead),
      box.department(views_test::kSales)};
  // With keepRoot false, both the null and the head are dropped. The rest keep their input order,
  // Retail before Sales.
  EXPECT_EQ(Ids(LateBoundObject(CDepartment::WrapCollection(departments, box.context(), false).p)),
            (std::vector<std::u16string>{u"10000000-0000-0000-0000-000000000002",
                                         u"10000000-0000-0000-0000-000000000001"}));
  // With keepRoot true, the head stays in its place; the null is still dropped.
  EXPECT_EQ(Ids(LateBoundObject(CDepartment::WrapCollection(departments, box.context(), true).p)),
            (std::vector<std::u16string>{u"10000000-0000-0000-0000-000000000002",
                                         u"00000000-0000-0000-0000-000000000000",
                                         u"10000000-0000-0000-0000-000000000001"}));
}

TEST_F(Departments, OptionalTextsReadEmptyWhenAbsent) {
  // A department with only its id and name set.
  auto bare = std::make_shared<core::zendra::box::Department>();
  bare->id = "30000000-0000-0000-0000-000000000003";
  bare->name = "Склад";
  const LateBoundObject view(CDepartment::Wrap(bare, box.context(), false).p);
  for (const char16_t* member : {u"Abbreviation", u"Kpp"}) {
    const CallResult result = view.Get(member);
    ASSERT_TRUE(result.ok()) << result;
    // Missing texts still come back as BSTRs, not VT_EMPTY, so scripts can use them as strings
    // without checking.
    EXPECT_EQ(result.vt(), VT_BSTR);
    EXPECT_EQ(result.Text(), u"");
  }
  EXPECT_EQ(View(views_test::kSales).Get(u"Abbreviation").Text(), u"ОП");
  EXPECT_EQ(View(views_test::kSales).Get(u"Kpp").Text(), u"667101001");
}

TEST_F(Departments, AddressIsReadOnly) {
  // Retail has no address, so the read succeeds as VT_EMPTY.
  EXPECT_EQ(View(views_test::kRetail).Get(u"Address").vt(), VT_EMPTY);

  const LateBoundObject address = View(views_test::kSales).Get(u"Address").Object();
  ASSERT_TRUE(address);
  EXPECT_EQ(address.Get(u"city").Text(), u"Нижний Тагил");
  // A write fails with kReadOnly and a fixed description. Member names match regardless of case:
  // City and city read the same value.
  const CallResult put = address.Put(u"City", u"Екатеринбург");
  EXPECT_EQ(put.error(), kReadOnly) << put;
  EXPECT_EQ(put.description, u"Объект доступен только для чтения");
  // A boolean write is rejected the same way.
  EXPECT_EQ(address.Put(u"isForeign", true).error(), kReadOnly);
  // After the failed writes, neither the view nor the department record has changed.
  EXPECT_EQ(address.Get(u"City").Text(), u"Нижний Тагил");
  EXPECT_EQ(box.department(views_test::kSales)->address->city, "Нижний Тагил");
}

TEST_F(Departments, OnlyParentDepartmentCountsItsUse) {
  // Created inside the test, so it sees only the reads that follow.
  views_test::RecordedEvents events;
  const LateBoundObject sales = View(views_test::kSales);
  EXPECT_EQ(sales.Get(u"ParentDepartment").vt(), VT_EMPTY);  // counted though there is no object
  sales.Get(u"ParentDepartment2");
  sales.Get(u"Subdepartments");
  sales.Get(u"Address");
  // ParentDepartment2, Subdepartments and Address are not counted.
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Department.ParentDepartment"});
}

TEST_F(Departments, NullResultPointers) {
  // Getters called through the interface itself. A null out pointer gives E_POINTER.
  ATL::CComPtr<IDepartment> view = CDepartment::Wrap(box.department(views_test::kSales), box.context(), true);
  EXPECT_EQ(view->get_Id(nullptr), E_POINTER);
  EXPECT_EQ(view->get_Abbreviation(nullptr), E_POINTER);
  EXPECT_EQ(view->get_Subdepartments(nullptr), E_POINTER);
  EXPECT_EQ(view->get_ParentDepartment2(nullptr), E_POINTER);
  EXPECT_EQ(view->get_Address(nullptr), E_POINTER);
}

}  // namespace
