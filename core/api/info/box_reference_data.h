#pragma once

// What a box context knows of its box beyond the box record: the catalogue
// of document types, the organization's users and the box's employees, and
// the schemas of dynamic titles and signers. Each piece is requested on
// first use.

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/api/info/title_schema_cache.h"
#include "core/domain/document_type/document_type.h"
#include "foundation/core/utils/cache/cache.h"

namespace core::zendra::api {
class Api;
}
namespace core::zendra::box {
class Box;
}
namespace core::zendra::user::employee {
class Employee;
class EmployeeV2;
}  // namespace core::zendra::user::employee

namespace core::zendra::api::info {

// The two user caches of a box, each keyed by the user id of its records.
struct BoxUsers {
  using EmployeesCache =
      utils::cache::ThreadSafeCache<utils::cache::Cache<std::string, std::shared_ptr<user::employee::EmployeeV2>>,
                                    std::string, std::shared_ptr<user::employee::EmployeeV2>>;
  using OrganizationUsersCache =
      utils::cache::ThreadSafeCache<utils::cache::Cache<std::string, std::shared_ptr<user::employee::Employee>>,
                                    std::string, std::shared_ptr<user::employee::Employee>>;

  std::shared_ptr<box::Box> Box;
  std::shared_ptr<user::employee::EmployeeV2> MyEmployee;
  EmployeesCache Employees;
  OrganizationUsersCache OrganizationUsers;
};

// One entry of the catalogue.
struct DocumentTypeEntry {
  std::shared_ptr<document::description::DocumentType> Description;
  std::string Name;
};

class BoxReferenceData {
 public:
  // Makes no request. `myEmployee` is the signed-in user's record in this
  // box and must not be empty.
  BoxReferenceData(std::shared_ptr<api::Api> api, std::shared_ptr<box::Box> box,
                   std::shared_ptr<user::employee::EmployeeV2> myEmployee);

  BoxReferenceData(const BoxReferenceData&) = delete;
  BoxReferenceData& operator=(const BoxReferenceData&) = delete;

  // The catalogue is requested by the first of these that succeeds, and then
  // never again. Entries come in name order.
  std::vector<DocumentTypeEntry> GetDocumentTypes();
  std::vector<document::description::FlatDocumentTypeInfo> GetFlatDocumentTypes();
  // A level whose name is empty or unknown falls back to its first entry; a
  // default result only when a level has no entries at all.
  document::description::FlatDocumentTypeInfo FindDocumentType(const document::description::DocumentTypeId& id);
  // Without fallback; throws E_UNSUPPORTED_DOCUMENT_TYPE when not found.
  document::description::FlatDocumentTypeInfo GetDocumentType(const document::description::DocumentTypeId& id);

  // An organization user by id; the signed-in user's own record without a
  // request. An unknown id reloads the users once; empty when still unknown.
  std::shared_ptr<user::employee::EmployeeV2> GetUser(const std::string& id);
  // An employee record by id; an unknown id reloads once.
  std::shared_ptr<user::employee::Employee> GetEmployee(const std::string& id);
  // Both reload on every call; the lists keep the service's order.
  std::vector<std::shared_ptr<user::employee::EmployeeV2>> GetEmployees();
  std::vector<std::shared_ptr<user::employee::Employee>> GetUsers();
  // Requests the organization's users (and, for an administrator, every page
  // of the box's employees) and replaces both caches. On a failure both keep
  // what they held.
  void ReloadUsers();

  // Throws E_EMPTY_CONTENT_REPRESENTATION when the title has no schema bytes.
  std::span<const std::byte> GetTitleXsd(const document::description::FlatDocumentTitleData& title);
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetTitleRepresentation(
      const document::description::FlatDocumentTitleData& title);
  // Throws E_EMPTY_CONTENT_REPRESENTATION when there are no schema bytes after
  // the load. The bytes stay in `signers`.
  std::span<const std::byte> GetSignersXsd(document::description::SignersInfo& signers);
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetSignersRepresentation(
      document::description::SignersInfo& signers);

 private:
  void LoadDocumentTypes();
  void LoadSignersSchema(document::description::SignersInfo& signers);

  std::shared_ptr<api::Api> Api;
  std::shared_ptr<box::Box> Box;
  std::shared_ptr<user::employee::EmployeeV2> MyEmployee;
  BoxUsers Users;
  // Written once, under DocumentTypesLock, before DocumentTypesLoaded is set;
  // read without a lock afterwards. A failed load leaves the flag unset, so
  // the next catalogue operation tries again.
  std::map<std::string, std::shared_ptr<document::description::DocumentType>> DocumentTypes;
  std::atomic<bool> DocumentTypesLoaded{false};
  std::mutex DocumentTypesLock;
  // What GetDocumentType found, by type, function and version: a listing
  // asks the same few types for every document.
  std::map<std::tuple<std::string, std::string, std::string>, document::description::FlatDocumentTypeInfo,
           std::less<>>
      FoundTypes;
  std::mutex FoundTypesLock;
  TitleSchemaCache TitleSchemas;
};

}  // namespace core::zendra::api::info
