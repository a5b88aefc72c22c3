/*
 * Builds a document's resolution status from either message shape. The document message carries it
 * directly; the docflow message gives a docflow status, which is mapped to a resolution type, and
 * an entity id, which is looked up among the docflow's resolution entities to find the author and,
 * for requests, the target.
 */
#include "core/domain/document/resolution_status.h"

#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::document {

namespace {

// Resolution types, numbered as the header lists them.
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kApproved = 1;
constexpr std::int32_t kDisapproved = 2;
constexpr std::int32_t kApprovementRequested = 3;
constexpr std::int32_t kSignatureRequested = 4;
constexpr std::int32_t kSignatureDenied = 5;
constexpr std::int32_t kActionsRequested = 6;

// The resolution status of a docflow's resolution part; -1 for a value that
// leaves the record empty.
std::int32_t FromDocflowStatus(std::int32_t value) {
  // E.g. docflow status 6 gives SignatureRequested (4) and 10 gives SignatureDenied (5); 0, 1 and
  // anything above 11 give -1.
  switch (value) {
    case 2:
      return kApproved;
    case 3:
      return kDisapproved;
    case 4:
      return kApprovementRequested;
    case 5:
    case 6:
      return kSignatureRequested;
    case 7:
    case 10:
      return kSignatureDenied;
    case 8:
    case 9:
      return kNone;
    case 11:
      return kActionsRequested;
    default:
      return -1;
  }
}

}  // namespace

std::shared_ptr<ResolutionStatus> MakeResolutionStatus(const Zendra::Api::Proto::Documents::ResolutionStatus& status) {
  auto record = std::make_shared<ResolutionStatus>();
  // 0 (None) when the message carries no type.
  record->Type = status.has_type() ? status.type() : 0;
  record->AuthorUserId = status.authoruserid();
  // Without a target both target fields stay empty.
  if (status.has_target()) {
    record->TargetA = status.target().departmentid();
    record->TargetB = status.target().userid();
  }
  return record;
}

std::shared_ptr<ResolutionStatus> MakeResolutionStatus(const Zendra::Api::Proto::Docflow::DocflowV3& docflow) {
  // The empty record is never changed once made: most documents of a listing
  // share this one.
  static const auto empty = std::make_shared<ResolutionStatus>();
  if (!docflow.has_resolution()) return empty;
  const auto& resolution = docflow.resolution();
  const std::int32_t type = FromDocflowStatus(resolution.resolutionstatus());
  // An unmapped status also gets the shared empty record rather than one of its own.
  if (type < 0) return empty;
  auto record = std::make_shared<ResolutionStatus>();
  record->Type = type;
  const std::string& entityId = resolution.lastresolutionentityid();
  const auto& entities = docflow.resolutionentities();
  switch (type) {
    case kApproved:
    case kDisapproved:
      // The first entity with the last resolution's id gives the author; with no match the author
      // stays empty.
      for (const auto& entry : entities.resolutions())
        if (entry.entity().entityid() == entityId) {
          record->AuthorUserId = entry.authoruserid();
          break;
        }
      break;
    case kApprovementRequested:
    case kSignatureRequested:
    case kActionsRequested:
      // Requests fill both target fields as well as the author.
      for (const auto& entry : entities.requests())
        if (entry.entity().entityid() == entityId) {
          record->AuthorUserId = entry.authoruserid();
          record->TargetA = entry.target().departmentid();
          record->TargetB = entry.target().userid();
          break;
        }
      break;
    // Docflow statuses 8 and 9 map to None and so land here, searched among signature denials.
    default:  // SignatureDenied, None
      for (const auto& entry : entities.signaturedenials())
        if (entry.entity().entityid() == entityId) {
          record->AuthorUserId = entry.authoruserid();
          break;
        }
      break;
  }
  return record;
}

}  // namespace core::zendra::document
