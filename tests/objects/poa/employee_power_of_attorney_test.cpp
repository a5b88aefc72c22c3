// An employee's power of attorney as a host script reads it, late-bound: its
// prevalidation, made anew at every read, and a prevalidation that failed;
// and what the scalar getters of these objects do with a null out pointer.

#include "core/api/employee_power_of_attorney.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/domain/power_of_attorney/registration_result.h"
#include "core/domain/user/user.h"
#include "crypto/certificate.h"
#include "objects/poa/employee_power_of_attorney.h"
#include "objects/poa/power_of_attorney_registration.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/message_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/posting/posting_fixtures.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

// Each test scripts the prevalidation reply before calling Make, because Make starts the
// prevalidation at once.
class EmployeePowerOfAttorneyTest : public ::testing::Test {
 protected:
  // An employee power of attorney of the signed-in user under a certificate
  // session: its prevalidation starts at once.
  ATL::CComPtr<IEmployeePowerOfAttorney> Make(bool isDefault) {
    proto::Employees::PowersOfAttorney::EmployeePowerOfAttorney message;
    *message.mutable_powerofattorney() = fixtures::PowerOfAttorneyDescription("77-1", "7700000001");
    // The flag comes back from IsDefault as -1 (VARIANT_TRUE) or 0.
    message.set_isdefault(isDefault);
    proto::UserV2 user;
    user.set_id("user-1");
    user.set_extratext2("");
    user.set_extraflag4(false);
    auto model = std::make_shared<core::zendra::power_of_attorney::EmployeePowerOfAttorney>(
        message, context, std::make_shared<core::zendra::user::User>(user));
    // Wraps the domain model for late-bound use under the same box context.
    return CEmployeePowerOfAttorney::Wrap(std::move(model), context);
  }

  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}));
  // Members are built in declaration order: service and issued must already exist here, because
  // this line uses service.url() and issued.der.
  std::shared_ptr<core::zendra::api::BoxContext> context = posting_fixtures::MakeContext(
      service.url(), std::make_shared<core::utils::crypto::Certificate>(issued.der.data(), issued.der.size()));
};

TEST_F(EmployeePowerOfAttorneyTest, EveryReadOfThePrevalidationMakesANewObject) {
  proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult result;
  result.mutable_validationstatus()->set_statuscode(proto::PowersOfAttorney::IsValid);
  result.mutable_validationstatus()->set_statustext("valid");
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(200, result.SerializeAsString()));
  const LateBoundObject employee(Make(true).p);
  // -1 is VARIANT_TRUE, the COM form of true.
  EXPECT_EQ(employee.Get(u"IsDefault").Long(), -1);

  const CallResult first = employee.Get(u"Prevalidation");
  const CallResult second = employee.Get(u"Prevalidation");
  ASSERT_EQ(first.vt(), VT_DISPATCH) << first;
  ASSERT_EQ(second.vt(), VT_DISPATCH) << second;
  // Two reads give two distinct objects, yet the request count at the end is 1. Each read wraps
  // the result of a single prevalidation anew.
  EXPECT_NE(first.value.pdispVal, second.value.pdispVal);
  for (const CallResult* read : {&first, &second}) {
    const LateBoundObject status = read->Object().Get(u"Status").Object();
    ASSERT_TRUE(status);
    // The status code IsValid is read as the text "Valid", next to the service's own status text.
    EXPECT_EQ(status.Get(u"Id").Text(), u"Valid");
    EXPECT_EQ(status.Get(u"Text").Text(), u"valid");
  }
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(EmployeePowerOfAttorneyTest, AFailedPrevalidationFailsEveryRead) {
  // A 500 reply makes the prevalidation fail.
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(500, "down"));
  const LateBoundObject employee(Make(false).p);
  EXPECT_EQ(employee.Get(u"IsDefault").Long(), 0);
  // The failure is reported on every read, not only the first.
  for (int read = 0; read < 2; ++read) {
    const CallResult failed = employee.Get(u"Prevalidation");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.source, u"EmployeePowerOfAttorney.Prevalidation");
  }
  // The power of attorney is there all the same.
  EXPECT_TRUE(employee.Get(u"PowerOfAttorney").Object());
}

TEST_F(EmployeePowerOfAttorneyTest, NullOutPointersAreRefused) {
  // Scripted so the prevalidation that Make starts receives a reply.
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(500, "down"));
  const ATL::CComPtr<IEmployeePowerOfAttorney> employee = Make(false);
  EXPECT_EQ(employee->get_IsDefault(nullptr), E_POINTER);
  EXPECT_EQ(employee->get_PowerOfAttorney(nullptr), E_POINTER);
  EXPECT_EQ(employee->get_Prevalidation(nullptr), E_POINTER);
  // Only a read waits for the prevalidation, which must not outlive the test.
  ATL::CComVariant prevalidation;
  // Only the absence of E_POINTER is checked; the scripted 500 makes the call fail with a
  // different error.
  EXPECT_NE(employee->get_Prevalidation(&prevalidation), E_POINTER);
}

// The ids the host's scripts are bound to.
TEST_F(EmployeePowerOfAttorneyTest, MembersKeepTheirIds) {
  proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult result;
  // Only the status text is set, which is enough for a Prevalidation object to exist and list its
  // Status member.
  result.mutable_validationstatus()->set_statustext("valid");
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(200, result.SerializeAsString()));
  const LateBoundObject employee(Make(false).p);
  views_test::ExpectMemberIds(employee, {{u"IsDefault"}, {u"PowerOfAttorney"}, {u"Prevalidation"}});
  views_test::ExpectMemberIds(employee.Get(u"Prevalidation").Object(), {{u"Status"}});
  const LateBoundObject registration(
      CPowerOfAttorneyRegistrationResult::Wrap(
          std::make_shared<core::zendra::power_of_attorney::RegistrationResult>(std::make_pair("1", "x")), context)
          .p);
  views_test::ExpectMemberIds(registration, {{u"Status"}, {u"PowerOfAttorney"}, {u"Errors"}});
}

}  // namespace
