/*
 * Tests how an organization message becomes a department tree, a Box, organization features, a
 * manual block status and an EDO operator. Organization builds a message with a fixed org id, INN
 * and short name, plus departments given as (id, parent id) pairs. BuildDepartmentTree results go
 * through Links, which reduces the tree to a string while asserting its structural rules. Box
 * cases each edit a fresh message with a lambda, build the box, check org id and INN, then run
 * their own check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/content/common/address.h"
#include "core/domain/box/box.h"
#include "core/domain/box/department.h"
#include "core/domain/box/operator_edo.h"
#include "core/domain/box/organization_features.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/organizations/organizations.pb.h"

namespace {

using core::zendra::box::Department;
using core::zendra::box::DepartmentMap;
using core::zendra::box::kHeadDepartmentId;

// Copies kHeadDepartmentId into a std::string so it can be used as a parent id in the pairs and
// compared with department ids.
const std::string kHead(kHeadDepartmentId);
const std::string kBoxId = "11111111-2222-3333-4444-555555555555";
const std::string kOrgId = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";

// Departments are added in the order given, so a case can list a child before its parent or repeat
// an id; each gets the name "name of " plus its id.
Zendra::Api::Proto::Organization Organization(const std::vector<std::pair<std::string, std::string>>& departments) {
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid(kOrgId);
  organization.set_inn("7700000001");
  organization.set_shortname("Ромашка");
  for (const auto& [id, parent] : departments) {
    auto& department = *organization.add_departments();
    department.set_id(id);
    department.set_parentdepartmentid(parent);
    department.set_name("name of " + id);
  }
  return organization;
}

// "id>parent" for every department that has a parent, in key order; checks
// on the way that the tree is finite, that each key views its department's
// id, and that children are in id order and point back to their parent.
std::string Links(const DepartmentMap& map) {
  std::string links;
  for (const auto& [key, department] : map) {
    // Compares data() pointers, not contents, so each map key must view the characters of its own
    // department's id rather than a separate copy.
    EXPECT_EQ(key.data(), department->id.data());
    // A fresh set per department: while walking upward, a node seen twice means the parent links
    // form a loop.
    std::set<const Department*> seen;
    for (auto node = department->GetParentDepartment(); node; node = node->GetParentDepartment()) {
      EXPECT_TRUE(seen.insert(node.get()).second) << "cycle above " << department->id;
      // Once more ancestors than departments have been visited, the walk gives up and returns
      // "cycle", so a looping tree fails the test instead of hanging it.
      if (seen.size() > map.size()) return "cycle";
    }
    for (std::size_t i = 0; i < department->subdepartments.size(); ++i) {
      EXPECT_EQ(department->subdepartments[i]->GetParentDepartment(), department);
      if (i > 0) {
        EXPECT_LT(department->subdepartments[i - 1]->id, department->subdepartments[i]->id);
      }
    }
    if (auto parent = department->GetParentDepartment()) {
      // The head prints as "head". A department without a parent adds nothing, so the head never
      // appears on the left of a link.
      links += department->id + ">" + (parent->id == kHead ? "head" : parent->id) + " ";
    }
  }
  return links;
}

// In "two-cycle" {b→c, c→b}, b keeps c as its parent and c is moved under the head, giving "b>c
// c>head ". An unknown parent or a department's own id also lands it under the head, but an empty
// parent id leaves it unlinked. An entry carrying the head's own id never gains a parent, whatever
// parent it lists.
TEST(DepartmentTree, LinksEachDepartmentUnderItsParentOrTheHead) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> departments;
    std::string links;
  } cases[] = {
      {"none", {}, ""},
      {"all-zero parent", {{"b", kHead}}, "b>head "},
      {"unknown parent", {{"b", "nobody"}}, "b>head "},
      {"no parent id", {{"b", ""}}, ""},
      {"nested, listed child first", {{"c", "b"}, {"b", kHead}}, "b>head c>b "},
      {"siblings in id order", {{"d", kHead}, {"b", kHead}, {"c", kHead}}, "b>head c>head d>head "},
      {"duplicate id, later wins", {{"b", kHead}, {"c", kHead}, {"b", "c"}}, "b>c c>head "},
      {"own parent", {{"b", "b"}}, "b>head "},
      {"two-cycle", {{"b", "c"}, {"c", "b"}}, "b>c c>head "},
      {"three-cycle", {{"b", "d"}, {"c", "b"}, {"d", "c"}}, "b>d c>b d>head "},
      {"head replaced, parent unknown", {{kHead, "nobody"}, {"b", kHead}}, "b>head "},
      {"head replaced under a child", {{kHead, "b"}, {"b", kHead}}, "b>head "},
  };
  for (const auto& c : cases) {
    // Each case builds its own tree, so cases share no departments.
    DepartmentMap map = core::zendra::box::BuildDepartmentTree(Organization(c.departments));
    EXPECT_EQ(Links(map), c.links) << c.name;
  }
}

// The head gets a fixed name and abbreviation, no KPP and the organization's address. The child
// placed under an unknown parent still keeps the raw parentDepartmentId "nobody".
TEST(DepartmentTree, HeadDepartmentCarriesTheOrganizationAddress) {
  auto organization = Organization({{"b", "nobody"}});
  organization.mutable_address()->mutable_foreignaddress()->set_countrycode("498");
  organization.mutable_address()->mutable_foreignaddress()->set_addresstext("Кишинев");
  organization.mutable_departments(0)->set_abbreviation("");
  DepartmentMap map = core::zendra::box::BuildDepartmentTree(organization);

  const auto& head = map.at(kHeadDepartmentId);
  EXPECT_EQ(head->name, "Головное подразделение");
  EXPECT_EQ(head->abbreviation, "ГП");
  EXPECT_FALSE(head->kpp);
  EXPECT_EQ(head->address->AddressText, "Кишинев");
  EXPECT_FALSE(head->GetParentDepartment());

  const auto& child = map.at("b");
  EXPECT_EQ(child->abbreviation, "");
  // The child's kpp compares equal to "" although the message never set it, while the head's kpp
  // is empty.
  EXPECT_EQ(child->kpp, "");
  EXPECT_FALSE(child->address);
  EXPECT_EQ(child->parentDepartmentId, "nobody");
}

// Once the map is gone, the child lives on through its own shared_ptr, but its parent link reads
// as null, so a child does not keep its parent alive.
TEST(DepartmentTree, DepartmentsOutliveTheirMap) {
  std::shared_ptr<Department> child;
  {
    DepartmentMap map = core::zendra::box::BuildDepartmentTree(Organization({{"b", kHead}}));
    child = map.at("b");
  }
  EXPECT_FALSE(child->GetParentDepartment());
}

TEST(Box, TakesRequisitesAndFlagsFromTheOrganization) {
  struct Case {
    const char* name;
    std::function<void(Zendra::Api::Proto::Organization&)> edit;
    std::function<void(const core::zendra::box::Box&)> check;
  } cases[] = {
      {"short name", [](auto&) {}, [](const auto& box) { EXPECT_EQ(box.GetName(), "Ромашка"); }},
      {"full name wins, even empty", [](auto& o) { o.set_fullname(""); },
       [](const auto& box) { EXPECT_EQ(box.GetName(), ""); }},
      {"not liquidated", [](auto&) {}, [](const auto& box) { EXPECT_FALSE(box.IsLiquidated()); }},
      {"liquidation mark", [](auto& o) { o.set_liquidation(""); },
       [](const auto& box) { EXPECT_TRUE(box.IsLiquidated()); }},
      {"date day first", [](auto& o) { o.set_fnsregistrationdate("31.12.2020"); },
       [](const auto& box) {
         // A day-first date comes back in the same form, with kind 1.
         EXPECT_EQ(box.GetFnsRegistrationDate().ToString(), "31.12.2020");
         EXPECT_EQ(box.GetFnsRegistrationDate().kind, 1);
       }},
      {"date year first", [](auto& o) { o.set_fnsregistrationdate("2020-12-31"); },
       [](const auto& box) { EXPECT_EQ(box.GetFnsRegistrationDate().ToString(), "31.12.2020"); }},
      {"no date", [](auto&) {},
       [](const auto& box) {
         // An absent date does not fail: it yields year 1 and kind 0.
         EXPECT_EQ(box.GetFnsRegistrationDate().value.wYear, 1);
         EXPECT_EQ(box.GetFnsRegistrationDate().kind, 0);
       }},
      {"no address: a new empty one", [](auto&) {},
       [](const auto& box) { EXPECT_TRUE(box.GetAddress() && box.GetAddress()->IsEmpty()); }},
      {"flags",
       [](auto& o) {
         // Only pilot and branch are set; active, test and roaming stay false.
         o.set_ispilot(true);
         o.set_isbranch(true);
         o.set_kpp("770001001");
         o.set_fnsparticipantid("2BM-ABC");
       },
       [](const auto& box) {
         EXPECT_TRUE(box.IsPilot());
         EXPECT_FALSE(box.IsActive());
         EXPECT_FALSE(box.IsTest());
         EXPECT_TRUE(box.IsBranch());
         EXPECT_FALSE(box.IsRoaming());
         EXPECT_EQ(box.GetKpp(), "770001001");
         // The id set in upper case equals one built from lower case, so the comparison does not
         // depend on letter case.
         EXPECT_TRUE(box.GetFnsParticipantId() == core::zendra::id::FnsParticipantId("2bm-abc"));
       }},
  };
  for (const auto& c : cases) {
    auto organization = Organization({});
    c.edit(organization);
    auto box = core::zendra::box::MakeBoxFromOrganization(organization);
    // Labels failures from the shared checks below, and from c.check, with the case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(box->GetOrgId().Text(), kOrgId);
    EXPECT_EQ(box->GetInn(), "7700000001");
    c.check(*box);
  }
}

// Only the first box entry supplies the box id and the encryption flag; the second entry's id is
// ignored. With no box entries the box id is empty and encryption is off.
TEST(Box, BoxIdComesFromTheFirstBoxEntry) {
  auto organization = Organization({});
  auto without = core::zendra::box::MakeBoxFromOrganization(organization);
  EXPECT_TRUE(without->GetBoxId().IsEmpty());
  EXPECT_FALSE(without->IsEncryptedDocumentsAllowed());

  auto& first = *organization.add_boxes();
  first.set_boxid(kBoxId);
  first.set_encrypteddocumentsallowed(true);
  organization.add_boxes()->set_boxid("99999999-2222-3333-4444-555555555555");
  auto with = core::zendra::box::MakeBoxFromOrganization(organization);
  EXPECT_EQ(with->GetBoxId().Text(), kBoxId);
  EXPECT_TRUE(with->IsEncryptedDocumentsAllowed());

  // MakeBoxFromBox on an entry without a nested organization leaves org id and name empty. With
  // one, departments are built and b links to the very head object the box returns.
  Zendra::Api::Proto::Box box = first;
  auto bare = core::zendra::box::MakeBoxFromBox(box);
  EXPECT_TRUE(bare->GetOrgId().IsEmpty());
  EXPECT_EQ(bare->GetName(), "");
  *box.mutable_organization() = Organization({{"b", kHead}});
  auto full = core::zendra::box::MakeBoxFromBox(box);
  EXPECT_EQ(full->GetOrgId().Text(), kOrgId);
  EXPECT_EQ(full->GetDepartment("b")->GetParentDepartment(), full->GetHeadDepartment());
}

TEST(Box, DepartmentLookups) {
  auto box = core::zendra::box::MakeBoxFromOrganization(Organization({{"b", kHead}}));
  // Lookups are exact: an empty id and upper-case "B" both miss, and the head is found by its
  // constant id.
  EXPECT_FALSE(box->GetDepartment(""));
  EXPECT_FALSE(box->GetDepartment("B"));
  EXPECT_EQ(box->GetDepartment(kHeadDepartmentId), box->GetHeadDepartment());
  EXPECT_EQ(box->GetDepartment("b")->name, "name of b");

  // A placeholder holds only the box id and has no departments, not even the head. GetDepartment
  // therefore returns null, but GetHeadDepartment throws std::out_of_range.
  auto placeholder = core::zendra::box::MakePlaceholderBox(core::zendra::id::BoxId(kBoxId));
  EXPECT_EQ(placeholder->GetBoxId().Text(), kBoxId);
  EXPECT_TRUE(placeholder->GetDepartments().empty());
  EXPECT_FALSE(placeholder->GetDepartment(kHeadDepartmentId));
  try {
    placeholder->GetHeadDepartment();
    ADD_FAILURE() << "no throw";
  } catch (const std::out_of_range& error) {
    // Pins the exact text of the map lookup exception as the standard library words it.
    EXPECT_STREQ(error.what(), "invalid map<K, T> key");
  }
}

// "DocumentSigning" is appended after the received features only when neither the manual nor the
// automatic block is on. A message with no block status counts as unblocked.
TEST(OrganizationFeatures, DocumentSigningOnlyWithoutABlock) {
  struct Case {
    bool manual, automatic;
    std::vector<std::string> features;
  } cases[] = {
      {false, false, {"A", "B", "DocumentSigning"}},
      {true, false, {"A", "B"}},
      {false, true, {"A", "B"}},
  };
  for (const auto& c : cases) {
    Zendra::Api::Proto::Organizations::OrganizationFeatures message;
    message.add_features("A");
    message.add_features("B");
    message.mutable_blockstatus()->mutable_manualblockstatus()->set_isblocked(c.manual);
    message.mutable_blockstatus()->mutable_autoblockstatus()->set_isblocked(c.automatic);
    EXPECT_EQ(core::zendra::box::features::OrganizationFeatures(message).features, c.features);
  }
  Zendra::Api::Proto::Organizations::OrganizationFeatures bare;
  EXPECT_EQ(core::zendra::box::features::OrganizationFeatures(bare).features,
            std::vector<std::string>{"DocumentSigning"});
}

TEST(OrganizationFeatures, ManualBlockDateIsThreeDaysLaterInUtc) {
  Zendra::Api::Proto::Organizations::ManualBlockStatus message;
  message.set_isblocked(true);
  message.set_timestampticks(637134336000000000);  // 2020-01-01 00:00 UTC
  core::zendra::box::features::ManualBlockStatus status(message);
  EXPECT_EQ(status.blockDate.ToDateTimeString(), "04.01.2020 00:00:00");
  // The block date carries kind 1.
  EXPECT_EQ(status.blockDate.kind, 1);

  // With the ticks cleared, the block date is empty even though isblocked is still true.
  message.clear_timestampticks();
  EXPECT_TRUE(core::zendra::box::features::ManualBlockStatus(message).blockDate.IsEmpty());
}

TEST(OperatorEdo, CopiesOperatorAndFeaturesAndRoutes) {
  Zendra::Api::Proto::RoamingOperator message;
  message.set_id("op");
  message.set_name("Оператор");
  message.set_isactive(true);
  // Without features the operator's list is empty. Features are kept as (name, description) pairs
  // in message order.
  core::zendra::box::OperatorEdo bare(message);
  EXPECT_TRUE(bare.GetFeatures().empty());
  auto* feature = message.add_features();
  feature->set_name("F");
  feature->set_description("описание");
  core::zendra::box::OperatorEdo edo(message);
  EXPECT_EQ(edo.GetId(), "op");
  EXPECT_EQ(edo.GetName(), "Оператор");
  EXPECT_TRUE(edo.IsActive());
  ASSERT_EQ(edo.GetFeatures().size(), 1u);
  EXPECT_EQ(edo.GetFeatures()[0], std::make_pair(std::string("F"), std::string("описание")));

  Zendra::Api::Proto::ResolutionRoute route;
  route.set_id("r1");
  route.set_name("Маршрут");
  // Route holds the name first and the id second, the reverse of the order they are set on the
  // message.
  core::zendra::box::Route record(route);
  EXPECT_EQ(record.first, "Маршрут");
  EXPECT_EQ(record.second, "r1");
}

}  // namespace
