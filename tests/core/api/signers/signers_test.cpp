// Employee powers of attorney, signer details, invoices and the tax-service
// registration of a box, against the loopback service, under a certificate
// session and a login session.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/employee_power_of_attorney.h"
#include "core/content/common/extended_signer_details.h"
#include "core/domain/box/box.h"
#include "core/domain/document/document_id.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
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
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::api::BoxContext;
using core::zendra::api::BoxOperations;
using core::zendra::power_of_attorney::POAId;
using test_support::Received;
using test_support::Reply;
namespace api = core::zendra::api;
namespace proto = Zendra::Api::Proto;
namespace epoa = Zendra::Api::Proto::Employees::PowersOfAttorney;

// The same box id is placed in the organization fixture of every Context, so each request's boxid
// can be compared against it.
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
// The registration number holds '/', a space and '&' so that its escaping shows in query strings.
// kEncodedNumber is the expected form: '/' as %2F, ' ' as %20 and '&' as %26.
const POAId kId("77/1 2&3", "7700000001");
constexpr char kEncodedNumber[] = "77%2F1%202%263";

proto::UserV2 UserMessage(const std::string& id) {
  proto::UserV2 user;
  user.set_id(id);
  user.set_extratext2("");
  user.set_extraflag4(false);
  return user;
}

// The fixture serves this message for "user-1" from GetMyEmployee. The colleague in the first test
// is also built from it.
proto::Employees::Employee EmployeeMessage(const std::string& userId) {
  proto::Employees::Employee employee;
  *employee.mutable_user() = UserMessage(userId);
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid("");
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(proto::AllDocuments);
  employee.set_position("Accountant");
  employee.set_canbeinvitedforchat(false);
  return employee;
}

proto::PowersOfAttorney::PowerOfAttorney PowerOfAttorney(const POAId& id) {
  auto message = fixtures::PowerOfAttorneyDescription(id.registrationNumber, id.issuerInn);
  message.mutable_begindate()->set_ticks(637134336000000000);
  message.mutable_enddate()->set_ticks(637134336005000000);
  return message;
}

// Wraps the power of attorney description in the employee record, together with its default flag.
epoa::EmployeePowerOfAttorney Employed(const POAId& id, bool isDefault) {
  epoa::EmployeePowerOfAttorney message;
  *message.mutable_powerofattorney() = PowerOfAttorney(id);
  message.set_isdefault(isDefault);
  return message;
}

// Tries "&key=" before "?key=", so a key matches at any position in the target. It returns
// "<absent>" rather than "" so that a missing key never equals an expected empty value. When no
// '&' follows the value, find returns npos and substr takes the rest of the target.
std::string Query(const std::string& target, const std::string& key) {
  const auto at = target.find("&" + key + "=") != std::string::npos ? target.find("&" + key + "=")
                                                                     : target.find("?" + key + "=");
  if (at == std::string::npos) return "<absent>";
  const auto from = at + key.size() + 2;
  return target.substr(from, target.find('&', from) - from);
}

// Returns the code text from what() of an Exception, or "no error" when the call finishes. Any
// exception not derived from Exception passes through to the test.
std::string ErrorName(const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& error) {
    return error.what();
  }
  return "no error";
}

class Signers : public ::testing::Test {
 protected:
  Signers() {
    // Every context here is opened as kEmployeeFromService. The tests expect calls made without a
    // user to go out for this employee, "user-1".
    service.Script("GET", "/GetMyEmployee", Reply::With(200, EmployeeMessage("user-1").SerializeAsString()));
    // The certificate object is built from the DER of the CA-issued certificate, so its bytes and
    // thumbprint can be compared with what the service receives.
    certificate = std::make_shared<core::utils::crypto::Certificate>(issued.der.data(), issued.der.size());
  }

  // A non-null signer opens a certificate session; a null one opens a login session with fixed
  // credentials. Each call builds a new client and Api over the same service.
  std::shared_ptr<BoxContext> Context(std::shared_ptr<core::utils::crypto::Certificate> signer) {
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    const api::info::UnauthorizedContextInfo unauthorized;
    auto info = signer ? api::info::AuthorizedContextInfo(unauthorized, "token", std::move(signer))
                       : api::info::AuthorizedContextInfo(unauthorized, "token", api::info::Credentials{"l", "p"});
    return std::make_shared<BoxContext>(
        std::make_shared<api::Api>(client), std::move(info),
        core::zendra::box::MakeBoxFromOrganization(fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-000000000000", "2BM-1", kBox)),
        api::info::BoxContextInfo::kEmployeeFromService);
  }

  // Keeps the requests whose target begins with prefix, in the order the service recorded them.
  // rfind at position 0 checks only the start of the target.
  std::vector<Received> Sent(const std::string& prefix) const {
    std::vector<Received> matching;
    for (const auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) matching.push_back(request);
    return matching;
  }

  test_support::TestService service;
  ztest::TestCa ca;
  // issued is declared after ca, so it is initialized from a CA that has already been constructed.
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}));
  std::shared_ptr<core::utils::crypto::Certificate> certificate;
};

TEST_F(Signers, EmployeePowersOfAttorneyGoOutForTheRightUserAndPowerOfAttorney) {
  epoa::EmployeePowerOfAttorneyList list;
  *list.add_powersofattorney() = Employed(POAId("A", "7700000001"), false);
  *list.add_powersofattorney() = Employed(POAId("B", "7700000002"), true);
  service.Script("GET", "/GetEmployeePowersOfAttorney", Reply::With(200, list.SerializeAsString()));
  service.Script("POST", "/AddEmployeePowerOfAttorney", Reply::With(200, Employed(kId, false).SerializeAsString()));
  service.Script("POST", "/UpdateEmployeePowerOfAttorney", Reply::With(200, Employed(kId, true).SerializeAsString()));
  service.Script("POST", "/DeleteEmployeePowerOfAttorney", Reply::With(200));
  // A login session. Calls that pass a null user go out for the employee the service returned from
  // GetMyEmployee.
  const BoxOperations operations(Context(nullptr));
  // The colleague's id holds a space and a '/', so it is expected on the wire as "user%202%2Fx".
  const auto colleague =
      std::make_shared<core::zendra::user::employee::EmployeeV2>(EmployeeMessage("user 2/x"), *Context(nullptr)->GetBox());

  struct Case {
    const char* path;
    std::function<void()> call;
    std::string userid;
  };
  std::vector<std::shared_ptr<core::zendra::power_of_attorney::EmployeePowerOfAttorney>> listed;
  // Each case must add exactly one request to its path. In case order, the Get cases record their
  // onlyactual value and the Update cases their patched default flag into boolFlags.
  const Case cases[] = {
      {"/GetEmployeePowersOfAttorney", [&] { listed = operations.GetEmployeePowersOfAttorney(nullptr, false); },
       "user-1"},
      {"/GetEmployeePowersOfAttorney", [&] { operations.GetEmployeePowersOfAttorney(colleague, true); }, "user%202%2Fx"},
      {"/AddEmployeePowerOfAttorney", [&] { EXPECT_FALSE(operations.AddEmployeePowerOfAttorney(kId, nullptr)->IsDefault()); },
       "user-1"},
      {"/UpdateEmployeePowerOfAttorney",
       [&] { EXPECT_TRUE(operations.UpdateEmployeePowerOfAttorney(kId, 2, colleague)->IsDefault()); }, "user%202%2Fx"},
      {"/UpdateEmployeePowerOfAttorney", [&] { operations.UpdateEmployeePowerOfAttorney(kId, 0, nullptr); }, "user-1"},
      {"/DeleteEmployeePowerOfAttorney", [&] { operations.DeleteEmployeePowerOfAttorney(kId, nullptr); }, "user-1"},
  };
  std::vector<std::string> boolFlags;
  for (const Case& c : cases) {
    // Counting before and after each call isolates that call's request, because the two Get cases
    // and the two Update cases share paths.
    const auto before = Sent(c.path).size();
    c.call();
    const auto sent = Sent(c.path);
    ASSERT_EQ(before + 1, sent.size()) << c.path;
    const Received& request = sent.back();
    EXPECT_EQ(kBox, Query(request.target, "boxid")) << request.target;
    EXPECT_EQ(c.userid, Query(request.target, "userid")) << request.target;
    // Get requests carry no power of attorney id, so only the flag is checked for them.
    if (std::string(c.path) == "/GetEmployeePowersOfAttorney") {
      boolFlags.push_back(Query(request.target, "onlyactual"));
      continue;
    }
    EXPECT_EQ(kEncodedNumber, Query(request.target, "registrationNumber")) << request.target;
    EXPECT_EQ("7700000001", Query(request.target, "issuerInn")) << request.target;
    if (std::string(c.path) == "/UpdateEmployeePowerOfAttorney") {
      // The flag goes out present even when false, and nothing else does.
      epoa::EmployeePowerOfAttorneyToUpdate update;
      ASSERT_TRUE(update.ParseFromString(request.body));
      ASSERT_TRUE(update.isdefaultpatch().has_isdefault());
      boolFlags.push_back(update.isdefaultpatch().isdefault() ? "true" : "false");
      EXPECT_EQ(update.SerializeAsString().size(), request.body.size());
    } else {
      // Add and Delete send the id only in the query, with an empty body.
      EXPECT_TRUE(request.body.empty());
    }
  }
  // onlyactual follows the Get call's bool (false, then true). The Update flag follows its number:
  // 2 gives true and 0 gives false.
  EXPECT_EQ(boolFlags, (std::vector<std::string>{"false", "true", "true", "false"}));
  ASSERT_EQ(2u, listed.size());
  EXPECT_EQ("A", listed[0]->GetPowerOfAttorney()->GetId().registrationNumber);
  EXPECT_FALSE(listed[0]->IsDefault());
  EXPECT_EQ("B", listed[1]->GetPowerOfAttorney()->GetId().registrationNumber);
  EXPECT_TRUE(listed[1]->IsDefault());
  // A login session prevalidates nothing.
  EXPECT_EQ(nullptr, listed[0]->GetPrevalidation());
  EXPECT_TRUE(Sent("/PrevalidatePowerOfAttorney").empty());

  // An empty 200 body parses as an empty list, so the call returns no records instead of failing.
  service.Script("GET", "/GetEmployeePowersOfAttorney", Reply::With(200));
  EXPECT_TRUE(operations.GetEmployeePowersOfAttorney(nullptr, true).empty());
  service.Script("POST", "/DeleteEmployeePowerOfAttorney", Reply::With(404, "no such"));
  // A non-2xx reply surfaces as WebException, even for a call that returns nothing.
  EXPECT_THROW(operations.DeleteEmployeePowerOfAttorney(kId, nullptr), WebException);
}

TEST_F(Signers, AnEmployeePowerOfAttorneyUsesTheCachedOneAndPrevalidatesForTheSignedInUser) {
  // Issued under an INN of this test alone: the process-wide cache keeps
  // what earlier tests of the process stored.
  const POAId id(kId.registrationNumber, api_test::NewInn());
  auto context = Context(certificate);
  // A power of attorney the service does not describe is cached by its id.
  service.Script("GET", "/GetPowerOfAttorneyInfo", Reply::With(404));
  const auto cached = context->GetPowerOfAttorneyInfo(id, core::zendra::document::DocumentId("m", "e"));
  proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult result;
  result.mutable_validationstatus()->set_statustext("valid");
  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(200, result.SerializeAsString()));

  auto me = std::make_shared<core::zendra::user::User>(UserMessage("user-1"));
  // The record is built from a message for an id that is already in the context's cache. The
  // pointer equality below shows it takes the cached power of attorney, not a copy from the
  // message.
  const core::zendra::power_of_attorney::EmployeePowerOfAttorney known(Employed(id, true), context, me);
  EXPECT_EQ(cached, known.GetPowerOfAttorney());
  // Under a certificate session, prevalidation runs for the user passed in. By the time
  // GetPrevalidation returns, exactly one prevalidation request has reached the service.
  ASSERT_NE(nullptr, known.GetPrevalidation());
  const auto prevalidated = Sent("/PrevalidatePowerOfAttorney");
  ASSERT_EQ(1u, prevalidated.size());
  EXPECT_EQ(kEncodedNumber, Query(prevalidated[0].target, "registrationNumber"));

  const POAId other("other", api_test::NewInn());
  auto fresh = std::make_unique<core::zendra::power_of_attorney::EmployeePowerOfAttorney>(Employed(other, false),
                                                                                          context, me);
  EXPECT_EQ("other", fresh->GetPowerOfAttorney()->GetId().registrationNumber);
  // Building a record from a message does not add its power of attorney to the context's cache.
  EXPECT_EQ(nullptr, context->GetCachedPowerOfAttorney(other));
  // The prevalidation finishes after the record and its context are gone.
  fresh.reset();
  context.reset();
  // The wait lets the second record's prevalidation arrive before counting. It still succeeds
  // after both the record and the context have been released.
  ASSERT_TRUE(service.WaitForRequests(3));
  EXPECT_EQ(2u, Sent("/PrevalidatePowerOfAttorney").size());

  service.Script("POST", "/PrevalidatePowerOfAttorney", Reply::With(500, "down"));
  const core::zendra::power_of_attorney::EmployeePowerOfAttorney failing(Employed(id, false), Context(certificate), me);
  // The failure is not kept as a result: each GetPrevalidation call throws again.
  EXPECT_THROW(failing.GetPrevalidation(), WebException);
  EXPECT_THROW(failing.GetPrevalidation(), WebException);
}

TEST_F(Signers, CanSendInvoiceReadsOnlyAnEmptyOkAsPermission) {
  const BoxOperations operations(Context(certificate));
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  // Any 200 yields empty text, whatever its body. A refusal yields its body as the text. An error
  // with an empty body yields "HTTP error" followed by the status.
  const Case cases[] = {
      {200, "", ""},
      {200, "whatever", ""},
      {403, "Сертификат не зарегистрирован", "Сертификат не зарегистрирован"},
      {500, "", "HTTP error 500"},
  };
  for (const Case& c : cases) {
    service.Script("POST", "/CanSendInvoice", Reply::With(c.status, c.body));
    // Passing null makes the call use the session's own certificate, whose DER becomes the request
    // body checked below.
    EXPECT_EQ(c.text, operations.CanSendInvoice(nullptr)) << c.status;
  }
  const auto sent = Sent("/CanSendInvoice");
  ASSERT_EQ(4u, sent.size());
  EXPECT_EQ(std::string("/CanSendInvoice?boxId=") + kBox, sent[0].target);
  // The certificate goes out as raw DER, not wrapped in a message.
  EXPECT_EQ(std::string(issued.der.begin(), issued.der.end()), sent[0].body);
}

TEST_F(Signers, TheTaxServiceRegistrationCarriesTheCertificate) {
  auto other = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Other"}}));
  const BoxOperations operations(Context(certificate));
  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(200));
  // A null certificate falls back to the session's certificate, while the second call passes
  // another one. The loop below checks that each request carries exactly the certificate that call
  // used.
  operations.SendFnsRegistrationMessage(nullptr);
  operations.SendFnsRegistrationMessage(
      std::make_shared<core::utils::crypto::Certificate>(other.der.data(), other.der.size()));
  const auto sent = Sent("/SendFnsRegistrationMessage");
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::string("/SendFnsRegistrationMessage?boxId=") + kBox, sent[0].target);
  // The expected certificates are listed in the same order as the two calls.
  const ztest::Der* expected[] = {&issued.der, &other.der};
  for (std::size_t i = 0; i < 2; ++i) {
    proto::Invoicing::FnsRegistrationMessageInfo message;
    ASSERT_TRUE(message.ParseFromString(sent[i].body));
    ASSERT_EQ(1, message.certificates_size());
    EXPECT_EQ(std::string(expected[i]->begin(), expected[i]->end()), message.certificates(0));
  }
  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(500, "down"));
  EXPECT_THROW(operations.SendFnsRegistrationMessage(nullptr), WebException);
}

TEST_F(Signers, ChecksComeBeforeAnyRequest) {
  // One login session and one certificate session over the same service. The checks below run
  // against them.
  const auto login = Context(nullptr);
  const auto signedIn = Context(certificate);
  const BoxOperations loginOperations(login);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* error;
  };
  // Title types -1 and 14 are refused locally as unsupported. A delete with no user on a login
  // session fails with the common error.
  const Case cases[] = {
      {"invoice", [&] { loginOperations.CanSendInvoice(nullptr); }, "E_ZENDRA_CLIENT_CERT_EMPTY"},
      {"registration", [&] { loginOperations.SendFnsRegistrationMessage(nullptr); }, "E_ZENDRA_CLIENT_CERT_EMPTY"},
      // The certificate is checked before the title type.
      {"details, no certificate", [&] { login->GetExtendedSignerDetails(nullptr, 14); }, "E_ZENDRA_CLIENT_CERT_EMPTY"},
      {"details, Absent", [&] { signedIn->GetExtendedSignerDetails(certificate, -1); },
       "E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE"},
      {"details, UNKNOWN", [&] { signedIn->GetExtendedSignerDetails(certificate, 14); },
       "E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE"},
      {"delete, no user", [&] { login->DeleteEmployeePowerOfAttorney(nullptr, kId); }, "E_ZENDRA_CLIENT_COMMON_ERROR"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, ErrorName(c.call)) << c.name;
  // The count covers the whole test, including opening both contexts, so every refusal happens
  // before any request is sent.
  EXPECT_EQ(0u, service.request_count());
}

TEST_F(Signers, SignerDetailsAreReadAndPostedPerCertificateAndTitleType) {
  const auto context = Context(certificate);
  proto::Invoicing::Signers::ExtendedSignerDetails reply;
  reply.set_surname("Иванов");
  reply.set_firstname("Иван");
  reply.set_jobtitle("Директор");
  reply.set_signertype(proto::Invoicing::Signers::LegalEntity);
  reply.set_powers(proto::Invoicing::Signers::PersonMadeOperation);
  reply.set_status(proto::Invoicing::Signers::AuthorizedPerson);
  service.Script("GET", "/V2/ExtendedSignerDetails", Reply::With(200, reply.SerializeAsString()));
  // Asks for title type 0 with the session's certificate. The reply's enum values come back as
  // plain numbers, and unset fields come back as empty optionals.
  const auto details = context->GetExtendedSignerDetails(certificate, 0);
  EXPECT_EQ("Иванов", details.FullName->Surname.value_or("<absent>"));
  EXPECT_EQ("Иван", details.FullName->FirstName.value_or("<absent>"));
  EXPECT_FALSE(details.FullName->Patronymic);
  EXPECT_EQ("Директор", details.JobTitle.value_or("<absent>"));
  EXPECT_FALSE(details.Inn);
  // 1, 1 and 4 are the numbers of LegalEntity, PersonMadeOperation and AuthorizedPerson in the
  // proto enums, passed through unchanged.
  EXPECT_EQ(1, details.SignerType);
  EXPECT_EQ(1, details.Powers);
  EXPECT_EQ(4, details.Status);
  const auto asked = Sent("/V2/ExtendedSignerDetails");
  ASSERT_EQ(1u, asked.size());
  // The query is built in a fixed order: boxId, then thumbprint, then documentTitleType.
  EXPECT_EQ(std::string("/V2/ExtendedSignerDetails?boxId=") + kBox + "&thumbprint=" + issued.thumbprint +
                "&documentTitleType=0",
            asked[0].target);

  service.Script("POST", "/V2/ExtendedSignerDetails", Reply::With(200));
  proto::Invoicing::Signers::ExtendedSignerDetailsToPost post;
  post.set_jobtitle("Бухгалтер");
  // Posting takes the thumbprint as a string rather than a certificate, and its space is sent as
  // %20.
  context->PostExtendedSignerDetails(post, "ab cd", 13);
  const auto posted = Sent("/V2/ExtendedSignerDetails");
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ("POST", posted[1].method);
  EXPECT_EQ(std::string("/V2/ExtendedSignerDetails?boxId=") + kBox + "&thumbprint=ab%20cd&documentTitleType=13",
            posted[1].target);
  EXPECT_EQ(post.SerializeAsString(), posted[1].body);
  service.Script("POST", "/V2/ExtendedSignerDetails", Reply::With(500, "down"));
  EXPECT_THROW(context->PostExtendedSignerDetails(post, "ab", 13), WebException);
}

TEST_F(Signers, SignerDetailsOfATitleTypeNamedAsTheHostNamesIt) {
  proto::Invoicing::Signers::ExtendedSignerDetails reply;
  reply.set_surname("Иванов");
  reply.set_firstname("Иван");
  reply.set_signertype(proto::Invoicing::Signers::LegalEntity);
  reply.set_powers(proto::Invoicing::Signers::PersonOtherPower);
  reply.set_status(proto::Invoicing::Signers::BuyerEmployee);
  service.Script("GET", "/V2/ExtendedSignerDetails", Reply::With(200, reply.SerializeAsString()));
  const BoxOperations operations(Context(certificate));
  // These login operations show which check runs first when there is no certificate.
  const BoxOperations loginOperations(Context(nullptr));

  struct Case {
    const char* name;
    const BoxOperations& operations;
    const char* failure;  // nullptr: asked with the value
    const char* value;
  } cases[] = {
      {"UtdSeller", operations, nullptr, "0"},
      {"Utd970Buyer", operations, nullptr, "13"},
      {"utdseller", operations, "E_UNSUPPORTED_ENUM_VALUE", nullptr},
      {"Utd", operations, "E_UNSUPPORTED_ENUM_VALUE", nullptr},
      {"Absent", operations, "E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE", nullptr},
      {"UNKNOWN", operations, "E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE", nullptr},
      // The name is looked up before the box context misses the certificate.
      {"utdseller", loginOperations, "E_UNSUPPORTED_ENUM_VALUE", nullptr},
      {"UtdSeller", loginOperations, "E_ZENDRA_CLIENT_CERT_EMPTY", nullptr},
  };
  for (const Case& c : cases) {
    const auto before = Sent("/V2/ExtendedSignerDetails").size();
    if (c.failure) {
      try {
        // The null certificate makes the call use the session's own certificate. A login session
        // has none, which gives E_ZENDRA_CLIENT_CERT_EMPTY once the name has resolved.
        c.operations.GetExtendedSignerDetails(c.name, nullptr);
        ADD_FAILURE() << c.name << " was asked";
      } catch (const Exception& error) {
        EXPECT_STREQ(c.failure, error.what()) << c.name;
        if (std::string(c.failure) == "E_UNSUPPORTED_ENUM_VALUE") {
          // The message is the fixed Russian text, a newline, then the name as given. Building the
          // u16string byte by byte works because every name here is ASCII.
          EXPECT_EQ(u"Неверное значение перечисления\n" + std::u16string(c.name, c.name + std::string(c.name).size()),
                    error.message);
        }
      }
      // A failed lookup or check sends nothing.
      EXPECT_EQ(before, Sent("/V2/ExtendedSignerDetails").size()) << c.name;
      continue;
    }
    const auto details = c.operations.GetExtendedSignerDetails(c.name, nullptr);
    EXPECT_EQ("Иванов", details.GetFullName()->Surname.value_or("<absent>")) << c.name;
    EXPECT_EQ(1, details.GetSignerType()) << c.name;
    // 29 and 5 are the numbers of PersonOtherPower and BuyerEmployee, read here through the
    // getters.
    EXPECT_EQ(29, details.GetPowers()) << c.name;
    EXPECT_EQ(5, details.GetStatus()) << c.name;
    const auto asked = Sent("/V2/ExtendedSignerDetails");
    ASSERT_EQ(before + 1, asked.size()) << c.name;
    // The thumbprint comes from the session's certificate, since the call passed none.
    EXPECT_EQ(issued.thumbprint, Query(asked.back().target, "thumbprint")) << c.name;
    EXPECT_EQ(c.value, Query(asked.back().target, "documentTitleType")) << c.name;
  }
}

}  // namespace
