#pragma once

// Box-level work that takes more than one call of the box context: content
// downloaded once and kept on its entity or document, the message of a
// document, its print form, custom print form detection, building documents
// from the service's replies, host document ids and package deletion. A
// small value over the shared box context: make one on the spot
// (`BoxOperations(context).GetEntityContent(entity)`); copies share it.

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <cstdint>
#include <cstddef>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/api/document/document_factory.h"
#include "core/domain/document/document_id.h"
#include "core/domain/id/fns_participant_id.h"
#include "core/domain/id/zendra_id.h"
#include "core/domain/power_of_attorney/poa_id.h"

namespace Zendra::Api::Proto::Documents {
class Document;
class DocumentsMoveOperation;
}  // namespace Zendra::Api::Proto::Documents
namespace Zendra::Api::Proto::Docflow {
class DocumentWithDocflowV3;
}
namespace core::zendra::message {
class Entity;
class EntitiesTree;
class Message;
}  // namespace core::zendra::message
namespace core::zendra::user {
class User;
}
namespace core::utils::fs {
class File;
}
namespace core::zendra::user::employee {
class EmployeeV2;
}
namespace core::zendra::power_of_attorney {
class Prevalidation;
}
namespace core::zendra::box {
class Box;
class Counteragent;
}  // namespace core::zendra::box
namespace core::zendra::content::common {
struct Address;
class ExtendedSignerDetails;
}
namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}
namespace core::zendra::document::description {
class FlatDocumentTitleData;
}

namespace core::zendra::power_of_attorney {
class EmployeePowerOfAttorney;
}
namespace core::zendra::posting {
class TemplateTransformation;
}
namespace core::utils::crypto {
class Certificate;
}

namespace core::zendra::api {

class BoxContext;
class ExtendedSignerDetailsToSet;

class BoxOperations {
 public:
  using DocumentPtr = std::shared_ptr<document::Document>;

  explicit BoxOperations(std::shared_ptr<BoxContext> context) : context(std::move(context)) {}

  std::shared_ptr<user::employee::EmployeeV2> GetUser(const std::string& userId) const;

  // The entity's content, downloaded and stored on the entity when it holds
  // none (empty content counts as none, so it is asked for again). The view
  // stays valid while the entity lives.
  std::span<const std::byte> GetEntityContent(message::Entity& entity) const;
  // The entity's content written to `file`: from the entity when it holds
  // one, else streamed from the service without being stored on the entity
  // (a content saved to a file is never held whole in memory). An empty
  // content replaces the file only with `writeEmpty`. Returns the size.
  // `file` is asked for the file only when a byte is to be written.
  std::uint64_t SaveEntityContent(message::Entity& entity, const std::function<utils::fs::File()>& file,
                                  bool writeEmpty) const;

  // The entity tree of the document within its message. Without
  // `originalSignature` a tree the document holds is returned as it is, and
  // one fetched is stored on the document (an empty pointer too, when the
  // message no longer holds the entity, so the next call asks again). With
  // it the message is always fetched and the document keeps what it had.
  std::shared_ptr<message::EntitiesTree> GetDocumentMessage(document::Document& document,
                                                            bool originalSignature) const;

  // The print form the document holds, or one generated within `limit`
  // and stored on it. The view stays valid while the document lives.
  std::span<const std::byte> GetPrintForm(document::Document& document, std::chrono::seconds limit) const;

  // The dynamic content of a title: a private copy of the title's
  // representation filled from the entity's content, which the service
  // turns into the title's XML first. An empty pointer, with nothing
  // downloaded, when the title has no schema; also when the content is
  // empty.
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetContentRepresentation(
      message::Entity& entity, document::description::FlatDocumentTitleData title) const;

  // Sets the custom print form flag of every document whose flag is not
  // known yet, in parallel batches of at most 100 (see
  // BoxContext::DetectCustomPrintForms). Sends nothing when every flag is
  // known.
  void DetectCustomPrintForms(const std::list<DocumentPtr>& documents) const;

  // Documents from the service's three shapes, completed through this
  // context (see document_factory.h).
  std::list<DocumentPtr> MakeDocuments(const message::Message& message) const;
  std::unique_ptr<document::Document> MakeDocument(const Zendra::Api::Proto::Documents::Document& record) const;
  std::unique_ptr<document::Document> MakeDocument(
      const Zendra::Api::Proto::Docflow::DocumentWithDocflowV3& reply) const;
  std::unique_ptr<document::Document> MakeDocument(std::shared_ptr<message::EntitiesTree> tree) const;
  DocumentPtr MakeSharedDocument(document::DocumentAdapter&& adapter) const;
  static DocumentCompletion CompleteDocument(BoxContext& context, document::DocumentAdapter&& adapter,
                                             std::shared_ptr<message::EntitiesTree> source);

  // Turns a stored template into a message (see
  // TemplateTransformation::ToProto for the request; it never carries an
  // operation id) and returns that message's documents.
  std::list<DocumentPtr> TransformTemplateToMessage(const posting::TemplateTransformation& transformation) const;

  // A draft is recycled (its message id is the draft id); anything else is
  // deleted, the whole message when the entity id is empty.
  void DeletePackage(const document::DocumentId& id, bool isDraft) const;

  // Deletes the listed documents message by message, in the order their
  // messages first appear, each message decided on its first listed
  // document: a draft is recycled; a message whose package lock value is 1
  // loses each listed document of it, one by one; any other message is
  // deleted whole.
  void Delete(const std::list<DocumentPtr>& documents) const;
  // The document alone when it has no packet id, else every document of its
  // message.
  std::list<DocumentPtr> GetDocumentPackage(const DocumentPtr& document) const;
  // The document alone when it has no packet id, else the documents of its
  // packet; their custom print forms detected when `detect`.
  std::list<DocumentPtr> GetPackageDocuments(const DocumentPtr& document, bool detect) const;

  // Started at once on the thread pool: the prevalidation of the power of
  // attorney for the signed-in user's certificate; an empty pointer, with
  // nothing sent, for another user or a login session.
  std::future<std::shared_ptr<power_of_attorney::Prevalidation>> PrevalidatePowerOfAttorneyAsync(
      std::shared_ptr<user::User> user, power_of_attorney::POAId id) const;

  // The id after which the event feed, read page by page from `startId`,
  // first reaches an event at least as recent as the event `eventId`: the
  // id the page holding it was read after, or "Not found" when the feed ends
  // first. A feed that hands back an id already read after is an error.
  std::string GetPreviousEventId(const std::string& eventId, const std::string& startId) const;

  // The host application's ids of documents (see host_document_ids.h).
  void SetOneSDocumentIds(const std::map<DocumentPtr, std::string>& ids) const;
  void GetOneSDocumentIds(const std::list<DocumentPtr>& documents) const;

  // Employee powers of attorney and the certificate's standing with the
  // service. An empty employee stands for this box's current employee (its
  // request awaited, its failure thrown); an empty certificate for the
  // session's, which a login session lacks (E_ZENDRA_CLIENT_CERT_EMPTY,
  // nothing sent). Each record returned starts its prevalidation.
  using EmployeePowerOfAttorneyPtr = std::shared_ptr<power_of_attorney::EmployeePowerOfAttorney>;
  EmployeePowerOfAttorneyPtr AddEmployeePowerOfAttorney(const power_of_attorney::POAId& id,
                                                        std::shared_ptr<user::employee::EmployeeV2> employee) const;
  // Any non-zero flag makes the power of attorney the employee's default.
  EmployeePowerOfAttorneyPtr UpdateEmployeePowerOfAttorney(const power_of_attorney::POAId& id, std::int32_t isDefault,
                                                           std::shared_ptr<user::employee::EmployeeV2> employee) const;
  void DeleteEmployeePowerOfAttorney(const power_of_attorney::POAId& id,
                                     std::shared_ptr<user::employee::EmployeeV2> employee) const;
  // In the reply's order.
  std::vector<EmployeePowerOfAttorneyPtr> GetEmployeePowersOfAttorney(
      std::shared_ptr<user::employee::EmployeeV2> employee, bool onlyActual) const;
  // "" when invoices may be signed with the certificate, else the service's
  // refusal (see BoxContext::CanSendInvoice).
  std::string CanSendInvoice(std::shared_ptr<utils::crypto::Certificate> certificate) const;
  void SendFnsRegistrationMessage(std::shared_ptr<utils::crypto::Certificate> certificate) const;
  // The details the service keeps for the certificate and the title type
  // named as the host names it ("UtdSeller", letter case counting). An
  // unknown name raises E_UNSUPPORTED_ENUM_VALUE with the name and sends
  // nothing; "Absent" and "UNKNOWN" are refused by the box context.
  content::common::ExtendedSignerDetails GetExtendedSignerDetails(
      const std::string& documentTitleType, std::shared_ptr<utils::crypto::Certificate> certificate) const;
  // Posts the request's details for its thumbprint and title type, whatever
  // that type is; a status other than 200 raises the service's error.
  void PostExtendedSignerDetails(const ExtendedSignerDetailsToSet& request) const;

  // Counteragent postal addresses.
  // Nine fields kept in the box's key-value storage under
  // "AddressKey" + key1S + "." + addressTypeKey + "." + field name; both host
  // keys are used unchanged. All nine are always written, empty ones too.
  void SetAddressForCounteragent(const std::string& key1S, const std::string& addressTypeKey,
                                 const std::string& zipCode, const std::string& regionCode,
                                 const std::string& territory, const std::string& city, const std::string& locality,
                                 const std::string& street, const std::string& building, const std::string& block,
                                 const std::string& apartment) const;
  // A new record; fields the storage does not hold stay empty, and it is
  // never foreign.
  std::shared_ptr<content::common::Address> GetAddressForCounteragent(const std::string& key1S,
                                                                      const std::string& addressTypeKey) const;
  static std::string MakeAddressKey(const std::string& key1S, const std::string& addressTypeKey,
                                    const std::string& fieldName);
  // The nine keys, each with its value.
  static std::map<std::string, std::string> MakeAddressEntries(
      const std::string& key1S, const std::string& addressTypeKey, const std::string& zipCode,
      const std::string& regionCode, const std::string& territory, const std::string& city,
      const std::string& locality, const std::string& street, const std::string& building, const std::string& block,
      const std::string& apartment);

  // Counteragents.
  // The relation with another organization, found by its box. Every call
  // runs on the caller's thread; the Async forms run the same call on one
  // detached worker of their own and complete exactly once there, with the
  // list or with an empty list and the failure. Service errors pass through.
  using CounteragentPtr = std::shared_ptr<box::Counteragent>;
  using CounteragentList = std::vector<CounteragentPtr>;
  using CounteragentListCompletion = std::function<void(CounteragentList, std::exception_ptr)>;
  // NotInCounteragentList for the box when the service knows no relation.
  CounteragentPtr GetCounteragent(std::shared_ptr<box::Box> box) const;
  // A lookup that finds no box raises E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND
  // (the empty id at once, with nothing sent).
  CounteragentPtr GetCounteragentById(const id::BoxId& boxId) const;
  CounteragentPtr GetCounteragentByFnsParticipantId(const id::FnsParticipantId& participantId) const;
  CounteragentPtr GetCounteragentByOrgId(const id::OrgId& orgId) const;
  // The record is not changed: fetch the relation again to see its status.
  void BreakWithCounteragent(const box::Counteragent& counteragent, const std::string& comment) const;
  std::vector<std::shared_ptr<utils::crypto::Certificate>> GetCounteragentCertificates(
      const box::Counteragent& counteragent) const;

  // A name of CounteragentStatusFilters, matched byte for byte; any other
  // raises E_UNSUPPORTED_PARAMETER before anything is sent.
  CounteragentList GetCounteragentListByStatus(const std::string& status) const;
  // The distinct INNs of the comma-separated text, in requests of at most
  // kInnBatchSize: one on this thread, or all of them at once on the thread
  // pool, the result in batch order. Every batch ends before a failure (the
  // first in batch order) is thrown.
  CounteragentList GetCounteragentListByInnList(const std::string& innList) const;
  // The same, narrowed to the boxes with that KPP unless it is empty.
  CounteragentList GetCounteragentListByInnKpp(const std::string& inn, const std::string& kpp) const;
  void GetCounteragentListByStatusAsync(const std::string& status, CounteragentListCompletion completion) const;
  void GetCounteragentListByInnListAsync(const std::string& innList, CounteragentListCompletion completion) const;
  void GetCounteragentListByInnKppAsync(const std::string& inn, const std::string& kpp,
                                        CounteragentListCompletion completion) const;

  static constexpr std::size_t kInnBatchSize = 100;
  using InnSet = std::set<std::string>;
  // One request for the INNs of [first, last), in order.
  CounteragentList GetOrganizationsByInnRange(InnSet::const_iterator first, InnSet::const_iterator last) const;
  // `batches` requests, each already running on the thread pool and owning
  // its INNs and the context.
  static std::vector<std::future<CounteragentList>> StartInnBatches(const InnSet& inns, std::size_t batches,
                                                                    std::shared_ptr<BoxContext> context);

 private:
  std::shared_ptr<BoxContext> context;
};

// The host's counteragent status names: what is sent for each, and the
// status kept of what comes back (0 keeps all).
struct CounteragentStatusFilter {
  const char* name;
  const char* sent;
  std::int32_t kept;
};
extern const std::array<CounteragentStatusFilter, 7> CounteragentStatusFilters;

// E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND with `details`.
[[noreturn]] void ThrowCounteragentNotFound(const std::string& details);

// The listed documents by message id, the messages in the order of their
// first document, each message's documents in list order.
using MessagesInListOrder = std::vector<std::pair<std::string, std::vector<std::shared_ptr<document::Document>>>>;
MessagesInListOrder GroupByMessageInListOrder(const std::list<std::shared_ptr<document::Document>>& documents);

// A move of documents to another department, sent with
// BoxContext::MoveDocuments.
class DocumentsMoveRequest {
 public:
  DocumentsMoveRequest(const box::Box& box, std::string departmentId);

  void AddDocument(const document::Document& document);
  // Box id and department id always set (an empty department too), then
  // the documents in the order added.
  Zendra::Api::Proto::Documents::DocumentsMoveOperation ToProto() const;

  id::BoxId BoxId;
  std::string DepartmentId;
  std::vector<document::DocumentId> DocumentIds;
};

}  // namespace core::zendra::api
