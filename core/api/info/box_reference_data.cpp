#include "core/api/info/box_reference_data.h"

#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include "core/api/api.h"
#include "core/api/reply.h"
#include "core/content/representation/schema_reader.h"
#include "core/domain/box/box.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace core::zendra::api::info {

namespace {

namespace proto = Zendra::Api::Proto;
using document::description::DocumentType;
using document::description::DocumentTypeId;
using document::description::FlatDocumentTypeData;
using document::description::FlatDocumentTypeInfo;
using user::employee::Employee;
using user::employee::EmployeeV2;
using XmlRepresentation = content::representation::xsd::XmlRepresentation;

// The service's page size of the employee list; the request does not send it.
constexpr std::uint32_t kEmployeesPageSize = 50;
// Below the allocator's threshold for mapping blocks of their own, so that
// the blocks of one catalogue are reused by the next.
constexpr std::size_t kCatalogueArenaBlockSize = 64 * 1024;

// The entry named `name`, or the first one when the name is empty or unknown
// and the lookup is lenient; nothing when the map is empty.
template <typename Map>
std::optional<typename Map::const_iterator> Choose(const Map& map, const std::string& name, bool lenient) {
  if (map.empty()) return std::nullopt;
  if (!name.empty()) {
    const auto found = map.find(name);
    if (found != map.end()) return found;
  }
  if (lenient) return map.begin();
  return std::nullopt;
}

std::optional<FlatDocumentTypeInfo> Resolve(const std::map<std::string, std::shared_ptr<DocumentType>>& types,
                                            const DocumentTypeId& id, bool lenient) {
  const auto type = Choose(types, id.typeNamedId, lenient);
  if (!type) return std::nullopt;
  const auto function = Choose((*type)->second->Functions, id.function, lenient);
  if (!function) return std::nullopt;
  const auto version = Choose((*function)->second->Versions, id.version, lenient);
  if (!version) return std::nullopt;
  auto data = std::make_shared<FlatDocumentTypeData>();
  data->Id = DocumentTypeId{(*type)->first, (*function)->first, (*version)->first};
  data->Type = (*type)->second;
  data->Function = (*function)->second;
  data->Version = (*version)->second;
  return FlatDocumentTypeInfo(std::move(data));
}

// Every page, requested in parallel and merged in page order. Every task is
// awaited before a failure leaves; the first failing page in page order is
// the one rethrown.
proto::Employees::EmployeeList FetchAllEmployees(const std::shared_ptr<api::Api>& api, const id::BoxId& boxId,
                                                 std::uint32_t users) {
  proto::Employees::EmployeeList result;
  if (users == 0) return result;
  const std::uint32_t pages = (users - 1) / kEmployeesPageSize + 1;

  std::vector<std::future<proto::Employees::EmployeeList>> futures;
  futures.reserve(pages);
  const auto waitAll = [&futures] {
    for (auto& future : futures) future.wait();
  };
  try {
    for (std::uint32_t page = 1; page <= pages; ++page)
      // The tasks own what they use: their futures do not wait for them.
      futures.push_back(utils::RunAsync(
          [api, boxId, page] { return ParseReply<proto::Employees::EmployeeList>(api->GetEmployees(boxId, page)); }));
  } catch (...) {
    waitAll();
    throw;
  }
  waitAll();
  for (auto& future : futures) result.MergeFrom(future.get());
  return result;
}

// A reply body lent to the protobuf library, left in place for a second
// reading.
class BorrowedBody : public google::protobuf::io::CopyingInputStream {
 public:
  explicit BorrowedBody(iostreams::IStream& body) : body_(body) {}
  int Read(void* buffer, int size) override {
    return static_cast<int>(body_.read({static_cast<std::byte*>(buffer), static_cast<std::size_t>(size)}));
  }

 private:
  iostreams::IStream& body_;
};

// The catalogue's types read one at a time into one reused message, each
// turned into its record before the next is read: the parsed catalogue is
// never held whole (megabytes for a large one), and the message's parts are
// reused from one type to the next. False, with `types` in any state, for a
// reply that is not a complete, well-formed catalogue of status 200 with a
// body: that one is left to the whole parse, which names its error.
bool ReadCatalogueByType(const libhttp::HttpResponse& response,
                         std::map<std::string, std::shared_ptr<DocumentType>>& types) {
  if (response.status != 200 || !response.body || response.body->size() == 0) return false;
  using google::protobuf::internal::WireFormatLite;
  constexpr std::uint32_t kTypeTag =
      WireFormatLite::MakeTag(1, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);  // DocumentTypes = 1
  try {
    response.body->seek(0, iostreams::SeekOrigin::Begin);
    BorrowedBody body(*response.body);
    google::protobuf::io::CopyingInputStreamAdaptor adaptor(&body);
    google::protobuf::io::CodedInputStream input(&adaptor);
    proto::Documents::Types::DocumentTypeDescriptionV2 type;
    for (;;) {
      const std::uint32_t tag = input.ReadTag();
      if (tag == 0) return input.ConsumedEntireMessage();
      if (tag != kTypeTag) {
        if (!WireFormatLite::SkipField(&input, tag)) return false;
        continue;
      }
      int length = 0;
      if (!input.ReadVarintSizeAsInt(&length)) return false;
      const auto limit = input.PushLimit(length);
      type.Clear();
      if (!type.MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage() || !type.IsInitialized())
        return false;
      input.PopLimit(limit);
      types.insert(document::description::MakeDocumentType(type));
    }
  } catch (const std::exception&) {
    return false;
  }
}

bool IsAdministrator(const EmployeeV2& employee) {
  return employee.permissions && employee.permissions->IsAdministrator();
}

}  // namespace

BoxReferenceData::BoxReferenceData(std::shared_ptr<api::Api> api, std::shared_ptr<box::Box> box,
                                   std::shared_ptr<EmployeeV2> myEmployee)
    : Api(std::move(api)),
      Box(std::move(box)),
      MyEmployee(std::move(myEmployee)),
      // Bound to the client rather than to this object, which may not be
      // moved or copied but need not outlive a download either.
      TitleSchemas([api = Api](std::string_view url) {
        auto response = api->GetByUrl(url);
        return response ? ReadReplyBytes(*response) : std::vector<std::byte>();
      }) {
  Users.Box = Box;
  Users.MyEmployee = MyEmployee;
  Users.Employees.GetOrAdd(MyEmployee->user->id, MyEmployee);
}

void BoxReferenceData::LoadDocumentTypes() {
  if (DocumentTypesLoaded.load(std::memory_order_acquire)) return;
  std::lock_guard guard(DocumentTypesLock);
  if (DocumentTypesLoaded.load(std::memory_order_relaxed)) return;
  auto response = Api->GetDocumentTypes(Box->GetBoxId());
  std::map<std::string, std::shared_ptr<DocumentType>> types;
  if (!ReadCatalogueByType(response, types)) {
    // Whatever the reading by type refused is parsed whole, as any reply is,
    // for the same result or the same error. The reply is a catalogue of
    // tens of thousands of small messages: on an arena it costs a few large
    // blocks instead of a heap allocation per message and per text.
    types.clear();
    google::protobuf::ArenaOptions options;
    options.start_block_size = kCatalogueArenaBlockSize;
    options.max_block_size = kCatalogueArenaBlockSize;
    google::protobuf::Arena arena(options);
    auto& reply = *google::protobuf::Arena::CreateMessage<proto::Documents::Types::GetDocumentTypesResponseV2>(&arena);
    ParseReplyInto(response, reply);
    for (const auto& description : reply.documenttypes())
      types.insert(document::description::MakeDocumentType(description));
  }
  DocumentTypes = std::move(types);
  DocumentTypesLoaded.store(true, std::memory_order_release);
}

std::vector<DocumentTypeEntry> BoxReferenceData::GetDocumentTypes() {
  LoadDocumentTypes();
  std::vector<DocumentTypeEntry> entries;
  entries.reserve(DocumentTypes.size());
  for (const auto& [name, type] : DocumentTypes) entries.push_back({type, name});
  return entries;
}

std::vector<FlatDocumentTypeInfo> BoxReferenceData::GetFlatDocumentTypes() {
  LoadDocumentTypes();
  std::vector<FlatDocumentTypeInfo> flat;
  for (const auto& [typeName, type] : DocumentTypes)
    for (const auto& [functionName, function] : type->Functions)
      for (const auto& [versionName, version] : function->Versions) {
        auto data = std::make_shared<FlatDocumentTypeData>();
        data->Id = DocumentTypeId{typeName, functionName, versionName};
        data->Type = type;
        data->Function = function;
        data->Version = version;
        flat.emplace_back(std::move(data));
      }
  return flat;
}

FlatDocumentTypeInfo BoxReferenceData::FindDocumentType(const DocumentTypeId& id) {
  LoadDocumentTypes();
  auto found = Resolve(DocumentTypes, id, true);
  return found ? std::move(*found) : FlatDocumentTypeInfo();
}

FlatDocumentTypeInfo BoxReferenceData::GetDocumentType(const DocumentTypeId& id) {
  LoadDocumentTypes();
  const auto key = std::tie(id.typeNamedId, id.function, id.version);
  {
    std::lock_guard guard(FoundTypesLock);
    if (const auto known = FoundTypes.find(key); known != FoundTypes.end()) return known->second;
  }
  auto found = Resolve(DocumentTypes, id, false);
  if (!found) throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  std::lock_guard guard(FoundTypesLock);
  return FoundTypes.try_emplace(key, std::move(*found)).first->second;
}

void BoxReferenceData::ReloadUsers() {
  const auto users = ParseReply<proto::OrganizationUsersList>(Api->GetOrganizationUsers(Box->GetOrgId()));

  utils::cache::Cache<std::string, std::shared_ptr<EmployeeV2>> employees;
  if (IsAdministrator(*MyEmployee)) {
    const auto list = FetchAllEmployees(Api, Box->GetBoxId(), static_cast<std::uint32_t>(users.users_size()));
    for (const auto& element : list.employees()) {
      auto employee = std::make_shared<EmployeeV2>(element, *Box);
      employees.GetOrAdd(employee->user->id, employee);
    }
  } else {
    for (const auto& element : users.users()) {
      auto employee = std::make_shared<EmployeeV2>(element, *MyEmployee);
      employees.GetOrAdd(employee->user->id, employee);
    }
  }

  utils::cache::Cache<std::string, std::shared_ptr<Employee>> organizationUsers;
  const std::string& myUserId = MyEmployee->user->id;
  for (const auto& element : users.users()) {
    auto employee = std::make_shared<Employee>(element, myUserId, *Box);
    organizationUsers.GetOrAdd(employee->user->id, employee);
  }

  Users.Employees.Replace(std::move(employees));
  Users.OrganizationUsers.Replace(std::move(organizationUsers));
}

std::shared_ptr<EmployeeV2> BoxReferenceData::GetUser(const std::string& id) {
  if (id.empty()) return nullptr;
  if (id == MyEmployee->user->id) return MyEmployee;
  if (auto found = utils::cache::FindPtr(Users.Employees, id)) return found;
  ReloadUsers();
  return utils::cache::FindPtr(Users.Employees, id);
}

std::shared_ptr<Employee> BoxReferenceData::GetEmployee(const std::string& id) {
  if (id.empty()) return nullptr;
  if (auto found = utils::cache::FindPtr(Users.OrganizationUsers, id)) return found;
  ReloadUsers();
  return utils::cache::FindPtr(Users.OrganizationUsers, id);
}

std::vector<std::shared_ptr<EmployeeV2>> BoxReferenceData::GetEmployees() {
  ReloadUsers();
  return Users.Employees.GetAll();
}

std::vector<std::shared_ptr<Employee>> BoxReferenceData::GetUsers() {
  ReloadUsers();
  return Users.OrganizationUsers.GetAll();
}

std::span<const std::byte> BoxReferenceData::GetTitleXsd(const document::description::FlatDocumentTitleData& title) {
  const auto bytes = TitleSchemas.GetTitleXsd(title);
  if (bytes.empty()) throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT_REPRESENTATION);
  return bytes;
}

std::shared_ptr<XmlRepresentation> BoxReferenceData::GetTitleRepresentation(
    const document::description::FlatDocumentTitleData& title) {
  return TitleSchemas.GetTitleRepresentation(title);
}

void BoxReferenceData::LoadSignersSchema(document::description::SignersInfo& signers) {
  if (signers.HasSignersXsd() && signers.HasSignersRepresentation()) return;
  auto response = Api->GetSignersXsd(signers.GetSignersXsdUrl());
  if (!response) return;
  auto bytes = ReadReplyBytes(*response);
  // An empty body is no schema: GetSignersXsd reports it as such.
  if (bytes.empty()) return;
  // Built from this call's own bytes, so that another thread storing its
  // download meanwhile cannot pull them away. A schema that does not build
  // leaves its bytes without a tree, and the next call asks again.
  std::shared_ptr<XmlRepresentation> tree;
  std::exception_ptr failure;
  try {
    tree = content::representation::xsd::BuildRepresentationFromXsd(bytes);
  } catch (...) {
    failure = std::current_exception();
  }
  signers.SetSignersXsd(std::move(bytes));
  if (failure) std::rethrow_exception(failure);
  signers.SetSignersRepresentation(std::move(tree));
}

std::span<const std::byte> BoxReferenceData::GetSignersXsd(document::description::SignersInfo& signers) {
  LoadSignersSchema(signers);
  const auto bytes = signers.GetSignersXsd();
  if (bytes.empty()) throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT_REPRESENTATION);
  return bytes;
}

std::shared_ptr<XmlRepresentation> BoxReferenceData::GetSignersRepresentation(
    document::description::SignersInfo& signers) {
  LoadSignersSchema(signers);
  return signers.CloneSignersRepresentation();
}

}  // namespace core::zendra::api::info
