/*
 * Scripts the loopback service as one organization for the demo session. Each helper builds a
 * protobuf reply: the user, the organization with its box and departments, the employee, a
 * one-document list, the type catalogue, the letter holding the contract and the counteragent's
 * box. PlayOrganization binds each reply to a method and path and installs a fallback that answers
 * 404 and records any request not scripted. The caller must run it before the session, and keep
 * the unanswered vector alive while the service can still call the fallback.
 */
#include "organization.h"

#include <mutex>

#include "support/message_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace demo {
namespace {

using test_support::Reply;
namespace proto = Zendra::Api::Proto;

proto::Department Department(const std::string& id, const std::string& name) {
  proto::Department department;
  department.set_id(id);
  department.set_parentdepartmentid("00000000-0000-0000-0000-000000000000");
  department.set_name(name);
  return department;
}

std::string Organizations() {
  proto::OrganizationList list;
  auto* organization = list.add_organizations();
  // The INN, KPP and short name here are what the demo expects in its fifth message.
  organization->set_orgid("aaaaaaaa-0000-0000-0000-000000000001");
  organization->set_inn("6671000001");
  organization->set_kpp("667101001");
  organization->set_shortname("ООО Ромашка");
  organization->set_fnsparticipantid("2BM-6671000001-667101001");
  organization->set_counteragentscope(proto::AllOrganizations);
  auto* box = organization->add_boxes();
  box->set_boxid(kBoxId);
  box->set_extratext2("");
  box->set_extratext6("");
  *organization->add_departments() = Department("10000000-0000-0000-0000-000000000001", "Бухгалтерия");
  *organization->add_departments() = Department("10000000-0000-0000-0000-000000000002", "Отдел продаж");
  // One organization with one box under kBoxId and two departments.
  return list.SerializeAsString();
}

std::string MyUser() {
  proto::UserV2 user;
  user.set_id("user-1");
  user.set_extratext2("");
  user.set_extraflag4(false);
  user.mutable_fullname()->set_lastname("Иванова");
  user.mutable_fullname()->set_firstname("Мария");
  return user.SerializeAsString();
}

std::string MyEmployee() {
  proto::Employees::Employee employee;
  auto& user = *employee.mutable_user();
  user.set_id("user-1");
  user.set_extratext2("");
  user.set_extraflag4(false);
  auto& permissions = *employee.mutable_permissions();
  // Set to an empty string rather than left unset; the employee is an administrator with access to
  // all documents.
  permissions.set_userdepartmentid("");
  permissions.set_isadministrator(true);
  permissions.set_documentaccesslevel(proto::AllDocuments);
  employee.set_position("Главный бухгалтер");
  employee.set_canbeinvitedforchat(false);
  return employee.SerializeAsString();
}

proto::Documents::Document Listed(const std::string& id, const char* type, const char* title, const char* file) {
  proto::Documents::Document record;
  // An id is a 36-character message id followed directly by the entity id, so it must be longer
  // than 36 characters; the full id doubles as the index key.
  record.set_messageid(id.substr(0, 36));
  record.set_entityid(id.substr(36));
  record.set_typenamedid(type);
  record.set_documentfunction("default");
  record.set_version("v1");
  record.set_documenttype(proto::Documents::DocumentTypeEnum::Nonformalized);
  record.set_title(title);
  record.set_filename(file);
  record.set_indexkey(id);
  auto* status = record.mutable_docflowstatus()->mutable_primarystatus();
  status->set_severity("Success");
  status->set_text("Подписан контрагентом");
  fixtures::MarkRequiredPresent(record);
  return record;
}

std::string Documents() {
  proto::Documents::DocumentList page;
  // The total count matches the single record on the page.
  page.set_totalcount(1);
  *page.add_documents() = Listed(kContractId, "Nonformalized", "Договор поставки № 17", "contract.txt");
  return page.SerializeAsString();
}

// The document types the organization sends: Nonformalized, function
// "default", version "v1", one title that needs no metadata.
std::string Catalogue() {
  proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  auto* type = catalogue.add_documenttypes();
  type->set_name("Nonformalized");
  type->set_title("Неформализованный документ");
  type->set_requiresfnsregistration(false);
  auto* function = type->add_functions();
  function->set_name("default");
  auto* version = function->add_versions();
  version->set_version("v1");
  version->set_isactual(true);
  version->set_supportscontentpatching(false);
  version->set_supportsencrypting(false);
  version->set_supportspredefinedrecipienttitle(false);
  version->set_supportscorrectionrequest(false);
  auto* title = version->add_titles();
  title->set_isformal(false);
  title->set_titleindex(0);
  title->mutable_signerinfo()->set_signertype(1);
  title->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
  // Serialized with the Partial variant, which does not insist that every required field be set.
  return catalogue.SerializePartialAsString();
}

// A letter of one nonformalized document: its file inline, its record beside it.
std::string Letter(const std::string& id, const char* title, const char* file, const std::string& content) {
  fixtures::MessageBuilder letter;
  letter.Proto().set_messageid(id.substr(0, 36));
  // The attachment's entity id is the part of the id after the first 36 characters, matching the
  // record built by Listed.
  auto& entity = letter.AddEntity(fixtures::Attachment(id.substr(36), "", 0, fixtures::Minute(1)));
  entity.set_filename(file);
  // The declared size is the content's byte count, narrowed to 32 bits.
  entity.mutable_content()->set_size(static_cast<std::int32_t>(content.size()));
  entity.mutable_content()->set_data(content);
  *entity.mutable_documentinfo() = Listed(id, "Nonformalized", title, file);
  return letter.Build()->SerializeAsString();
}

// The counteragent's box, as GetBox describes it: a test box, so that a
// session signed in by password may send to it under the service's test
// signature.
std::string CounteragentBox() {
  proto::Box box;
  *box.mutable_organization() =
      fixtures::OrganizationWithBox("e0000000-0000-0000-0000-000000000001", "2BM-7700000001-770001001", nullptr);
  box.mutable_organization()->set_istest(true);
  box.set_boxid(kCounteragentBoxId);
  box.set_extratext2("");
  box.set_extratext6("");
  // Also serialized with the Partial variant.
  return box.SerializePartialAsString();
}

}  // namespace

void PlayOrganization(test_support::TestService& service, std::vector<std::string>* unanswered) {
  service.Script("POST", "/V3/Authenticate", Reply::With(200, "demo-token"));
  service.Script("GET", "/V2/GetMyUser", Reply::With(200, MyUser()));
  service.Script("GET", "/GetMyOrganizations", Reply::With(200, Organizations()));
  service.Script("GET", "/GetMyEmployee", Reply::With(200, MyEmployee()));
  service.Script("GET", "/V3/GetDocuments", Reply::With(200, Documents()));
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
  // GetMessage always returns the contract letter, whatever message is requested.
  service.Script("GET", "/V5/GetMessage", Reply::With(200, Letter(kContractId, "Договор поставки № 17", "contract.txt", kContractText)));
  service.Script("GET", "/GetBox", Reply::With(200, CounteragentBox()));
  service.Script("POST", "/V3/PostMessage",
                 Reply::With(200, Letter(kSentId, "Письмо", "letter.txt", "Письмо")));
  // Held in a shared_ptr so every copy of the fallback uses the same mutex.
  auto lock = std::make_shared<std::mutex>();
  service.Fallback([unanswered, lock](const test_support::Received& request) {
    if (unanswered) {
      // The lock keeps concurrent fallback calls from pushing into the vector at the same time.
      std::lock_guard<std::mutex> hold(*lock);
      unanswered->push_back(request.method + " " + request.target);
    }
    // Unscripted requests get 404 even when unanswered is null and nothing is recorded.
    return Reply::With(404);
  });
}

}  // namespace demo
