/*
 * Connects a real Api client to the in-process TestService by pointing an UpdatableHttpClient at
 * the service's url, and builds a Box from fixed organization and box ids. Tests script replies on
 * service first, then call Make, which creates a BoxReferenceData for the signed-in employee and
 * records that employee in myEmployee so tests can compare identities. The builders create
 * protobuf users, employees and catalogue trees with their scalar fields set explicitly. The Add
 * helpers return references into the parent message so a catalogue can be built by chaining calls.
 * ErrorId and Sent turn thrown errors and sent requests into values tests compare.
 */
#pragma once

// A box's reference data over an API client that talks to the loopback
// service, and builders of the service's replies with every required field.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/api/api.h"
#include "core/api/info/box_reference_data.h"
#include "core/domain/box/box.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace reference_data_test {

namespace proto = Zendra::Api::Proto;
namespace types = Zendra::Api::Proto::Documents::Types;

// kBox appears in the query strings tests match against, and kMe is the id of the employee Make
// signs in.
inline constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
inline constexpr char kOrg[] = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
inline constexpr char kMe[] = "me";

// The id of the core exception that `call` throws; 0 when it throws none.
inline int ErrorId(const std::function<void()>& call) {
  // Only core exceptions are caught. Any other exception propagates out of ErrorId and fails the
  // test.
  try {
    call();
  } catch (const core::utils::exception::Exception& e) {
    return e.GetId();
  }
  return 0;
}

// The name is derived from the id, so "u1" becomes "Surname u1", and every permission flag is
// false.
inline proto::OrganizationUser OrganizationUser(const std::string& id) {
  proto::OrganizationUser user;
  user.set_id(id);
  user.set_name("Surname " + id);
  user.set_extratext4("");
  auto& permissions = *user.mutable_permissions();
  permissions.set_userdepartmentid("");
  permissions.set_isadministrator(false);
  permissions.set_cansigndocuments(false);
  permissions.set_canmanagecounteragents(false);
  permissions.set_canaddresolutions(false);
  permissions.set_canrequestresolutions(false);
  permissions.set_cancreatedocuments(false);
  permissions.set_candeleterestoredocuments(false);
  permissions.mutable_authorizationpermission()->set_isblocked(false);
  return user;
}

// Users are serialized in the given order with duplicates kept, so tests can check ordering and
// first-wins deduplication.
inline std::string UsersReply(const std::vector<std::string>& ids) {
  proto::OrganizationUsersList list;
  list.set_extratext2("");
  for (const auto& id : ids) *list.add_users() = OrganizationUser(id);
  return list.SerializeAsString();
}

// Users u1 .. un.
inline std::vector<std::string> UserIds(std::size_t count) {
  // Numbering starts at 1, so UserIds(3) is u1, u2, u3 and UserIds(0) is empty.
  std::vector<std::string> ids;
  for (std::size_t i = 1; i <= count; ++i) ids.push_back("u" + std::to_string(i));
  return ids;
}

// Only the administrator flag varies. Make(true) uses it to give the reference data an
// administrator, which changes how employees are fetched.
inline proto::Employees::Employee EmployeeMessage(const std::string& id, bool administrator) {
  proto::Employees::Employee employee;
  auto& user = *employee.mutable_user();
  user.set_id(id);
  user.set_extratext2("");
  user.set_extraflag4(false);
  auto& permissions = *employee.mutable_permissions();
  permissions.set_userdepartmentid("");
  permissions.set_isadministrator(administrator);
  permissions.set_documentaccesslevel(proto::DepartmentOnly);
  employee.set_position("position of " + id);
  employee.set_canbeinvitedforchat(false);
  return employee;
}

inline std::string EmployeesReply(const std::vector<std::string>& ids) {
  proto::Employees::EmployeeList list;
  list.set_extranumber2(0);
  for (const auto& id : ids) *list.add_employees() = EmployeeMessage(id, false);
  return list.SerializeAsString();
}

inline types::SignerInfoV2 Signer(const std::string& url) {
  types::SignerInfoV2 signer;
  signer.set_signertype(1);
  signer.set_extendeddocumenttitletype(-1);
  // An empty url leaves the field unset, so a missing address is marked by absence rather than by
  // an empty string.
  if (!url.empty()) signer.set_signeruserdataxsdurl(url);
  return signer;
}

// Titles on one version that share an index share one key, and an empty schema address is left
// unset as in Signer.
inline void AddTitle(types::DocumentVersionV2& version, int index, const std::string& userDataXsdUrl,
                     const std::string& signersXsdUrl = {}) {
  auto& title = *version.add_titles();
  title.set_isformal(true);
  title.set_titleindex(index);
  if (!userDataXsdUrl.empty()) title.set_userdataxsdurl(userDataXsdUrl);
  *title.mutable_signerinfo() = Signer(signersXsdUrl);
}

// Returns the new version by reference so titles can be added afterwards, and marks it actual with
// every support flag false.
inline types::DocumentVersionV2& AddVersion(types::DocumentFunctionV2& function, const std::string& name) {
  auto& version = *function.add_versions();
  version.set_version(name);
  version.set_supportscontentpatching(false);
  version.set_supportsencrypting(false);
  version.set_isactual(true);
  version.set_supportspredefinedrecipienttitle(false);
  version.set_supportscorrectionrequest(false);
  return version;
}

inline types::DocumentFunctionV2& AddFunction(types::DocumentTypeDescriptionV2& type, const std::string& name) {
  auto& function = *type.add_functions();
  function.set_name(name);
  return function;
}

// Names are not checked, so adding the same name twice yields two entries, as the catalogue tests
// rely on.
inline types::DocumentTypeDescriptionV2& AddType(types::GetDocumentTypesResponseV2& catalogue, const std::string& name,
                                                 const std::string& title) {
  auto& type = *catalogue.add_documenttypes();
  type.set_name(name);
  type.set_title(title);
  type.set_requiresfnsregistration(false);
  return type;
}

class ReferenceDataTest : public ::testing::Test {
 protected:
  // The service member is declared first, so it already exists and has a url when this body runs.
  ReferenceDataTest() {
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    api = std::make_shared<core::zendra::api::Api>(client);

    proto::Organization organization;
    organization.set_orgid(kOrg);
    proto::Box box;
    box.set_boxid(kBox);
    this->box = std::make_shared<core::zendra::box::Box>(organization, box);
  }

  // Each call creates a new signed-in employee and overwrites myEmployee, while the reference data
  // shares the fixture's api and box.
  std::unique_ptr<core::zendra::api::info::BoxReferenceData> Make(bool administrator) {
    auto me = std::make_shared<core::zendra::user::employee::EmployeeV2>(EmployeeMessage(kMe, administrator), *box);
    myEmployee = me;
    // The employee is copied into myEmployee before the move, so both hold the same object.
    return std::make_unique<core::zendra::api::info::BoxReferenceData>(api, box, std::move(me));
  }

  // Requests whose target starts with `prefix`.
  std::size_t Sent(const std::string& prefix) const { return service.sent(prefix); }

  test_support::TestService service;
  std::shared_ptr<core::zendra::api::Api> api;
  std::shared_ptr<core::zendra::box::Box> box;
  std::shared_ptr<core::zendra::user::employee::EmployeeV2> myEmployee;
};

}  // namespace reference_data_test
