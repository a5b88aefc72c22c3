// A whole session as the host's scripts drive it, late-bound: the root object
// signs in against the loopback service, the connection lists and opens
// boxes, and the boxes show their card, reference data and current employee.
// The root object is made in process, so that its usage events reach the
// recording sink of this program's telemetry client.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"
#include "zendra/api/proto/organizations/organizations.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;
namespace kv = Zendra::Api::Proto::KeyValueStorage;

// Box A comes from the shared organization fixture and is the box that Box() opens by default; box
// B belongs to the second organization, which Organizations() builds here.
constexpr char kBoxA[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
constexpr char kBoxB[] = "22222222-3333-4444-5555-666666666666";
// Organization A's participant id: lookups by participant id are expected to find A both with this
// spelling and when it is written in lower case.
constexpr char kParticipantA[] = "2BM-6671000001-ABC";
// The error that box lookups and GetUserPermissions are expected to return when no box or user
// matches what was asked for.
constexpr HRESULT kBoxAccess = static_cast<HRESULT>(0x80040468u);

// Late-bound calls take UTF-16 text, so ids and URLs written here as UTF-8 pass through this
// before they reach a call.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// Body of the /GetMyOrganizations reply, with A first and B second; GetOrganizationList's items
// are expected in this order. A is the shared fixture, filled out with the card fields the box
// test reads back; B is a minimal organization with the single box kBoxB.
std::string Organizations() {
  proto::OrganizationList list;
  proto::Organization a = views_test::Organization();
  a.set_kpp("667101001");
  a.set_fnsparticipantid(kParticipantA);
  a.set_fnsregistrationdate("2020-12-31");
  a.set_counteragentscope(proto::AllOrganizations);
  // This assumes the shared fixture gives A at least one box. The flag set here is why box A's
  // EncryptedDocumentsAllowed reads -1 while box B's reads 0.
  a.mutable_boxes(0)->set_encrypteddocumentsallowed(true);
  *list.add_organizations() = a;

  proto::Organization b;
  b.set_orgid("bbbbbbbb-0000-0000-0000-000000000000");
  b.set_inn("7700000002");
  b.set_shortname("АО Василёк");
  b.set_counteragentscope(proto::AllOrganizations);
  // The field is set but empty, and B's box is still expected to report IsLiquidated as -1, so the
  // field being present is what counts, not its text.
  b.set_liquidation("");
  auto* box = b.add_boxes();
  box->set_boxid(kBoxB);
  box->set_extratext2("");
  box->set_extratext6("");
  *list.add_organizations() = b;
  return list.SerializeAsString();
}

// The current user served by /V2/GetMyUser; the same message is also embedded in every employee
// record, with a fixed first name.
proto::UserV2 UserMessage(const std::string& id, const std::string& lastName) {
  proto::UserV2 user;
  user.set_id(id);
  user.set_extratext2("");
  user.set_extraflag4(false);
  user.mutable_fullname()->set_lastname(lastName);
  user.mutable_fullname()->set_firstname("Иван");
  return user;
}

// An employee in views_test::kSales with access to all documents. Only the user id, the position
// and the administrator flag vary, and they feed /GetMyEmployee and the administrator's employee
// page.
proto::Employees::Employee EmployeeMessage(const std::string& userId, const std::string& position,
                                           bool administrator = false) {
  proto::Employees::Employee employee;
  *employee.mutable_user() = UserMessage(userId, "Иванов");
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid(views_test::kSales);
  permissions->set_isadministrator(administrator);
  permissions->set_documentaccesslevel(proto::AllDocuments);
  employee.set_position(position);
  employee.set_canbeinvitedforchat(true);
  return employee;
}

// Serialized /GetMyEmployee body. Its position is the one that EmployeeInfo is expected to show.
std::string MyEmployee(const std::string& userId, bool administrator = false) {
  return EmployeeMessage(userId, "Бухгалтер", administrator).SerializeAsString();
}

// An entry of /GetOrganizationUsers with fixed permissions except `signs`. GetUserPermissions'
// CanSignDocuments is expected to mirror `signs` for the matching user.
proto::OrganizationUser OrganizationUser(const std::string& id, const std::string& name, bool signs) {
  proto::OrganizationUser user;
  user.set_id(id);
  user.set_name(name);
  user.set_extratext4("");
  auto* permissions = user.mutable_permissions();
  permissions->set_userdepartmentid(views_test::kSales);
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(proto::AllDocuments);
  permissions->set_cansigndocuments(signs);
  permissions->set_canmanagecounteragents(false);
  permissions->set_canaddresolutions(true);
  permissions->set_canrequestresolutions(false);
  permissions->set_cancreatedocuments(true);
  permissions->set_candeleterestoredocuments(false);
  permissions->set_jobtitle("Бухгалтер");
  permissions->mutable_authorizationpermission()->set_isblocked(false);
  return user;
}

// Two users: user-1, who signs, and user-2, who does not. user-1 is also the id that the fixture's
// /GetMyEmployee returns, which is why GetUserPermissions finds a match. A current employee of
// user-9 finds none.
std::string Users() {
  proto::OrganizationUsersList list;
  list.set_extratext2("");
  *list.add_users() = OrganizationUser("user-1", "Иванов Иван", true);
  *list.add_users() = OrganizationUser("user-2", "Петров Пётр", false);
  return list.SerializeAsString();
}

// Two features from the service. The box's GetFeatures is expected to append DocumentSigning after
// them, so it reports three items.
std::string Features() {
  proto::Organizations::OrganizationFeatures features;
  features.mutable_blockstatus()->mutable_manualblockstatus()->set_isblocked(false);
  features.mutable_blockstatus()->mutable_autoblockstatus()->set_isblocked(false);
  features.add_features("Roaming");
  features.add_features("Ещё одна");
  return features.SerializeAsString();
}

// One resolution route; GetResolutionRoutes is expected to expose its name.
std::string Routes() {
  proto::ResolutionRouteList list;
  auto* route = list.add_routes();
  route->set_id("route-1");
  route->set_name("Согласование");
  return list.SerializeAsString();
}

// The organization of two boxes, its users and reference data; the key-value
// storage knows the host ids "a" and "b" and an empty "e".
class Session : public ::testing::Test {
 protected:
  // Every reply is scripted before the root object exists. Tests that script a path again
  // afterwards expect the later reply to be the one served, as the refused sign-in and the
  // administrator's employee do.
  Session() {
    service.Script("POST", "/V3/Authenticate", Reply::With(200, "token-1"));
    service.Script("GET", "/V2/GetMyUser", Reply::With(200, UserMessage("user-1", "Иванов").SerializeAsString()));
    service.Script("GET", "/GetMyOrganizations", Reply::With(200, Organizations()));
    service.Script("GET", "/GetMyEmployee", Reply::With(200, MyEmployee("user-1")));
    service.Script("GET", "/GetOrganizationUsers", Reply::With(200, Users()));
    service.Script("GET", "/GetOrganizationFeatures", Reply::With(200, Features()));
    service.Script("GET", "/GetResolutionRoutesForOrganization", Reply::With(200, Routes()));
    // The key-value storage answers through a handler rather than a fixed body, so the reply
    // depends on the keys asked for. "x" is unknown, and "e" is stored with an empty value.
    service.Handle("POST", "/V2/KeyValueStorageGet", [](const Received& request, std::size_t) {
      const std::map<std::string, std::string> stored{{"a", "doc-a"}, {"b", "doc-b"}, {"e", ""}};
      return views_test::KeyValueReply(request, stored);
    });

    // The root object is created in process through CreateInstance, which is what lets its usage
    // events reach `events`.
    auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
    root = LateBoundObject(itf.p);
    // Both settings must be in place before any sign-in. The client id goes into every
    // Authorization header, and the URL points every request at the loopback service.
    EXPECT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
    EXPECT_TRUE(root.Put(u"ServerUrl", U16(service.url())).ok());
  }

  // Signs in by login and password through the root object. A failure is recorded as a nonfatal
  // expectation, and the result's object is returned either way.
  LateBoundObject SignIn() {
    const CallResult result = root.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
    EXPECT_TRUE(result.ok()) << result;
    return result.Object();
  }
  // Opens a box by id through the connection, box A unless told otherwise. Each call opens it
  // again, so two calls give two objects.
  LateBoundObject Box(const LateBoundObject& connection, const char* id = kBoxA) {
    const CallResult result = connection.Call(u"GetOrganizationById", {U16(id)});
    EXPECT_TRUE(result.ok()) << result;
    return result.Object();
  }
  // Counts recorded requests whose target starts with `path`; rfind at position 0 is a prefix
  // test. For example, Sent("/GetEmployees") also counts "/GetEmployees?boxId=…&page=1", while a
  // full target with its query counts only that exact request.
  std::size_t Sent(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests())
      if (request.target.rfind(path, 0) == 0) ++count;
    return count;
  }
  // Reads a late-bound collection through Count and zero-based GetItem. With `property` it reads
  // that property of each item object; without one it reads each item's own text.
  static std::vector<std::u16string> Texts(const LateBoundObject& collection, const char16_t* property = nullptr) {
    std::vector<std::u16string> texts;
    const LONG count = collection.Get(u"Count").Long();
    for (LONG i = 0; i < count; ++i) {
      const CallResult item = collection.Call(u"GetItem", {static_cast<int>(i)});
      texts.push_back(property ? item.Object().Get(property).Text() : item.Text());
    }
    return texts;
  }

  // Members are built in declaration order, so the platform home and the service exist before the
  // constructor body creates the root object. They are destroyed in reverse order, which releases
  // root first.
  ztest::TemporaryPlatformHome home;
  TestService service;
  // Tests call Take to drain the usage events recorded since the previous Take and compare them; a
  // Take whose result is ignored only clears the earlier events.
  views_test::RecordedEvents events;
  LateBoundObject root;
};

TEST_F(Session, MembersKeepTheirIds) {
  // The connection, a box and the current employee are checked against these member lists, one
  // list per object.
  const LateBoundObject connection = SignIn();
  views_test::ExpectMemberIds(connection, {{u"SessionInfo"},
                                           {u"GetOrganizationList"},
                                           {u"GetOrganizationById"},
                                           {u"GetOrganizationByFNSParticipantId"},
                                           {u"GetMyUser"},
                                           {u"Certificate"},
                                           {u"Login"},
                                           {u"AuthenticateType"},
                                           {u"Token"},
                                           {u"CreateHttpTransport"}});
  const LateBoundObject box = Box(connection);
  views_test::ExpectMemberIds(box, {{u"Name"},
                                    {u"Inn"},
                                    {u"Kpp"},
                                    {u"DepartmentsTree"},
                                    {u"FnsParticipantId"},
                                    {u"FnsRegistrationDate"},
                                    {u"Guid"},
                                    {u"IsTest"},
                                    {u"IsPilot"},
                                    {u"IsLiquidated"},
                                    {u"MyEmployee"},
                                    {u"GetDocumentById"},
                                    {u"GetDocumentsTask"},
                                    {u"CreatePackageSendTask2"},
                                    {u"GetReceiptGenerationProcess"},
                                    {u"RestoreDocument"},
                                    {u"RecycleDraft"},
                                    {u"GetDocumentEventList"},
                                    {u"GetTemplate"},
                                    {u"CreateTemplateSendTask"},
                                    {u"CreateTransformTemplateTask"},
                                    {u"GetCounteragentById"},
                                    {u"GetCounteragentByOrgId"},
                                    {u"GetCounteragentByFNSParticipantId"},
                                    {u"GetCounteragentListByStatus"},
                                    {u"GetCounteragentListByStatusAsync"},
                                    {u"GetCounteragentListByInnKpp"},
                                    {u"GetCounteragentListByInnKppAsync"},
                                    {u"GetCounteragentListByInnList"},
                                    {u"CreateAcquireCounteragentTask"},
                                    {u"CreateAdminTools"},
                                    {u"GetDocumentTypes"},
                                    {u"GetFlatDocumentTypes"},
                                    {u"GetDocumentType"},
                                    {u"GetFeatures"},
                                    {u"GetEmployees"},
                                    {u"GetResolutionRoutes"},
                                    {u"CreateDataTask"},
                                    {u"RegisterPowerOfAttorneyById"},
                                    {u"RegisterPowerOfAttorneyByContent"},
                                    {u"SaveTitleDynamicContentXSD"},
                                    {u"GetBase64TitleDynamicContentXSD"},
                                    {u"SaveSignersDynamicContentXSD"},
                                    {u"GetBase64SignersDynamicContentXSD"},
                                    {u"CreatePatchTask"},
                                    {u"Departments"},
                                    {u"Certificate"},
                                    {u"Login"},
                                    {u"AuthenticateType"},
                                    {u"Id"},
                                    {u"EncryptedDocumentsAllowed"},
                                    {u"GetUsers"},
                                    {u"CreatePackageSendTask"},
                                    {u"SendFnsRegistrationMessage"},
                                    {u"GetUserPermissions"},
                                    {u"CanSendInvoice"},
                                    {u"GetExtendedSignerDetails2"},
                                    {u"CreateSetExtendedSignerDetailsTask"},
                                    {u"SaveUserDataXSD"},
                                    {u"GetBase64UserDataXSD"},
                                    {u"CreateSendDraftTask"},
                                    {u"SetAndValidateAddressForCounteragent"},
                                    {u"GetSentDocuments"},
                                    {u"SetData"},
                                    {u"GetData"},
                                    {u"GetAddressForCounteragent"},
                                    {u"CreateCertificateVerificationTask"}});
  // MyEmployee is read through the box, so this check also sends one /GetMyEmployee request.
  views_test::ExpectMemberIds(box.Get(u"MyEmployee").Object(), {{u"EmployeeInfo"},
                                                                {u"SessionInfo"},
                                                                {u"NeedToAttachPowerOfAttorney"},
                                                                {u"CanSendInvoice"},
                                                                {u"GetExtendedSignerDetails"},
                                                                {u"CreateSetExtendedSignerDetailsTask"},
                                                                {u"UpdateCertificateFNSRegistration"},
                                                                {u"GetPowersOfAttorney"},
                                                                {u"SetDefaultPowerOfAttorney"},
                                                                {u"AddPowerOfAttorney"},
                                                                {u"RemovePowerOfAttorney"}});
}

TEST_F(Session, LoginSignInSendsTheCredentialsAndThenTheToken) {
  const LateBoundObject connection = SignIn();
  ASSERT_TRUE(connection);
  // at(0) requires that the authentication is the very first request recorded; nothing may be sent
  // before it.
  const Received login = service.requests().at(0);
  EXPECT_EQ(login.target, "/V3/Authenticate?type=password");
  // Before a token exists, the Authorization header carries only the client id; the body carries
  // the login and password.
  EXPECT_EQ(login.Header("Authorization"), "ZendraAuth znauth_api_client_id=client-1");
  proto::LoginPassword body;
  ASSERT_TRUE(body.ParseFromString(login.body));
  EXPECT_EQ(body.login(), "иванов");
  EXPECT_EQ(body.password(), "пароль");

  // The sign-in counts as one event. The SessionInfo reads after it count none, while Login,
  // AuthenticateType, Token and Certificate each count one, in the order they are read.
  EXPECT_EQ(events.Take(), std::vector<std::string>{"ZendraAPI.CreateConnectionByLogin"});
  EXPECT_TRUE(connection.Get(u"SessionInfo").Object());
  EXPECT_EQ(connection.Get(u"SessionInfo").Object().Get(u"Login").Text(), u"иванов");
  EXPECT_EQ(connection.Get(u"Login").Text(), u"иванов");
  EXPECT_EQ(connection.Get(u"AuthenticateType").Text(), u"Login");
  EXPECT_EQ(connection.Get(u"Token").Text(), u"token-1");
  const CallResult certificate = connection.Get(u"Certificate");
  ASSERT_TRUE(certificate.ok()) << certificate;
  // A login session has no certificate. Reading the property succeeds and yields VT_EMPTY rather
  // than an error.
  EXPECT_EQ(certificate.vt(), VT_EMPTY);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ZendraConnection.Login", "ZendraConnection.AuthenticateType",
                                                     "ZendraConnection.Token", "ZendraConnection.Certificate"}));

  // The current user is wrapped once; its requests carry the token.
  const LateBoundObject user = connection.Call(u"GetMyUser").Object();
  EXPECT_EQ(user.Get(u"LastName").Text(), u"Иванов");
  EXPECT_EQ(connection.Call(u"GetMyUser").Object().get(), user.get());
  ASSERT_TRUE(connection.Call(u"GetOrganizationList").ok());
  // Only requests whose target is exactly /GetMyOrganizations are checked. Once signed in, their
  // header is expected to carry the token after the client id.
  for (const auto& request : service.requests()) {
    if (request.target == "/GetMyOrganizations") {
      EXPECT_EQ(request.Header("Authorization"), "ZendraAuth znauth_api_client_id=client-1,znauth_token=token-1");
    }
  }
  // GetMyUser and GetOrganizationList are expected to count no events.
  EXPECT_TRUE(events.Take().empty());
}

TEST_F(Session, ARefusedSignInMakesNoConnectionAndSendsNoEvent) {
  // Scripting the path again replaces the fixture's successful reply with a refusal.
  service.Script("POST", "/V3/Authenticate", Reply::With(401, "wrong password"));
  const CallResult result = root.Call(u"CreateConnectionByLogin", {u"иванов", u"неверный"});
  EXPECT_EQ(result.error(), static_cast<HRESULT>(0x800405E8u));
  // The service's reply text is expected in the description, and the password that was typed must
  // not appear there. A failed sign-in counts no event.
  EXPECT_NE(result.description.find(u"wrong password"), std::u16string::npos) << result;
  EXPECT_EQ(result.description.find(u"неверный"), std::u16string::npos) << result;
  EXPECT_TRUE(events.Take().empty());
}

TEST_F(Session, CertificateSignInShowsTheCertificateAndNoLogin) {
  ztest::TestCa ca;
  // The key is guarded by the PIN given to the order, and the sign-in below passes that same PIN.
  const ztest::IssuedCertificate issued =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Подписант"}}, ztest::KeyKind::Rsa, "1234"));
  ztest::Install(issued, ztest::StoreLocation::User);
  // The authentication reply is an envelope that only this certificate can open. After opening it,
  // the connection confirms at /V2/AuthenticateConfirm, whose reply becomes the token.
  const ztest::Der envelope = ztest::EnvelopeFor({0x01, 0x02, 0x03}, {&issued});
  service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));
  service.Script("POST", "/V2/AuthenticateConfirm", Reply::With(200, "cert-token"));

  // Without a PIN the sign-in fails and counts no event.
  const CallResult wrongPin = root.Call(u"CreateConnectionByCertificate", {U16(issued.thumbprint)});
  EXPECT_FALSE(wrongPin.ok());
  EXPECT_TRUE(events.Take().empty());

  const CallResult result = root.Call(u"CreateConnectionByCertificate", {U16(issued.thumbprint), u"1234"});
  ASSERT_TRUE(result.ok()) << result;
  const LateBoundObject connection = result.Object();
  EXPECT_EQ(events.Take(), std::vector<std::string>{"ZendraAPI.CreateConnectionByCertificate"});
  // A certificate session has an empty Login rather than a failing one, and a box opened from it
  // reports the same credentials.
  EXPECT_EQ(connection.Get(u"Login").Text(), u"");
  EXPECT_EQ(connection.Get(u"AuthenticateType").Text(), u"Certificate");
  EXPECT_EQ(connection.Get(u"Token").Text(), u"cert-token");
  EXPECT_EQ(connection.Get(u"Certificate").Object().Get(u"Name").Text(), u"Подписант");

  const LateBoundObject box = Box(connection);
  EXPECT_EQ(box.Get(u"Login").Text(), u"");
  EXPECT_EQ(box.Get(u"AuthenticateType").Text(), u"Certificate");
  EXPECT_EQ(box.Get(u"Certificate").Object().Get(u"Thumbprint").Text(), U16(issued.thumbprint));

  // The certificate object the root object lists signs in as well.
  const LateBoundObject listed = root.Call(u"GetPersonalCertificate", {U16(issued.thumbprint)}).Object();
  ASSERT_TRUE(listed.Call(u"SetPin", {u"1234"}).ok());
  const CallResult second = root.Call(u"CreateConnectionByCertificate2", {listed});
  ASSERT_TRUE(second.ok()) << second;
  // Only drains the events of these calls; they are not compared.
  events.Take();
}

// An RSA key signs in whatever the lengths of its private components.
TEST_F(Session, CertificateSignInTakesRsaKeysWithShortComponents) {
  using ztest::RsaComponents;
  ztest::TestCa ca;
  // The confirm reply is the same for every key shape, so it is scripted once. The authentication
  // reply is scripted again in each pass, with an envelope for that pass's certificate.
  service.Script("POST", "/V2/AuthenticateConfirm", Reply::With(200, "cert-token"));
  for (const RsaComponents shape : {RsaComponents::Full, RsaComponents::ShortDp, RsaComponents::ShortDq,
                                    RsaComponents::ShortQinv, RsaComponents::ShortD}) {
    // Labels a failure with the number of the key shape that caused it.
    SCOPED_TRACE(static_cast<int>(shape));
    auto order = ztest::Order({{ztest::oid::kCommonName, "Подписант"}}, ztest::KeyKind::Rsa, "1234");
    order.rsa = shape;
    const ztest::IssuedCertificate issued = ca.Issue(order);
    ztest::Install(issued, ztest::StoreLocation::User);
    const ztest::Der envelope = ztest::EnvelopeFor({0x5A, 0x01}, {&issued});
    service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));
    // Requests pile up across passes, so the count taken before the call lets each pass check that
    // exactly one new confirm was sent.
    const std::size_t confirmed = Sent("/V2/AuthenticateConfirm");

    const CallResult result = root.Call(u"CreateConnectionByCertificate", {U16(issued.thumbprint), u"1234"});
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.Object().Get(u"Token").Text(), u"cert-token");
    const auto sent = service.requests("/V2/AuthenticateConfirm");
    ASSERT_EQ(sent.size(), confirmed + 1);
    // Every pass wraps the same two bytes, so the token parameter is the same encoded string each
    // time. The thumbprint follows it as is.
    EXPECT_EQ(sent.back().target, "/V2/AuthenticateConfirm?token=WgE%3D&thumbprint=" + issued.thumbprint);
  }
}

// The service's envelope names this certificate but was made for another
// key: the host's error carries the code of the decryption that failed.
TEST_F(Session, AnEnvelopeForAnotherKeyFailsWithTheDecryptionsCode) {
  ztest::TestCa ca;
  auto order = ztest::Order({{ztest::oid::kCommonName, "Подписант"}}, ztest::KeyKind::Rsa, "1234");
  // Both certificates come from one order with a fixed serial. An envelope recipient identified by
  // issuer and serial therefore names the installed certificate, while the key it was encrypted
  // for is otherKey's.
  order.serial = ztest::Der{0x51, 0x51};
  const ztest::IssuedCertificate issued = ca.Issue(order);
  ztest::Install(issued, ztest::StoreLocation::User);
  const ztest::IssuedCertificate otherKey = ca.Issue(order);
  // A second recipient that no store has: the search for it fails after the decryption.
  const ztest::IssuedCertificate stranger =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Чужой"}}, ztest::KeyKind::Rsa));
  // otherKey is listed first and the stranger second, so the error that comes back is the
  // decryption's and not that of the failed search.
  const ztest::Der envelope = ztest::EnvelopeFor({0x5A, 0x01}, {&otherKey, &stranger});
  service.Script("POST", "/V3/Authenticate", Reply::With(200, std::string(envelope.begin(), envelope.end())));

  const CallResult result = root.Call(u"CreateConnectionByCertificate", {U16(issued.thumbprint), u"1234"});
  // The host sees the same error code as a refused sign-in. The description carries the
  // decryption's own code in brackets, and no confirm is ever sent.
  EXPECT_EQ(result.error(), static_cast<HRESULT>(0x800405E8u));
  EXPECT_EQ(result.description, u"##300[Ошибка CryptoPro]Ошибка при расшифровке данных [2148073475:Bad Key.]");
  EXPECT_EQ(Sent("/V2/AuthenticateConfirm"), 0u);
}

TEST_F(Session, OrganizationsAreListedOnceAndOpenedAnew) {
  const LateBoundObject connection = SignIn();
  const LateBoundObject list = connection.Call(u"GetOrganizationList").Object();
  EXPECT_EQ(Texts(list, u"Name"), (std::vector<std::u16string>{u"ООО Ромашка", u"АО Василёк"}));
  // The list is kept after the first fetch: a second call returns the same object and sends no
  // second request.
  EXPECT_EQ(connection.Call(u"GetOrganizationList").Object().get(), list.get());
  EXPECT_EQ(Sent("/GetMyOrganizations"), 1u);

  const LateBoundObject listedA = list.Call(u"GetItem", {0}).Object();
  const LateBoundObject openedA = Box(connection);
  // Opening a box by id builds a new object even when the list already holds one for that box.
  EXPECT_NE(openedA.get(), listedA.get());
  EXPECT_EQ(openedA.Get(u"Guid").Text(), U16(kBoxA));
  EXPECT_EQ(Box(connection, kBoxB).Get(u"Name").Text(), u"АО Василёк");

  // The lookup by participant id is expected to ignore case: both spellings find organization A.
  for (const char* id : {"2bm-6671000001-abc", kParticipantA}) {
    const CallResult byParticipant = connection.Call(u"GetOrganizationByFNSParticipantId", {U16(id)});
    ASSERT_TRUE(byParticipant.ok()) << byParticipant;
    EXPECT_EQ(byParticipant.Object().Get(u"Inn").Text(), u"6671000001");
  }

  // A well-formed id that matches no box fails with kBoxAccess, a fixed message and the method as
  // its source. An unknown participant id gets the same code, and a malformed id fails with an
  // error this test leaves open.
  const CallResult foreign = connection.Call(u"GetOrganizationById", {u"99999999-8888-7777-6666-555555555555"});
  EXPECT_EQ(foreign.error(), kBoxAccess);
  EXPECT_EQ(foreign.description, u"Отсутствует доступ к ящику организации");
  EXPECT_EQ(foreign.source, u"ZendraConnection.GetOrganizationById");
  EXPECT_EQ(connection.Call(u"GetOrganizationByFNSParticipantId", {u"2BM-NOBODY"}).error(), kBoxAccess);
  EXPECT_FALSE(connection.Call(u"GetOrganizationById", {u"not a guid"}).ok());
}

TEST_F(Session, AFailedListIsTriedAgain) {
  // The two replies are served in order. The failed first fetch must not be kept, so the second
  // call asks again and gets both organizations.
  service.Script("GET", "/GetMyOrganizations", {Reply::With(500, "later"), Reply::With(200, Organizations())});
  const LateBoundObject connection = SignIn();
  EXPECT_FALSE(connection.Call(u"GetOrganizationList").ok());
  EXPECT_EQ(connection.Call(u"GetOrganizationList").Object().Get(u"Count").Long(), 2);
}

TEST_F(Session, BoxShowsItsCardAndCountsOnlyTheMetricMembers) {
  const LateBoundObject connection = SignIn();
  const LateBoundObject box = Box(connection);
  const LateBoundObject other = Box(connection, kBoxB);
  // Opening the boxes may count events; they are drained so that only the card reads below are
  // compared.
  events.Take();

  EXPECT_EQ(box.Get(u"Name").Text(), u"ООО Ромашка");
  EXPECT_EQ(box.Get(u"Inn").Text(), u"6671000001");
  EXPECT_EQ(box.Get(u"Kpp").Text(), u"667101001");
  EXPECT_EQ(box.Get(u"FnsParticipantId").Text(), U16(kParticipantA));
  const CallResult date = box.Get(u"FnsRegistrationDate");
  EXPECT_EQ(date.vt(), VT_DATE);
  // OLE dates count days from 1899-12-30, so 2020-12-31 is 44196. The tolerance of one day leaves
  // room for a time-of-day or zone shift.
  EXPECT_NEAR(date.value.date, 44196.0, 1.0);  // 2020-12-31
  EXPECT_EQ(box.Get(u"Guid").Text(), U16(kBoxA));
  // Flag holds references to the boxes, which outlive the loop.
  struct Flag {
    const char16_t* name;
    const LateBoundObject& box;
    LONG value;
  };
  // These flags come back as VT_I4, with -1 for true and 0 for false, not as VT_BOOL.
  for (const Flag& flag : {Flag{u"IsTest", box, -1}, Flag{u"IsPilot", box, 0}, Flag{u"IsLiquidated", box, 0},
                           Flag{u"IsLiquidated", other, -1}}) {
    const CallResult read = flag.box.Get(flag.name);
    EXPECT_EQ(read.vt(), VT_I4) << views_test::Utf8(flag.name);
    EXPECT_EQ(read.value.lVal, flag.value) << views_test::Utf8(flag.name);
  }
  const LateBoundObject tree = box.Get(u"DepartmentsTree").Object();
  // The tree's root has an all-zero id and is kept: a second read returns the same object. Neither
  // read counts an event.
  EXPECT_EQ(tree.Get(u"Id").Text(), u"00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(box.Get(u"DepartmentsTree").Object().get(), tree.get());
  EXPECT_TRUE(events.Take().empty());

  // Only the first 33 characters are checked: the box guid without hyphens, followed by '@'. What
  // follows is not pinned.
  EXPECT_EQ(box.Get(u"Id").Text().substr(0, 33), u"11111111222233334444555555555555@");
  EXPECT_EQ(box.Get(u"EncryptedDocumentsAllowed").value.lVal, -1);
  EXPECT_EQ(other.Get(u"EncryptedDocumentsAllowed").value.lVal, 0);
  EXPECT_EQ(box.Get(u"Login").Text(), u"иванов");
  EXPECT_EQ(box.Get(u"AuthenticateType").Text(), u"Login");
  EXPECT_EQ(box.Get(u"Certificate").vt(), VT_EMPTY);
  const LateBoundObject departments = box.Get(u"Departments").Object();
  const std::vector<std::u16string> ids = Texts(departments, u"Id");
  // Departments lists the same ids, in the same order, as the tree root's Subdepartments, with
  // kSales first. It returns a new object on each read.
  EXPECT_EQ(ids, Texts(tree.Get(u"Subdepartments").Object(), u"Id"));
  EXPECT_EQ(ids.at(0), U16(views_test::kSales));
  EXPECT_NE(box.Get(u"Departments").Object().get(), departments.get());
  // Every read of these members counts, including repeats: one EncryptedDocumentsAllowed per box
  // and two Departments reads.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{
                               "Box.Id", "Box.EncryptedDocumentsAllowed", "Box.EncryptedDocumentsAllowed", "Box.Login",
                               "Box.AuthenticateType", "Box.Certificate", "Box.Departments", "Box.Departments"}));
}

TEST_F(Session, BoxReferenceData) {
  const LateBoundObject connection = SignIn();
  const LateBoundObject box = Box(connection);
  events.Take();

  const LateBoundObject features = box.Call(u"GetFeatures").Object();
  // DocumentSigning is appended after the service's features. Each call builds a new list and
  // fetches again, so two calls send two requests.
  EXPECT_EQ(Texts(features), (std::vector<std::u16string>{u"Roaming", u"Ещё одна", u"DocumentSigning"}));
  EXPECT_NE(box.Call(u"GetFeatures").Object().get(), features.get());
  EXPECT_EQ(Sent("/GetOrganizationFeatures"), 2u);

  const LateBoundObject routes = box.Call(u"GetResolutionRoutes").Object();
  EXPECT_EQ(Texts(routes, u"Name"), std::vector<std::u16string>{u"Согласование"});
  // Routes are kept after the first fetch: same object, one request. The request asks by the
  // organization's id, not by the box's.
  EXPECT_EQ(box.Call(u"GetResolutionRoutes").Object().get(), routes.get());
  EXPECT_EQ(Sent("/GetResolutionRoutesForOrganization"), 1u);
  EXPECT_EQ(service.requests().back().target,
            "/GetResolutionRoutesForOrganization?orgId=aaaaaaaa-0000-0000-0000-000000000000");

  const LateBoundObject employees = box.Call(u"GetEmployees").Object();
  // No /GetEmployees reply is scripted for a non-administrator, and the two entries match the two
  // organization users. Each call returns a new object.
  EXPECT_EQ(employees.Get(u"Count").Long(), 2);
  EXPECT_NE(box.Call(u"GetEmployees").Object().get(), employees.get());
  const LateBoundObject users = box.Call(u"GetUsers").Object();
  EXPECT_EQ(Texts(users, u"Name"), (std::vector<std::u16string>{u"Иванов Иван", u"Петров Пётр"}));

  const LateBoundObject permissions = box.Call(u"GetUserPermissions").Object();
  ASSERT_TRUE(permissions);
  EXPECT_EQ(permissions.Get(u"CanSignDocuments").value.boolVal, VARIANT_TRUE);
  // Of the calls in this test, only GetUsers and GetUserPermissions count events.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Box.GetUsers", "Box.GetUserPermissions"}));
}

// An administrator sees every employee's own record, fetched by pages.
TEST_F(Session, AnAdministratorsEmployeesComeFromTheEmployeePages) {
  // Making the current employee an administrator switches GetEmployees to the paged employee list.
  service.Script("GET", "/GetMyEmployee", Reply::With(200, MyEmployee("user-1", true)));
  proto::Employees::EmployeeList page;
  page.set_extranumber2(0);
  *page.add_employees() = EmployeeMessage("user-1", "Главный бухгалтер", true);
  *page.add_employees() = EmployeeMessage("user-2", "Кладовщик");
  service.Script("GET", "/GetEmployees", Reply::With(200, page.SerializeAsString()));

  const LateBoundObject employees = Box(SignIn()).Call(u"GetEmployees").Object();
  ASSERT_TRUE(employees);
  EXPECT_EQ(Texts(employees, u"Position"), (std::vector<std::u16string>{u"Главный бухгалтер", u"Кладовщик"}));
  // Page 1 of box A is asked for once, and no other /GetEmployees request follows. The positions
  // come from the page, not from the users list.
  EXPECT_EQ(Sent("/GetEmployees?boxId=11111111-2222-3333-4444-555555555555&page=1"), 1u);
  EXPECT_EQ(Sent("/GetEmployees"), 1u);
}

TEST_F(Session, PermissionsOfAUserTheReferenceDataLacksAreAnError) {
  // user-9 is not among the organization users, so no permissions can be found for the current
  // employee.
  service.Script("GET", "/GetMyEmployee", Reply::With(200, MyEmployee("user-9")));
  const LateBoundObject box = Box(SignIn());
  const CallResult result = box.Call(u"GetUserPermissions");
  EXPECT_EQ(result.error(), kBoxAccess);
  EXPECT_EQ(result.source, u"Box.GetUserPermissions");
}

TEST_F(Session, SentDocumentsAreTheKnownHostIdsInKeyOrder) {
  const LateBoundObject box = Box(SignIn());
  struct Case {
    const char16_t* list;
    bool returnDocumentId;
    std::vector<std::u16string> sent;
  };
  // An empty list sends nothing and yields nothing. Duplicates collapse, and results come in key
  // order. With the flag set, the stored document ids come back instead of the keys. Unknown keys,
  // empty segments and keys whose stored value is empty are left out, which leaves only "b" in the
  // last case.
  const Case cases[] = {
      {u"", false, {}},
      {u"b;a;b", false, {u"a", u"b"}},
      {u"b;a;b", true, {u"doc-a", u"doc-b"}},
      {u"x;e;;b", false, {u"b"}},
  };
  std::size_t batches = 0;
  for (const Case& c : cases) {
    const CallResult result = box.Call(u"GetSentDocuments", {c.list, c.returnDocumentId});
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(Texts(result.Object()), c.sent) << views_test::Utf8(c.list);
    // Each non-empty list costs exactly one storage request, so three requests are expected for
    // these cases.
    if (*c.list) ++batches;
  }
  EXPECT_EQ(Sent("/V2/KeyValueStorageGet"), batches);
  // An omitted flag is false.
  EXPECT_EQ(Texts(box.Call(u"GetSentDocuments", {u"a"}).Object()), std::vector<std::u16string>{u"a"});
  kv::KeyValueStorageApiGetRequest asked;
  // The single key "a" is expected to reach the storage as one key in the last request.
  ASSERT_TRUE(asked.ParseFromString(service.requests().back().body));
  EXPECT_EQ(asked.keys_size(), 1);
}

TEST_F(Session, MyEmployeeIsNewOnEveryRead) {
  const LateBoundObject box = Box(SignIn());
  // Each read wraps a new employee object, yet /GetMyEmployee is fetched only once for the box, as
  // the count at the end checks.
  const LateBoundObject first = box.Get(u"MyEmployee").Object();
  const LateBoundObject second = box.Get(u"MyEmployee").Object();
  ASSERT_TRUE(first);
  EXPECT_NE(first.get(), second.get());
  const LateBoundObject info = first.Get(u"EmployeeInfo").Object();
  EXPECT_EQ(info.Get(u"Position").Text(), u"Бухгалтер");
  // EmployeeInfo is kept per employee object: the same object again for `first`, and its own
  // object for `second`.
  EXPECT_EQ(first.Get(u"EmployeeInfo").Object().get(), info.get());
  EXPECT_NE(second.Get(u"EmployeeInfo").Object().get(), info.get());
  EXPECT_EQ(first.Get(u"SessionInfo").Object().Get(u"Login").Text(), u"иванов");
  const CallResult attach = first.Get(u"NeedToAttachPowerOfAttorney");
  // Unlike the box's flags, this one comes back as VT_BOOL.
  EXPECT_EQ(attach.vt(), VT_BOOL);
  EXPECT_EQ(attach.value.boolVal, VARIANT_FALSE);
  EXPECT_EQ(Sent("/GetMyEmployee"), 1u);
}

TEST_F(Session, AFailedEmployeeFetchFailsMyEmployee) {
  // The box still opens. The failure shows only when MyEmployee is read, with the member as its
  // source.
  service.Script("GET", "/GetMyEmployee", Reply::With(503, "later"));
  const LateBoundObject box = Box(SignIn());
  const CallResult result = box.Get(u"MyEmployee");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.source, u"Box.MyEmployee");
}

TEST_F(Session, BoxesOutliveTheirConnectionAndTheRootObject) {
  LateBoundObject connection = SignIn();
  const LateBoundObject box = Box(connection);
  // Assigning an empty object drops the test's references to the connection and to the root
  // object.
  connection = {};
  root = {};
  EXPECT_EQ(box.Get(u"Name").Text(), u"ООО Ромашка");
  // The box still reaches the service afterwards. The count of three is the two scripted features
  // plus DocumentSigning.
  EXPECT_EQ(box.Call(u"GetFeatures").Object().Get(u"Count").Long(), 3);
}

// The root object's settings reach a live connection only through
// UpdateProxySettings; its next request then follows them.
TEST_F(Session, UpdatedProxySettingsReachTheConnectionsNextRequest) {
  test_support::TestProxy proxy;
  const LateBoundObject connection = SignIn();
  // The proxy settings go on the root object after the connection already exists.
  ASSERT_TRUE(root.Put(u"ProxyMode", u"UseProxy").ok());
  const LateBoundObject settings = root.Get(u"ProxySettings").Object();
  ASSERT_TRUE(settings.Put(u"Url", U16(proxy.address())).ok());
  ASSERT_TRUE(settings.Put(u"Login", u"proxy-user").ok());
  ASSERT_TRUE(settings.Put(u"Password", u"proxy-password").ok());

  // Nothing changes before the update.
  ASSERT_TRUE(connection.Call(u"GetOrganizationList").ok());
  const LateBoundObject transport = connection.Call(u"CreateHttpTransport").Object();
  ASSERT_TRUE(transport);
  // Sends a GET for an unscripted path through the host transport; the service answers such a path
  // with 404.
  const auto send = [&](const std::string& path) {
    const LateBoundObject request = transport.Call(u"CreateRequest").Object();
    EXPECT_TRUE(request.Put(u"Uri", U16(service.url() + path)).ok());
    EXPECT_TRUE(request.Put(u"Method", u"GET").ok());
    const CallResult response = transport.Call(u"Send", {request});
    EXPECT_TRUE(response.ok()) << response;
    return response.Object().Get(u"StatusCode").Long();
  };
  EXPECT_EQ(send("/own-before"), 404);
  EXPECT_TRUE(proxy.requests().empty());

  // After the update, a box opened from the connection fetches its features through the proxy.
  // find is used because a request sent through a proxy may carry the full URL as its target.
  const CallResult update = root.Call(u"UpdateProxySettings", {connection});
  ASSERT_TRUE(update.ok()) << update;
  const LateBoundObject box = Box(connection);
  ASSERT_TRUE(box.Call(u"GetFeatures").ok());
  bool proxied = false;
  for (const auto& request : proxy.requests())
    if (request.target.find("/GetOrganizationFeatures") != std::string::npos) proxied = true;
  EXPECT_TRUE(proxied);
  // The transport made before the update follows it too, through the 407.
  EXPECT_EQ(send("/own-after"), 404);
  bool transportProxied = false;
  for (const auto& request : proxy.requests())
    if (request.target.find("/own-after") != std::string::npos) transportProxied = true;
  EXPECT_TRUE(transportProxied);

  // Switching back to NoProxy takes effect through another update. After it, neither the box nor
  // the old transport adds requests at the proxy, as the count taken before them shows.
  ASSERT_TRUE(root.Put(u"ProxyMode", u"NoProxy").ok());
  ASSERT_TRUE(root.Call(u"UpdateProxySettings", {connection}).ok());
  const std::size_t throughProxy = proxy.requests().size();
  ASSERT_TRUE(box.Call(u"GetFeatures").ok());
  EXPECT_EQ(send("/own-last"), 404);
  EXPECT_EQ(proxy.requests().size(), throughProxy);
}

// The host's own requests carry none of the session's credentials.
TEST_F(Session, TheHostsOwnRequestsGoWithoutTheSessionsToken) {
  const LateBoundObject connection = SignIn();
  const LateBoundObject transport = connection.Call(u"CreateHttpTransport").Object();
  ASSERT_TRUE(transport);
  // Each CreateHttpTransport call makes a new transport.
  EXPECT_NE(connection.Call(u"CreateHttpTransport").Object().get(), transport.get());
  service.Script("GET", "/own", Reply::With(200, "hello"));
  const LateBoundObject request = transport.Call(u"CreateRequest").Object();
  ASSERT_TRUE(request.Put(u"Uri", U16(service.url() + "/own")).ok());
  ASSERT_TRUE(request.Put(u"Method", u"GET").ok());
  const CallResult response = transport.Call(u"Send", {request});
  ASSERT_TRUE(response.ok()) << response;
  EXPECT_EQ(response.Object().Get(u"StatusCode").Long(), 200);
  std::size_t own = 0;
  // Every request to /own is checked, and there must be exactly one. None may carry an
  // Authorization header, so neither the client id nor the session's token reaches the host's own
  // requests.
  for (const Received& sent : service.requests()) {
    if (sent.target != "/own") continue;
    ++own;
    EXPECT_FALSE(sent.Header("Authorization").has_value());
  }
  EXPECT_EQ(own, 1u);
}

}  // namespace
