// An employee's powers of attorney as a host script manages them, late-bound:
// the current employee's (MyEmployee) and any employee's (AdminTools) list,
// add, make default and remove, each one request naming the box, the user
// and the power of attorney; and the arguments that are not our objects.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/details/own_object.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/poa/power_of_attorney.h"
#include "posting_fixtures.h"
#include "support/foreign_dispatch.h"
#include "support/message_fixtures.h"
#include "tests/objects/tasks/admin_fixtures.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"

namespace {

using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace epoa = Zendra::Api::Proto::Employees::PowersOfAttorney;

// Issuer INN shared by every power of attorney in these tests, so each one is identified by its
// number alone.
constexpr char kInn[] = "7700000001";

// Builds the service's message for one employee power of attorney: the fixture's description of
// (number, kInn) plus the default flag.
epoa::EmployeePowerOfAttorney Employed(const std::string& number, bool isDefault) {
  epoa::EmployeePowerOfAttorney message;
  *message.mutable_powerofattorney() = fixtures::PowerOfAttorneyDescription(number, kInn);
  message.set_isdefault(isDefault);
  return message;
}

Reply EmployedReply(const std::string& number, bool isDefault) {
  return Reply::With(200, Employed(number, isDefault).SerializeAsString());
}

// Another server's object that claims IPowerOfAttorney and IEmployeeInfo:
// only our own check stands between it and a cast.
class Foreign : public ztest::ForeignDispatch {
 public:
  Foreign() : ForeignDispatch({IID_IPowerOfAttorney, IID_IEmployeeInfo}) {}
};

class EmployeePowersOfAttorney : public ::testing::Test, protected admin_test::Session {
 protected:
  // Opens MyEmployee and the admin tools from the session's box, then loads the employees list
  // from scripted replies so that item 1 can serve as the colleague.
  EmployeePowersOfAttorney() : admin_test::Session(true) {
    myEmployee = box.Get(u"MyEmployee").Object();
    tools = box.Call(u"CreateAdminTools").Object();
    service.Script("GET", "/GetOrganizationUsers",
                   Reply::With(200, reference_data_test::UsersReply({"user-1", "user-2"})));
    service.Script("GET", "/GetEmployees", Reply::With(200, reference_data_test::EmployeesReply({"user-1", "user-2"})));
    const CallResult employees = box.Call(u"GetEmployees");
    EXPECT_TRUE(employees.ok()) << employees;
    colleague = employees.Object().Call(u"GetItem", {1}).Object();
  }

  // A power of attorney object as the host holds one (from a list, a
  // registration, ...).
  LateBoundObject Held(const std::string& number) const {
    return LateBoundObject(
        CPowerOfAttorney::Wrap(std::make_shared<PowerOfAttorney>(POAId(number, kInn)), poaContext).p);
  }

  // A box context aimed at this fixture's service, for the objects Held builds.
  const std::shared_ptr<core::zendra::api::BoxContext> poaContext = posting_fixtures::MakeContext(service.url());
  LateBoundObject myEmployee;
  LateBoundObject tools;
  LateBoundObject colleague;  // user-2
};

// The list in the reply's order; each item reads its flag and its power of
// attorney, and under a login session it has no prevalidation.
TEST_F(EmployeePowersOfAttorney, ListsComeInTheRepliesOrderForTheNamedUser) {
  epoa::EmployeePowerOfAttorneyList list;
  *list.add_powersofattorney() = Employed("77-1", false);
  *list.add_powersofattorney() = Employed("77-2", true);
  service.Script("GET", "/GetEmployeePowersOfAttorney", Reply::With(200, list.SerializeAsString()));

  // Each case pairs a call with the userid and onlyactual values its request must carry.
  struct Case {
    const char* name;
    std::function<CallResult()> call;
    const char* user;
    const char* onlyActual;
  };
  // Leaving the flag out sends onlyactual=true; false, or 0 from AdminTools, sends false.
  // MyEmployee names user-1 and AdminTools names the colleague, user-2.
  const Case cases[] = {
      {"MyEmployee, flag left out", [&] { return myEmployee.Call(u"GetPowersOfAttorney"); }, "user-1", "true"},
      {"MyEmployee, false", [&] { return myEmployee.Call(u"GetPowersOfAttorney", {false}); }, "user-1", "false"},
      {"AdminTools, flag left out", [&] { return tools.Call(u"GetEmployeePowersOfAttorney", {colleague}); }, "user-2",
       "true"},
      {"AdminTools, 0",
       [&] {
         return tools.Call(u"GetEmployeePowersOfAttorney", {colleague, 0});
       },
       "user-2", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sent accumulates across cases, so each case checks for exactly one new request past the
    // earlier count.
    const std::size_t before = Sent("/GetEmployeePowersOfAttorney").size();
    const CallResult listed = c.call();
    ASSERT_TRUE(listed.ok()) << listed;
    const auto sent = Sent("/GetEmployeePowersOfAttorney");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().target, std::string("/GetEmployeePowersOfAttorney?boxid=") + admin_test::kBox +
                                      "&userid=" + c.user + "&onlyactual=" + c.onlyActual);
    const LateBoundObject items = listed.Object();
    ASSERT_EQ(items.Get(u"Count").Long(), 2);
    // IsDefault is read as VT_I4: 0 for a false flag in the reply and -1 for a true one.
    const std::pair<const char16_t*, LONG> expected[] = {{u"77-1", 0}, {u"77-2", -1}};
    for (LONG i = 0; i < 2; ++i) {
      const LateBoundObject item = items.Call(u"GetItem", {static_cast<int>(i)}).Object();
      const CallResult isDefault = item.Get(u"IsDefault");
      EXPECT_EQ(isDefault.vt(), VT_I4);
      EXPECT_EQ(isDefault.Long(), expected[i].second);
      const LateBoundObject held = item.Get(u"PowerOfAttorney").Object();
      ASSERT_TRUE(held);
      // The same child at every read.
      EXPECT_EQ(item.Get(u"PowerOfAttorney").Object().get(), held.get());
      // OwnObject yields null for an object that is not ours; here it must be ours and hold the
      // model whose id is the listed number and kInn.
      const auto* own = OwnObject<CPowerOfAttorney>(held.get());
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->GetModel()->GetId(), POAId(zn1cutils::utf16_to_utf8(expected[i].first), kInn));
      const CallResult prevalidation = item.Get(u"Prevalidation");
      ASSERT_TRUE(prevalidation.ok()) << prevalidation;
      EXPECT_EQ(prevalidation.vt(), VT_EMPTY);
    }
  }
  // An empty list reply gives a collection whose Count is 0.
  service.Script("GET", "/GetEmployeePowersOfAttorney",
                 Reply::With(200, epoa::EmployeePowerOfAttorneyList().SerializeAsString()));
  EXPECT_EQ(myEmployee.Call(u"GetPowersOfAttorney").Object().Get(u"Count").Long(), 0);
}

// Add, make default and remove: one POST each, naming the user and the
// power of attorney; the answers become employee powers of attorney.
TEST_F(EmployeePowersOfAttorney, AddUpdateAndDeleteNameTheUserAndThePowerOfAttorney) {
  service.Script("POST", "/AddEmployeePowerOfAttorney", EmployedReply("77-1", false));
  service.Script("POST", "/UpdateEmployeePowerOfAttorney", EmployedReply("77-1", true));
  service.Script("POST", "/DeleteEmployeePowerOfAttorney", Reply::With(200));
  const LateBoundObject held = Held("77-1");

  struct Case {
    const char* name;
    std::function<CallResult()> call;
    const char* path;
    const char* user;
    LONG isDefault;  // of the employee power of attorney returned; 1 for none
    const char16_t* context;
  };
  const Case cases[] = {
      {"MyEmployee.AddPowerOfAttorney", [&] { return myEmployee.Call(u"AddPowerOfAttorney", {held}); },
       "/AddEmployeePowerOfAttorney", "user-1", 0, u"MyEmployee.AddPowerOfAttorney"},
      {"MyEmployee.SetDefaultPowerOfAttorney", [&] { return myEmployee.Call(u"SetDefaultPowerOfAttorney", {held}); },
       "/UpdateEmployeePowerOfAttorney", "user-1", -1, u"MyEmployee.SetDefaultPowerOfAttorney"},
      {"MyEmployee.RemovePowerOfAttorney", [&] { return myEmployee.Call(u"RemovePowerOfAttorney", {held}); },
       "/DeleteEmployeePowerOfAttorney", "user-1", 1, u"MyEmployee.DeletePowerOfAttorney"},
      {"AdminTools.AddPowerOfAttorneyToEmployee",
       [&] {
         return tools.Call(u"AddPowerOfAttorneyToEmployee", {colleague, held});
       },
       "/AddEmployeePowerOfAttorney", "user-2", 0, u"AdminTools.AddPowerOfAttorneyToEmployee"},
      {"AdminTools.SetDefaultPowerOfAttorney",
       [&] {
         return tools.Call(u"SetDefaultPowerOfAttorney", {colleague, held});
       },
       "/UpdateEmployeePowerOfAttorney", "user-2", -1, u"AdminTools.SetDefaultPowerOfAttorney"},
      {"AdminTools.RemovePowerOfAttorney",
       [&] {
         return tools.Call(u"RemovePowerOfAttorney", {colleague, held});
       },
       "/DeleteEmployeePowerOfAttorney", "user-2", 1, u"AdminTools.RemovePowerOfAttorney"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Sent(c.path).size();
    const CallResult done = c.call();
    ASSERT_TRUE(done.ok()) << done;
    const auto sent = Sent(c.path);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().method, "POST");
    // The query names the box, the user, and the held object's registration number and issuer INN,
    // in this order.
    EXPECT_EQ(sent.back().target, std::string(c.path) + "?boxid=" + admin_test::kBox + "&userid=" + c.user +
                                      "&registrationNumber=77-1&issuerInn=" + kInn);
    // Only the update carries a body that is checked: an EmployeePowerOfAttorneyToUpdate whose
    // patch sets isdefault to true.
    if (std::string(c.path) == "/UpdateEmployeePowerOfAttorney") {
      epoa::EmployeePowerOfAttorneyToUpdate update;
      ASSERT_TRUE(update.ParseFromString(sent.back().body));
      EXPECT_TRUE(update.isdefaultpatch().isdefault());
    }
    // Remove returns nothing, while Add and SetDefault return a new object whose IsDefault comes
    // from the reply: 0 for Add and -1 for SetDefault.
    if (c.isDefault == 1) {
      EXPECT_EQ(done.vt(), VT_EMPTY);
    } else {
      const LateBoundObject returned = done.Object();
      ASSERT_TRUE(returned);
      EXPECT_EQ(returned.Get(u"IsDefault").Long(), c.isDefault);
      EXPECT_TRUE(returned.Get(u"PowerOfAttorney").Object());
    }
    // A failing service is reported under the member's context.
    service.Script("POST", c.path, Reply::With(500, "down"));
    const CallResult failed = c.call();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.source, c.context);
    // The success reply is restored because the AdminTools cases reuse the paths of the MyEmployee
    // cases.
    service.Script("POST", c.path,
                   std::string(c.path) == "/DeleteEmployeePowerOfAttorney"
                       ? Reply::With(200)
                       : EmployedReply("77-1", std::string(c.path) == "/UpdateEmployeePowerOfAttorney"));
  }
}

// A power of attorney or employee that is not one of our objects sends
// nothing: a foreign one E_INTERFACE_CAST, a null one E_POINTER.
TEST_F(EmployeePowersOfAttorney, ArgumentsThatAreNotOurObjectsAreRefusedBeforeAnyRequest) {
  Foreign foreign;
  // Both go through the call as IDispatch arguments: one points at the foreign object and one is
  // null.
  IDispatch* const other = &foreign;
  IDispatch* const none = nullptr;
  const LateBoundObject held = Held("77-1");
  struct Case {
    const char* name;
    std::function<CallResult()> call;
    HRESULT error;
    const char16_t* context;
  };
  // Each refusal carries its own code, a foreign argument kInterfaceCast and a null one E_POINTER,
  // with the member's context as source, whether the bad argument is the employee or the power of
  // attorney.
  const Case cases[] = {
      {"foreign to Add", [&] { return myEmployee.Call(u"AddPowerOfAttorney", {other}); }, admin_test::kInterfaceCast,
       u"MyEmployee.AddPowerOfAttorney"},
      {"null to Add", [&] { return myEmployee.Call(u"AddPowerOfAttorney", {none}); }, E_POINTER,
       u"MyEmployee.AddPowerOfAttorney"},
      {"foreign to SetDefault", [&] { return myEmployee.Call(u"SetDefaultPowerOfAttorney", {other}); },
       admin_test::kInterfaceCast, u"MyEmployee.SetDefaultPowerOfAttorney"},
      {"null to Remove", [&] { return myEmployee.Call(u"RemovePowerOfAttorney", {none}); }, E_POINTER,
       u"MyEmployee.DeletePowerOfAttorney"},
      {"foreign to Remove", [&] { return myEmployee.Call(u"RemovePowerOfAttorney", {other}); },
       admin_test::kInterfaceCast, u"MyEmployee.DeletePowerOfAttorney"},
      {"foreign power of attorney to the tools",
       [&] {
         return tools.Call(u"AddPowerOfAttorneyToEmployee", {colleague, other});
       },
       admin_test::kInterfaceCast, u"AdminTools.AddPowerOfAttorneyToEmployee"},
      {"null power of attorney to the tools",
       [&] {
         return tools.Call(u"SetDefaultPowerOfAttorney", {colleague, none});
       },
       E_POINTER, u"AdminTools.SetDefaultPowerOfAttorney"},
      {"foreign employee to the tools",
       [&] {
         return tools.Call(u"RemovePowerOfAttorney", {other, held});
       },
       admin_test::kInterfaceCast, u"AdminTools.RemovePowerOfAttorney"},
      {"null employee to the tools", [&] { return tools.Call(u"GetEmployeePowersOfAttorney", {none}); }, E_POINTER,
       u"AdminTools.GetEmployeePowersOfAttorney"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CallResult refused = c.call();
    EXPECT_EQ(refused.error(), c.error) << refused;
    EXPECT_EQ(refused.source, c.context);
  }
  // No case reached the service: every path stayed without requests.
  for (const char* path : {"/AddEmployeePowerOfAttorney", "/UpdateEmployeePowerOfAttorney",
                           "/DeleteEmployeePowerOfAttorney", "/GetEmployeePowersOfAttorney"})
    EXPECT_TRUE(Sent(path).empty()) << path;
  EXPECT_EQ(foreign.count, 1u);
}

}  // namespace
