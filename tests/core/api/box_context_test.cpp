// The signed-in connection and the box contexts it opens, against the
// loopback service. The process-wide caches keep what earlier tests of the
// process stored, so each test's boxes, organizations, participant ids,
// operator code and workflow ids are its own.

#include "core/api/box_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/authorized_context.h"
#include "core/api/box_operations.h"
#include "core/content/common/signer.h"
#include "core/domain/box/box.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using core::zendra::api::Api;
using core::zendra::api::AuthorizedContext;
using core::zendra::api::BoxContext;
using core::zendra::api::BoxOperations;
using core::zendra::api::info::AuthorizedContextInfo;
using core::zendra::api::info::Credentials;
using core::zendra::api::info::UnauthorizedContextInfo;
using core::zendra::id::BoxId;
using core::zendra::id::FnsParticipantId;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;
namespace kv = Zendra::Api::Proto::KeyValueStorage;

std::string MyUser() {
  proto::UserV2 user;
  user.set_id("user-1");
  // The id "user-1" is what the tests read back through a box context's MyUser and what the
  // colleague in the power of attorney test names as its second argument.
  user.set_extratext2("");
  user.set_extraflag4(false);
  return user.SerializeAsString();
}

std::string MyEmployee(bool administrator) {
  proto::Employees::Employee employee;
  // The employee's user is the same UserV2 that /V2/GetMyUser returns, copied by parsing its bytes
  // again.
  employee.mutable_user()->ParseFromString(MyUser());
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid("");
  // Only the administrator flag varies: the fixture scripts the false version for every test, and
  // a test that needs an administrator scripts the true one itself.
  permissions->set_isadministrator(administrator);
  permissions->set_documentaccesslevel(proto::UnknownDocumentAccessLevel);
  employee.set_position("Accountant");
  employee.set_canbeinvitedforchat(false);
  return employee.SerializeAsString();
}

// Gives the text of what() as a string, so a test can look for an error code inside a longer
// message with find.
std::string ErrorText(const std::exception& e) { return e.what(); }

class BoxContextTest : public ::testing::Test {
 protected:
  // These four replies cover what a signed-in connection and its box contexts may ask for. A test
  // that scripts one of these paths again gets its own replies instead, as the employee and user
  // failure tests rely on. The body runs after every member initializer, so MyOrganizations
  // already sees the ids it reads.
  BoxContextTest() {
    service.Script("GET", "/V2/GetMyUser", Reply::With(200, MyUser()));
    service.Script("GET", "/GetMyOrganizations", Reply::With(200, MyOrganizations()));
    service.Script("GET", "/GetRoamingOperators", Reply::With(200, Operators()));
    service.Script("GET", "/GetMyEmployee", Reply::With(200, MyEmployee(false)));
  }

  std::shared_ptr<Api> MakeApi() {
    // Each call makes a new HTTP client aimed at the loopback service, but every client shares the
    // fixture's one settings object.
    auto client = std::make_shared<UpdatableHttpClient>(settings);
    client->SetBaseUrl(service.url());
    return std::make_shared<Api>(client);
  }

  std::shared_ptr<AuthorizedContext> Connect() {
    // Each call builds a new Api and a login-type connection with a token and login/password
    // credentials, so nothing kept per connection carries over between calls, while the
    // process-wide caches do.
    return std::make_shared<AuthorizedContext>(MakeApi(), settings,
                                               AuthorizedContextInfo(UnauthorizedContextInfo(), "token",
                                                                     Credentials{"login", "password"}));
  }

  // Takes either a bare path or a path with its query, as in "/GetRoamingOperators?boxId=" plus a
  // box id.
  std::size_t Sent(const std::string& path) const { return service.sent(path); }

  // An organization with a box, one without, and a roaming one whose
  // operator is listed.
  std::string MyOrganizations() const {
    // The order is fixed because tests index the result as boxes[0], [1] and [2]. The second
    // organization gets no box and a participant id nobody else holds, so it can never be opened.
    // The third carries kParticipantC, whose id is built from kOperatorCode, which ties it to the
    // one operator Operators lists.
    proto::OrganizationList list;
    *list.add_organizations() = fixtures::OrganizationWithBox(api_test::NewId(), kParticipantA, kBoxA.c_str());
    *list.add_organizations() = fixtures::OrganizationWithBox(api_test::NewId(), api_test::NewParticipantId(), nullptr);
    *list.add_organizations() = fixtures::OrganizationWithBox(api_test::NewId(), kParticipantC, kBoxC.c_str(), true);
    return list.SerializeAsString();
  }

  std::string Operators() const {
    // One active operator whose id is kOperatorCode; its name is what the first test reads back
    // through the roaming box.
    proto::RoamingOperatorList list;
    auto* entry = list.add_roamingoperators();
    entry->set_id(kOperatorCode);
    entry->set_name("Roaming operator");
    entry->set_isactive(true);
    return list.SerializeAsString();
  }

  const std::string kBoxA = api_test::NewId();
  const std::string kBoxC = api_test::NewId();
  // Never appears in the organization list, so a box context can reach it only through /GetBox,
  // which the second test scripts.
  const std::string kForeignBox = api_test::NewId();
  const std::string kOperatorCode = api_test::NewOperatorCode();
  const std::string kParticipantA = api_test::NewParticipantId();
  const std::string kParticipantC = api_test::NewParticipantId(kOperatorCode);
  TestService service;
  // The same settings object goes to every client and connection the fixture makes; the settings
  // test checks that an update stays on it and does not reach the global settings.
  std::shared_ptr<HttpSettings> settings = std::make_shared<HttpSettings>();
};

TEST_F(BoxContextTest, TheUsersOrganizationsAreLoadedOnceAndOpenOnlyTheirBoxes) {
  auto connection = Connect();
  const auto& boxes = connection->GetMyOrganizations();
  // Three boxes in the order MyOrganizations gives them, including the organization that has none.
  ASSERT_EQ(3u, boxes.size());
  EXPECT_EQ(kBoxA, boxes[0]->GetBoxId().Text());
  EXPECT_TRUE(boxes[1]->GetBoxId().IsEmpty());
  // The roaming organization gets its operator, looked up through its own box.
  ASSERT_NE(nullptr, boxes[2]->GetRoamingOperator());
  EXPECT_EQ("Roaming operator", boxes[2]->GetRoamingOperator()->GetName());
  // The operator request carries the roaming organization's own box id, not the first box's.
  EXPECT_EQ(1u, Sent(std::string("/GetRoamingOperators?boxId=") + kBoxC));

  auto first = connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  auto second = connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  ASSERT_NE(nullptr, first);
  // Each call builds a new context, but both contexts share the connection's Api.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetApi(), second->GetApi());
  // The context holds the very Box object from the organization list, not a copy.
  EXPECT_EQ(boxes[0], first->GetBox());
  ASSERT_NE(nullptr, first->GetInfo().MyUser);
  EXPECT_EQ("user-1", first->GetInfo().MyUser->id);

  // By participant id without regard to case; the roaming box too.
  auto roaming = connection->GetBoxContextByFnsParticipantId(FnsParticipantId(api_test::LowerCase(kParticipantC)), 0);
  // The id was lowered before the lookup, so a match here shows that case is ignored.
  ASSERT_NE(nullptr, roaming);
  EXPECT_EQ(boxes[2], roaming->GetBox());
  // Three box openings and the organization list still cost a single request each for the
  // organizations and for the user.
  EXPECT_EQ(1u, Sent("/GetMyOrganizations"));
  EXPECT_EQ(1u, Sent("/V2/GetMyUser"));
  // The box list went into the process-wide cache.
  EXPECT_EQ(boxes[0], roaming->GetBoxById(BoxId(std::string_view(kBoxA)), 1));

  // All three are refused with the same access error: a box missing from the organization list, a
  // participant id nobody holds, and a null box. None of them reaches the service.
  for (auto open : std::vector<std::function<void()>>{
           [&] { connection->GetBoxContext(BoxId(std::string_view(kForeignBox)), 0); },
           [&] { connection->GetBoxContextByFnsParticipantId(FnsParticipantId(api_test::NewParticipantId()), 0); },
           [&] { connection->MakeBoxContext(nullptr, 0); }}) {
    try {
      open();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The error code is searched for inside what(), which may hold more text than the code
      // alone.
      EXPECT_NE(std::string::npos, ErrorText(e).find("E_ZENDRA_BOX_ACCESS_ERROR")) << e.what();
    }
  }
  // A box of another organization is not asked for with kind 0, even though
  // the service would give it.
  EXPECT_EQ(0u, Sent("/GetBox"));
}

TEST_F(BoxContextTest, OtherKindsTakeAnyBoxTheServiceGivesAndPassItsErrorsOn) {
  proto::Box foreign;
  foreign.set_boxid(kForeignBox);
  foreign.set_extratext2("");
  foreign.set_extratext6("");
  *foreign.mutable_organization() =
      fixtures::OrganizationWithBox(api_test::NewId(), api_test::NewParticipantId(), nullptr);
  // The first /GetBox reply is a 404 and the second a success, so the first opening fails and the
  // second one asks again and succeeds. A failed lookup is therefore not kept.
  service.Script("GET", "/GetBox", {Reply::With(404, "no box"), Reply::With(200, foreign.SerializeAsString())});
  auto connection = Connect();
  try {
    connection->GetBoxContext(BoxId(std::string_view(kForeignBox)), 1);
    FAIL() << "no exception";
  } catch (const WebException& e) {
    EXPECT_EQ(404, e.status);
  }
  auto context = connection->GetBoxContext(BoxId(std::string_view(kForeignBox)), 1);
  ASSERT_NE(nullptr, context);
  EXPECT_EQ(kForeignBox, context->GetBox()->GetBoxId().Text());
  // Kind 1 finds the box through /GetBox alone and never loads the organization list.
  EXPECT_EQ(0u, Sent("/GetMyOrganizations"));

  // The made-up employees of the diagnostics object: no request.
  auto administrator = context->GetMyEmployee();
  ASSERT_NE(nullptr, administrator);
  EXPECT_TRUE(administrator->permissions->IsAdministrator());
  // Kind 2 gives a made-up employee without administrator rights, again with no request.
  auto plain = connection->GetBoxContext(BoxId(std::string_view(kForeignBox)), 2);
  EXPECT_FALSE(plain->GetMyEmployee()->permissions->IsAdministrator());
  EXPECT_EQ(0u, Sent("/GetMyEmployee"));

  // Any other kind is refused when the employee is first asked for.
  auto wrong = connection->GetBoxContext(BoxId(std::string_view(kForeignBox)), 7);
  // The refusal is repeated on the second call rather than happening only once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      wrong->GetMyEmployee();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(std::string::npos, ErrorText(e).find("E_SESSIONINFO_WRONG_STATEMENT")) << e.what();
    }
  }
}

TEST_F(BoxContextTest, MyEmployeeIsAskedForOnceAndOnlyWhenNeeded) {
  // The first reply fails with a 500, and the next one makes an administrator.
  service.Script("GET", "/GetMyEmployee", {Reply::With(500, "down"), Reply::With(200, MyEmployee(true))});
  auto connection = Connect();
  // Opening the unused context and then a second one sends no employee request, so opening a
  // context never fetches the employee.
  auto unused = connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  auto context = connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  EXPECT_EQ(0u, Sent("/GetMyEmployee"));

  // Many threads ask at once; the failure is kept for this context.
  std::vector<std::future<void>> askers;
  // Eight threads ask at once, each gets the WebException, and only one request goes out.
  for (int i = 0; i < 8; ++i)
    askers.push_back(std::async(std::launch::async, [&] { EXPECT_THROW(context->GetMyEmployee(), WebException); }));
  for (auto& asker : askers) asker.get();
  // A later call on the same context throws the kept failure again and sends nothing.
  EXPECT_THROW(context->GetMyEmployee(), WebException);
  EXPECT_EQ(1u, Sent(std::string("/GetMyEmployee?boxId=") + kBoxA));

  // A new context asks again.
  auto fresh = connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  // The new context asks again and gets the second scripted reply, an administrator.
  EXPECT_TRUE(fresh->GetMyEmployee()->permissions->IsAdministrator());
  // Both calls give the same pointer, because the employee is kept per context once it has loaded.
  EXPECT_EQ(fresh->GetMyEmployee(), fresh->GetMyEmployee());
  // Two in all: the failed request of the first context and the successful one of the new context.
  EXPECT_EQ(2u, Sent("/GetMyEmployee"));
}

TEST_F(BoxContextTest, ReferenceDataIsMadeOnceFromMyEmployeeAndRetriedAfterAFailure) {
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200));  // an empty catalogue
  service.Script("GET", "/GetMyEmployee", Reply::With(503, "later"));
  // A kind 0 context, whose employee request fails with 503.
  auto context = Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Document types and reference data both need the employee, so both throw the employee
    // failure, and on both attempts. The document types are never requested.
    EXPECT_THROW(context->GetDocumentTypes(), WebException);
    EXPECT_THROW(context->GetReferenceData(), WebException);
  }
  EXPECT_EQ(1u, Sent("/GetMyEmployee"));  // the failure is kept, not asked again
  EXPECT_EQ(0u, Sent("/V2/GetDocumentTypes"));

  // Kind 1 uses the made-up administrator employee, so the reference data can be built without an
  // employee request.
  auto administrator = Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 1);
  const auto* made = administrator->GetReferenceData().get();
  ASSERT_NE(nullptr, made);
  // The second call gives the same object, so the reference data is built once per context.
  EXPECT_EQ(made, administrator->GetReferenceData().get());
  EXPECT_TRUE(administrator->GetDocumentTypes().empty());
  EXPECT_TRUE(administrator->GetFlatDocumentTypes().empty());
  // Three reads of the catalogue, through the reference data and both type lists, share one
  // /V2/GetDocumentTypes request.
  EXPECT_EQ(1u, Sent(std::string("/V2/GetDocumentTypes?boxId=") + kBoxA));
}

TEST_F(BoxContextTest, AFailedUserFetchFailsEveryBoxOpeningButNotTheRest) {
  // The user reply fails with a 500 and comes only after 100 ms, which lets the organization list
  // arrive first.
  service.Script("GET", "/V2/GetMyUser", Reply::With(500, "no user").After(std::chrono::milliseconds(100)));
  auto connection = Connect();
  // The organizations do not wait for the user.
  EXPECT_EQ(3u, connection->GetMyOrganizations().size());
  // Both openings fail with the user's 500, and only one user request ever goes out, so the
  // failure is kept for the connection.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
      ADD_FAILURE() << "no exception";
    } catch (const WebException& e) {
      EXPECT_EQ(500, e.status);
    }
  }
  // Asking the connection for the user directly throws the same kept failure.
  EXPECT_THROW(connection->GetMyUser(), WebException);
  EXPECT_EQ(1u, Sent("/V2/GetMyUser"));
}

TEST_F(BoxContextTest, ABoxContextOutlivesItsConnection) {
  auto connection = Connect();
  auto context = connection->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  // A copy of the context's record, taken while the connection still exists.
  auto record = context->GetInfo();
  connection.reset();
  // The lookup still succeeds with the connection gone, because the organization list filled the
  // process-wide cache.
  EXPECT_NE(nullptr, context->GetBoxById(BoxId(std::string_view(kBoxA)), 1));
  context.reset();
  // A copy of the record keeps what its deferred employee request needs.
  EXPECT_NE(nullptr, record.MyEmployee.get());
  // Nothing before the get above asked for the employee, so that one request went out after both
  // its context and its connection were released.
  EXPECT_EQ(1u, Sent("/GetMyEmployee"));
}

TEST_F(BoxContextTest, UpdatedSettingsReachTheConnectionsOwnSettingsOnly) {
  auto connection = Connect();
  HttpSettings update;
  update.SetVerifySslCertificate(false);
  // The update is applied to this connection's settings, which the fixture shares with its
  // clients.
  connection->UpdateHttpSettings(update);
  EXPECT_FALSE(connection->GetSettings()->GetVerifySslCertificate());
  EXPECT_TRUE(core::utils::http_transport::GlobalHttpSettings()->GetVerifySslCertificate());
}

TEST_F(BoxContextTest, ALoginSessionSignsWithTheBoxInnAndNeverAttachesAPowerOfAttorney) {
  auto context = Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);
  // A login session has no certificate, and its default signer carries none either, so no power of
  // attorney is ever attached.
  EXPECT_EQ(AuthorizedContextInfo::kLogin, context->GetAuthenticateType());
  EXPECT_EQ(nullptr, context->GetCertificate());
  EXPECT_FALSE(context->NeedToAttachPowerOfAttorney());
  ASSERT_NE(nullptr, context->GetDefaultSigner());
  EXPECT_EQ(nullptr, context->GetDefaultSigner()->Certificate);
  EXPECT_EQ("login", context->GetInfo().GetCredentials().Login);
}

TEST_F(BoxContextTest, APhysicalPersonsCertificateAttachesAPowerOfAttorneyToAnotherOrganizationsBox) {
  ztest::TestCa ca;
  // Issues a person's certificate from the test CA, putting the given value into the kInn
  // attribute as a numeric string.
  auto person = [&](const char* inn) {
    auto issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Person"},
                                         {ztest::oid::kInn, inn, ztest::StringType::Numeric},
                                         {ztest::oid::kSnils, "12345678901", ztest::StringType::Numeric}}));
    return std::make_shared<core::utils::crypto::Certificate>(issued.der.data(), issued.der.size());
  };
  // In the first case the box keeps its fixture INN, so the two differ and a power of attorney is
  // attached. In the second the box is rebuilt with the certificate's own INN, so none is
  // attached.
  const struct {
    const char* certificateInn;
    bool attach;
  } cases[] = {{"500100732259", true}, {"007700000001", false}};
  for (const auto& c : cases) {
    auto certificate = person(c.certificateInn);
    // A certificate-type connection, which has no login or password.
    auto connection = std::make_shared<AuthorizedContext>(
        MakeApi(), settings, AuthorizedContextInfo(UnauthorizedContextInfo(), "token", certificate));
    // The box's own INN equal to the certificate's: no power of attorney.
    auto box = core::zendra::box::MakeBoxFromOrganization(
        fixtures::OrganizationWithBox("eeeeeeee-0000-0000-0000-000000000000", "2BM-EEE", kBoxA.c_str()));
    // Only the second case replaces the box with one whose organization INN equals the
    // certificate's.
    if (!c.attach) {
      auto organization =
          fixtures::OrganizationWithBox("eeeeeeee-0000-0000-0000-000000000000", "2BM-EEE", kBoxA.c_str());
      organization.set_inn(c.certificateInn);
      box = core::zendra::box::MakeBoxFromOrganization(organization);
    }
    // MakeBoxContext takes a box built here, not one from the organization list.
    auto context = connection->MakeBoxContext(box, 0);
    EXPECT_EQ(c.attach, context->NeedToAttachPowerOfAttorney()) << c.certificateInn;
    EXPECT_EQ(certificate, context->GetCertificate());
    EXPECT_EQ(certificate, context->GetDefaultSigner()->Certificate);
    // A certificate session keeps the certificate on the context and on its default signer, and
    // its login is empty.
    EXPECT_EQ("", context->GetInfo().GetCredentials().Login);
  }
}

TEST_F(BoxContextTest, APowerOfAttorneyIsPrevalidatedOnlyForTheSignedInUsersCertificate) {
  proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult result;
  result.mutable_validationstatus()->set_statustext("valid");
  // A valid result for any prevalidation request, until the last step scripts a failure.
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(200, result.SerializeAsString()));
  ztest::TestCa ca;
  const auto issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Confidant"}}));
  auto certificate = std::make_shared<core::utils::crypto::Certificate>(issued.der.data(), issued.der.size());
  auto withCertificate = std::make_shared<AuthorizedContext>(
      MakeApi(), settings, AuthorizedContextInfo(UnauthorizedContextInfo(), "token", certificate));
  proto::UserV2 me;
  me.ParseFromString(MyUser());
  // The signed-in user, built from the same bytes that /V2/GetMyUser returns.
  auto signedIn = std::make_shared<core::zendra::user::User>(me);
  proto::OrganizationUser colleague;
  colleague.set_id("user-2");
  // A different user, "user-2".
  auto other = std::make_shared<core::zendra::user::User>(colleague, "user-1");
  // The second value comes back as issuerInn in the request query.
  const core::zendra::power_of_attorney::POAId id("reg 1", "7700000001");

  // Two cases give a null result with no request: a login session, and a certificate session asked
  // about another user.
  BoxOperations login(Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 0));
  EXPECT_EQ(nullptr, login.PrevalidatePowerOfAttorneyAsync(signedIn, id).get());
  BoxOperations operations(withCertificate->GetBoxContext(BoxId(std::string_view(kBoxA)), 0));
  EXPECT_EQ(nullptr, operations.PrevalidatePowerOfAttorneyAsync(other, id).get());
  EXPECT_EQ(0u, Sent("/PrevalidatePowerOfAttorney"));

  // Only a certificate session asked about the signed-in user sends a request.
  auto prevalidation = operations.PrevalidatePowerOfAttorneyAsync(signedIn, id).get();
  ASSERT_NE(nullptr, prevalidation);
  ASSERT_EQ(1u, Sent("/PrevalidatePowerOfAttorney"));
  Received sent;
  // Keeps the last request whose target starts with the prevalidation path.
  for (const auto& request : service.requests())
    if (request.target.rfind("/PrevalidatePowerOfAttorney", 0) == 0) sent = request;
  EXPECT_NE(std::string::npos, sent.target.find(std::string("boxId=") + kBoxA)) << sent.target;
  EXPECT_NE(std::string::npos, sent.target.find("issuerInn=7700000001")) << sent.target;
  proto::PowersOfAttorney::PowerOfAttorneyPrevalidateRequest request;
  ASSERT_TRUE(request.ParseFromString(sent.body));
  // The request identifies the confidant certificate by its thumbprint and leaves out the
  // certificate bytes.
  EXPECT_EQ(issued.thumbprint, request.confidantcertificate().certificatethumbprint());
  EXPECT_FALSE(request.confidantcertificate().has_certificatecontent());

  // A service failure reaches the caller as a WebException thrown from the future's get.
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(500, "down"));
  EXPECT_THROW(operations.PrevalidatePowerOfAttorneyAsync(signedIn, id).get(), WebException);
}

TEST_F(BoxContextTest, AWorkflowParticipantSettingIsTheFirstOfItsTypeOrTheDefault) {
  // Two fresh workflow ids: only `listed` appears in the settings reply.
  const int listed = api_test::NewWorkflowId();
  const int unlisted = api_test::NewWorkflowId();
  proto::Workflows::DocumentWorkflowSettingsList list;
  auto* workflow = list.add_workflowsettings();
  workflow->set_workflowid(listed);
  auto* first = workflow->add_participants();
  // Both participants have type 1, and only the first sets a response behavior, so a match on type
  // 1 must be the first one.
  first->set_participanttype(proto::Workflows::ParticipantType(1));
  first->set_responsebehavior(proto::Workflows::ResponseBehavior_2);
  auto* second = workflow->add_participants();
  second->set_participanttype(proto::Workflows::ParticipantType(1));
  // SerializePartialAsString writes the message without the initialization check that
  // SerializeAsString makes.
  service.Script("GET", "/GetWorkflowsSettings", Reply::With(200, list.SerializePartialAsString()));
  auto context = Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);

  // This lookup and the one for type 2 share a single settings request. Type 2 is absent, so it
  // gets a default setting with no participant type.
  EXPECT_EQ(2, context->GetWorkflowParticipantSetting(listed, 1).responsebehavior());
  const auto none = context->GetWorkflowParticipantSetting(listed, 2);
  EXPECT_FALSE(none.has_participanttype());
  EXPECT_FALSE(context->GetWorkflowParticipantSetting(unlisted, 1).has_participanttype());
  EXPECT_EQ(2u, Sent("/GetWorkflowsSettings"));  // a missing workflow is asked for again
}

// A key-value store that keeps its entries, records each batch's keys, can
// answer one key it was not asked for, and can fail one batch.
struct KeyValueStore {
  // Both handlers take this lock before touching any field; the tests read the fields only after
  // their calls have returned.
  std::mutex lock;
  std::map<std::string, std::string> entries;
  // One inner vector per request, holding its keys in the order the request carried them.
  std::vector<std::vector<std::string>> getBatches;
  std::vector<std::vector<std::string>> putBatches;
  // When not empty, each get reply also carries this key with the value "unasked".
  std::string unasked;
  int failingGet = 0;  // 1-based; 0 never

  void Install(TestService& service) {
    // `call` is compared with failingGet, so the batch is recorded in getBatches before it is made
    // to fail. A failed batch therefore still counts in getBatches.
    service.Handle("POST", "/V2/KeyValueStorageGet", [this](const Received& request, std::size_t call) {
      kv::KeyValueStorageApiGetRequest asked;
      asked.ParseFromString(request.body);
      std::lock_guard guard(lock);
      getBatches.emplace_back(asked.keys().begin(), asked.keys().end());
      if (static_cast<int>(call) == failingGet) return Reply::With(500, "batch failed");
      kv::KeyValueStorageApiGetResponse reply;
      // Only keys the store holds are answered, and a missing key is simply absent from the reply.
      for (const auto& key : asked.keys()) {
        auto found = entries.find(key);
        if (found == entries.end()) continue;
        auto* entry = reply.add_entries();
        entry->set_key(key);
        entry->set_value(found->second);
      }
      if (!unasked.empty()) {
        auto* entry = reply.add_entries();
        entry->set_key(unasked);
        entry->set_value("unasked");
      }
      return Reply::With(200, reply.SerializeAsString());
    });
    service.Handle("POST", "/V2/KeyValueStoragePut", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiPutRequest put;
      put.ParseFromString(request.body);
      std::lock_guard guard(lock);
      putBatches.emplace_back();
      for (const auto& entry : put.entries()) {
        putBatches.back().push_back(entry.key());
        // A later put of the same key overwrites the value.
        entries[entry.key()] = entry.value();
      }
      return Reply::With(200);
    });
  }
};

// Pads to three digits so that string order matches numeric order for 0 to 999: "key099" sorts
// before "key100", where unpadded "key99" would sort after "key100".
std::string Key(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "key%03d", i);
  return text;
}

// A std::map, so its keys are visited in the order Key gives them.
std::map<std::string, std::string> Keys(int count, const std::string& value) {
  std::map<std::string, std::string> keys;
  for (int i = 0; i < count; ++i) keys[Key(i)] = value;
  return keys;
}

// The size of each batch, in send order.
std::vector<std::size_t> Sizes(const std::vector<std::vector<std::string>>& batches) {
  std::vector<std::size_t> sizes;
  for (const auto& batch : batches) sizes.push_back(batch.size());
  return sizes;
}

TEST_F(BoxContextTest, KeyValueStorageGoesInBatchesOfAHundredInKeyOrder) {
  KeyValueStore store;
  store.Install(service);
  auto context = Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);

  // 101 keys go out as one full batch of 100 and one of 1, and the one left over is the last in
  // key order, key100.
  context->KeyValueStoragePut(Keys(101, "stored"));
  EXPECT_EQ((std::vector<std::size_t>{100, 1}), Sizes(store.putBatches));
  EXPECT_EQ(Key(100), store.putBatches[1][0]);

  // 250 keys, of which the service knows 101; one it was not asked for
  // comes back too and is ignored.
  store.unasked = "zzz-not-asked";
  // 250 keys give batches of 100, 100 and 50, running in key order from key000 to key249.
  auto values = Keys(250, "kept");
  context->KeyValueStorageGet(values);
  EXPECT_EQ((std::vector<std::size_t>{100, 100, 50}), Sizes(store.getBatches));
  EXPECT_EQ(Key(0), store.getBatches[0][0]);
  EXPECT_EQ(Key(249), store.getBatches[2][49]);
  // The map keeps its 250 keys: the key nobody asked for is not added, key100 takes the stored
  // value, and key101, unknown to the service, keeps the caller's value.
  EXPECT_EQ(250u, values.size());
  EXPECT_EQ(0u, values.count("zzz-not-asked"));
  EXPECT_EQ("stored", values[Key(100)]);
  EXPECT_EQ("kept", values[Key(101)]);

  std::map<std::string, std::string> none;
  // Empty maps send no request at all, for either reading or writing.
  const auto requests = service.request_count();
  context->KeyValueStorageGet(none);
  context->KeyValueStoragePut(none);
  EXPECT_EQ(requests, service.request_count());
}

TEST_F(BoxContextTest, AFailingKeyValueBatchEndsTheReadAfterMergingTheBatchesBeforeIt) {
  KeyValueStore store;
  store.Install(service);
  // The service holds all 250 keys, and its second get batch fails.
  store.entries = Keys(250, "stored");
  store.failingGet = 2;
  auto context = Connect()->GetBoxContext(BoxId(std::string_view(kBoxA)), 0);

  auto values = Keys(250, "kept");
  EXPECT_THROW(context->KeyValueStorageGet(values), WebException);
  EXPECT_EQ(2u, store.getBatches.size());  // the third batch is not sent
  // key099 came in the first batch and was merged. key100 was in the failed second batch and
  // key249 in the third, which was never sent, so both keep the caller's value.
  EXPECT_EQ("stored", values[Key(99)]);
  EXPECT_EQ("kept", values[Key(100)]);
  EXPECT_EQ("kept", values[Key(249)]);
}

}  // namespace
