/*
 * Implements BoxContext: the constructor fills the box record with a deferred, shared employee
 * future, then derives the default signer, the cache and the power-of-attorney flag from that
 * record. The box's reference data is built lazily under a flag and a mutex, and it needs my
 * employee, so its first use may run the employee request. Most lookups forward to the reference
 * data or to ApiCache. The rest send one request through the shared Api and parse the reply, and
 * key-value storage goes out in batches of kKeyValueBatch keys.
 */
#include "core/api/box_context.h"

#include <future>
#include <utility>

#include "core/api/reply.h"
#include "core/content/common/signer.h"
#include "core/domain/box/box.h"
#include "core/domain/box/operator_edo.h"
#include "core/domain/box/organization_features.h"
#include "core/domain/document/workflow_settings.h"
#include "core/domain/user/employee.h"
#include "crypto/certificate.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"
#include "zendra/api/proto/organizations/organizations.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace core::zendra::api {

namespace {

// Batch size shared by KeyValueStorageGet and KeyValueStoragePut: 250 keys make three requests of
// 100, 100 and 50.
constexpr std::size_t kKeyValueBatch = 100;

using EmployeePtr = std::shared_ptr<user::employee::EmployeeV2>;

// Builds an employee without any request, from an otherwise empty message whose only set field is
// the administrator permission.
EmployeePtr LocalEmployee(const box::Box& box, bool administrator) {
  Zendra::Api::Proto::Employees::Employee message;
  message.mutable_permissions()->set_isadministrator(administrator);
  return std::make_shared<user::employee::EmployeeV2>(message, box);
}

// Takes copies of what it needs, not the context: copies of the record carry
// the future and may outlive the context that made it.
EmployeePtr RequestEmployee(const std::shared_ptr<Api>& api, const std::shared_ptr<box::Box>& box, int source) {
  // An unknown source throws E_SESSIONINFO_WRONG_STATEMENT. Inside the deferred future, that
  // exception is stored and rethrown by every get.
  switch (source) {
    case info::BoxContextInfo::kEmployeeFromService:
      return std::make_shared<user::employee::EmployeeV2>(
          ParseReply<Zendra::Api::Proto::Employees::Employee>(api->GetMyEmployee(box->GetBoxId())), *box);
    case info::BoxContextInfo::kLocalAdministrator:
      return LocalEmployee(*box, true);
    case info::BoxContextInfo::kLocalEmployee:
      return LocalEmployee(*box, false);
    default:
      throw utils::exception::Exception(addin::errors::E_SESSIONINFO_WRONG_STATEMENT);
  }
}

// Because the launch is deferred, nothing is sent here. The lambda runs on the thread of the first
// get, and share() gives every copy the same result or the same stored exception. The lambda
// captures api and box by value, so it keeps both alive.
info::BoxContextInfo::EmployeeFuture DeferEmployee(std::shared_ptr<Api> api, std::shared_ptr<box::Box> box,
                                                   int source) {
  return std::async(std::launch::deferred,
                    [api = std::move(api), box = std::move(box), source] { return RequestEmployee(api, box, source); })
      .share();
}

// Only certificate authentication gives the signer the certificate; any other type gets a signer
// with the box INN alone.
std::shared_ptr<content::common::Signer> MakeDefaultSigner(const info::BoxContextInfo& info) {
  if (info.AuthenticateType == info::AuthorizedContextInfo::kCertificate)
    return std::make_shared<content::common::Signer>(info.GetCertificate(), info.Box->GetInn());
  return std::make_shared<content::common::Signer>(info.Box->GetInn());
}

// True only when a certificate exists, its owner is a physical person and its subject INN differs
// from the box INN. Computed once, at construction.
bool NeedsPowerOfAttorney(const info::BoxContextInfo& info) {
  const auto& certificate = info.GetCertificate();
  return certificate && certificate->GetOwnerType() == utils::crypto::CertificateOwnerType::PhysicalPerson &&
         certificate->GetSubject().Inn != info.Box->GetInn();
}

}  // namespace

// Members initialize in declaration order (api, info, DefaultSigner, cache, then the flag), so
// later initializers may read info. They use this->api because the parameter api has already been
// moved from.
BoxContext::BoxContext(std::shared_ptr<Api> api, info::AuthorizedContextInfo authorized,
                       std::shared_ptr<box::Box> box, int kind)
    : api(std::move(api)),
      info(authorized, box, kind, DeferEmployee(this->api, box, kind)),
      DefaultSigner(MakeDefaultSigner(info)),
      cache(this->api, info.Box),
      needToAttachPowerOfAttorney(NeedsPowerOfAttorney(info)) {}

BoxContext::~BoxContext() = default;

// valid() is false only when the future has no shared state. Otherwise get runs the deferred
// request on first use and returns the same pointer, or rethrows the same exception, on every
// later call.
EmployeePtr BoxContext::GetMyEmployee() const {
  if (!info.MyEmployee.valid()) throw std::future_error(std::future_errc::no_state);
  return info.MyEmployee.get();
}

// Ignores the stored future and builds a new record on each call, sending a fresh request when the
// source is the service.
EmployeePtr BoxContext::RequestMyEmployee() const { return RequestEmployee(api, info.Box, info.EmployeeSource); }

// Copies the bytes into a vector before decrypting; a size of zero gives an empty input.
std::vector<std::byte> BoxContext::DecryptWithCertificate(const void* data, std::size_t size) const {
  const auto* bytes = static_cast<const std::byte*>(data);
  return utils::crypto::DecryptEnveloped(std::vector<std::byte>(bytes, bytes + size), GetCertificate());
}

// Double-checked creation: the acquire load pairs with the release store below, so a thread that
// sees true also sees the finished object. If the constructor or GetMyEmployee throws, the flag
// stays false and the next call tries again.
const std::unique_ptr<info::BoxReferenceData>& BoxContext::GetReferenceData() {
  if (referenceDataMade.load(std::memory_order_acquire)) return ReferenceData;
  std::lock_guard lock(referenceDataLock);
  // Relaxed is enough here because the mutex orders this load against the store made by the thread
  // that built the object.
  if (!referenceDataMade.load(std::memory_order_relaxed)) {
    ReferenceData = std::make_unique<info::BoxReferenceData>(api, info.Box, GetMyEmployee());
    referenceDataMade.store(true, std::memory_order_release);
  }
  return ReferenceData;
}

// Each forwarding getter may trigger the first creation, so it can raise whatever my employee's
// request raised.
std::vector<info::DocumentTypeEntry> BoxContext::GetDocumentTypes() { return GetReferenceData()->GetDocumentTypes(); }

std::vector<document::description::FlatDocumentTypeInfo> BoxContext::GetFlatDocumentTypes() {
  return GetReferenceData()->GetFlatDocumentTypes();
}

document::description::FlatDocumentTypeInfo BoxContext::FindDocumentType(
    const document::description::DocumentTypeId& id) {
  return GetReferenceData()->FindDocumentType(id);
}

document::description::FlatDocumentTypeInfo BoxContext::GetDocumentType(
    const document::description::DocumentTypeId& id) {
  return GetReferenceData()->GetDocumentType(id);
}

std::shared_ptr<user::employee::EmployeeV2> BoxContext::GetUser(const std::string& id) {
  return GetReferenceData()->GetUser(id);
}

std::vector<std::shared_ptr<user::employee::Employee>> BoxContext::GetUsers() { return GetReferenceData()->GetUsers(); }

std::shared_ptr<user::employee::Employee> BoxContext::GetEmployee(const std::string& id) {
  return GetReferenceData()->GetEmployee(id);
}

std::vector<std::shared_ptr<user::employee::EmployeeV2>> BoxContext::GetEmployees() {
  return GetReferenceData()->GetEmployees();
}

box::features::OrganizationFeatures BoxContext::GetOrganizationFeatures() {
  return box::features::OrganizationFeatures(ParseReply<Zendra::Api::Proto::Organizations::OrganizationFeatures>(
      api->GetOrganizationFeatures(GetBox()->GetBoxId())));
}

// Each route message becomes a {name, id} pair through box::Route; the vector is reserved to the
// reply's count.
std::vector<std::pair<std::string, std::string>> BoxContext::GetResolutionRoutes() {
  const auto reply = ParseReply<Zendra::Api::Proto::ResolutionRouteList>(
      api->GetResolutionRoutesForOrganization(GetBox()->GetOrgId()));
  std::vector<std::pair<std::string, std::string>> routes;
  routes.reserve(reply.routes_size());
  for (const auto& route : reply.routes()) routes.push_back(box::Route(route));
  return routes;
}

std::span<const std::byte> BoxContext::GetTitleXsd(const document::description::FlatDocumentTitleData& title) {
  return GetReferenceData()->GetTitleXsd(title);
}

std::shared_ptr<content::representation::xsd::XmlRepresentation> BoxContext::GetTitleRepresentation(
    const document::description::FlatDocumentTitleData& title) {
  return GetReferenceData()->GetTitleRepresentation(title);
}

namespace {
// A default title record (a type the catalogue lacks) has no signers.
document::description::SignersInfo* SignersOf(const document::description::FlatDocumentTitleData& title) {
  // Null when the title has no catalogue record, or when its signers info pointer is empty. The
  // raw pointer lives only as long as the title's signers info.
  return title.GetTitle() ? title.GetSignersInfo().get() : nullptr;
}
}  // namespace

std::span<const std::byte> BoxContext::GetSignersXsd(const document::description::FlatDocumentTitleData& title) {
  auto* signers = SignersOf(title);
  // Unlike GetSignersRepresentation, which returns nullptr for the same case, the schema getter
  // throws.
  if (!signers) throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT_REPRESENTATION);
  return GetReferenceData()->GetSignersXsd(*signers);
}

std::shared_ptr<content::representation::xsd::XmlRepresentation> BoxContext::GetSignersRepresentation(
    const document::description::FlatDocumentTitleData& title) {
  auto* signers = SignersOf(title);
  if (!signers) return nullptr;
  return GetReferenceData()->GetSignersRepresentation(*signers);
}

// Box and power-of-attorney lookups pass their arguments and modes to the per-context ApiCache
// unchanged.
std::shared_ptr<box::Box> BoxContext::GetBoxById(const id::BoxId& boxId, int mode) { return cache.GetBox(boxId, mode); }

std::shared_ptr<box::Box> BoxContext::GetBoxByOrgId(const id::OrgId& orgId, int mode) {
  return cache.GetOrganizationByOrgId(orgId, mode);
}

std::shared_ptr<box::Box> BoxContext::GetBoxByFnsParticipantId(const std::string& participantId, int mode) {
  return cache.GetOrganizationByFnsParticipantId(participantId, mode);
}

std::shared_ptr<power_of_attorney::PowerOfAttorney> BoxContext::GetPowerOfAttorneyInfo(
    const power_of_attorney::POAId& id, const document::DocumentId& document) {
  return cache.GetPowerOfAttorneyInfo(id, document);
}

std::shared_ptr<power_of_attorney::PowerOfAttorney> BoxContext::GetCachedPowerOfAttorney(
    const power_of_attorney::POAId& id) {
  return cache.GetCachedPowerOfAttorney(id);
}

std::shared_ptr<power_of_attorney::PowerOfAttorneyContent> BoxContext::GetCachedPowerOfAttorneyContent(
    const power_of_attorney::POAId& id) {
  return cache.GetCachedPowerOfAttorneyContent(id);
}

void BoxContext::CachePowerOfAttorney(const power_of_attorney::POAId& id,
                                      std::future<std::shared_ptr<power_of_attorney::PowerOfAttorneyContent>> content) {
  cache.CachePowerOfAttorney(id, std::move(content));
}

Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult BoxContext::PrevalidatePowerOfAttorney(
    const utils::crypto::Certificate& certificate, const power_of_attorney::POAId& id) {
  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateRequest request;
  // The request body carries only the thumbprint; the box id, registration number and issuer INN
  // go as separate call arguments.
  request.mutable_confidantcertificate()->set_certificatethumbprint(certificate.GetThumbprint());
  return ParseReply<Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult>(
      api->PrevalidatePowerOfAttorney(std::move(request), info.Box->GetBoxId(), id.registrationNumber,
                                      id.issuerInn));
}

Zendra::Api::Proto::Workflows::ParticipantSetting BoxContext::GetWorkflowParticipantSetting(const int& workflowId,
                                                                                           int participantType) {
  // The settings pointer may be null, in which case the default message is returned. Otherwise the
  // first participant of a matching type is copied out.
  const auto settings = cache.GetWorkflowsSettings(workflowId);
  if (settings)
    for (const auto& setting : settings->GetParticipants())
      if (setting.participanttype() == participantType) return setting;
  return {};
}

void BoxContext::KeyValueStorageGet(std::map<std::string, std::string>& values) {
  // The keys are taken first and the replies merged at the end, so that what
  // a reply adds to the map can never change which keys go out or how they
  // are batched.
  std::vector<std::string> keys;
  keys.reserve(values.size());
  for (const auto& entry : values) keys.push_back(entry.first);

  std::vector<Zendra::Api::Proto::KeyValueStorage::KeyValueStorageApiGetResponse> replies;
  // Runs over every reply received so far, so it works the same on the error path and at the end.
  auto merge = [&] {
    for (const auto& reply : replies)
      for (const auto& entry : reply.entries()) {
        // Uses find, not operator[], so a key the service returns unasked never enters the map.
        auto found = values.find(entry.key());
        if (found != values.end()) found->second = entry.value();
      }
  };
  try {
    // With 250 keys, first takes 0, 100 and 200, and end takes 100, 200 and 250. An empty map
    // sends nothing.
    for (std::size_t first = 0; first < keys.size(); first += kKeyValueBatch) {
      Zendra::Api::Proto::KeyValueStorage::KeyValueStorageApiGetRequest request;
      const std::size_t end = std::min(keys.size(), first + kKeyValueBatch);
      for (std::size_t i = first; i < end; ++i) request.add_keys(keys[i]);
      replies.push_back(ParseReply<Zendra::Api::Proto::KeyValueStorage::KeyValueStorageApiGetResponse>(
          api->KeyValueStorageGet(std::move(request), info.Box->GetBoxId())));
    }
  } catch (...) {
    // The replies of batches that succeeded before the failure are written into the map first,
    // then the original exception is rethrown.
    merge();
    throw;
  }
  merge();
}

void BoxContext::KeyValueStoragePut(std::map<std::string, std::string> values) {
  Zendra::Api::Proto::KeyValueStorage::KeyValueStorageApiPutRequest request;
  std::size_t count = 0;
  for (const auto& [key, value] : values) {
    auto* entry = request.add_entries();
    entry->set_key(key);
    entry->set_value(value);
    // Sends when count reaches a multiple of 100 or the last pair. For 250 pairs, requests go out
    // at 100, 200 and 250, and an empty map sends no request. The request object is reused, so its
    // entries are cleared after each send. If CheckReply throws, the call ends with the earlier
    // batches already stored.
    if (++count % kKeyValueBatch == 0 || count == values.size()) {
      CheckReply(api->KeyValueStoragePut(request, info.Box->GetBoxId()));
      request.clear_entries();
    }
  }
}

}  // namespace core::zendra::api
