/*
 * Wraps a power-of-attorney entity of a message together with what it was attached for. The
 * constructor classifies the entity through DetectAffiliation, which walks up the entity's
 * parents. It also copies the sending type and statuses from the entity's info and reads the
 * signature type from the parent signature. The power of attorney itself comes from a deferred
 * shared future, so the fetch function runs only when GetPowerOfAttorney is first called, and
 * every copy then shares that one result.
 */
#include "core/posting/attached_power_of_attorney.h"

#include <utility>

#include "core/domain/document/document_id.h"
#include "core/domain/message/entity.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/status_model/power_of_attorney_status.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::power_of_attorney {

namespace {

// Attachment type numbers tested on the entity and its ancestors. Only kPowerOfAttorney is tested
// on the entity itself.
constexpr std::int32_t kInvoiceReceipt = 2;
constexpr std::int32_t kInvoiceCorrectionRequest = 4;
constexpr std::int32_t kSignatureRequestRejection = 8;
constexpr std::int32_t kReceipt = 27;
constexpr std::int32_t kXmlSignatureRejection = 28;
constexpr std::int32_t kRevocationRequest = 29;
constexpr std::int32_t kTitle = 68;
constexpr std::int32_t kPowerOfAttorney = 77;

// These values match the rows of the power-of-attorney affiliation name table.
constexpr Affiliation kUnknown = 0;
constexpr Affiliation kForRevocationRejection = 1;
constexpr Affiliation kForDocumentRejection = 2;
constexpr Affiliation kForReceipt = 3;
constexpr Affiliation kForCorrectionRequest = 4;
constexpr Affiliation kForRevocation = 5;
constexpr Affiliation kForDocumentSignature = 6;

constexpr SignatureType kSignatureUnknown = 0;
constexpr SignatureType kFinal = 1;
constexpr SignatureType kApprovement = 2;

}  // namespace

// affiliation can be computed in the initializer list only because the entity member is declared
// before it and is already set.
AttachedPowerOfAttorney::AttachedPowerOfAttorney(std::shared_ptr<message::Entity> entity, FetchFunction fetch)
    : entity(std::move(entity)), affiliation(DetectAffiliation(*this->entity)) {
  const auto& proto = this->entity->Proto();
  // Without info, sendingType stays 0, both statuses stay null and the future has no state.
  if (proto.has_powerofattorneyinfo()) {
    const auto& info = proto.powerofattorneyinfo();
    sendingType = info.sendingtype();
    if (info.has_status()) status = std::make_shared<status_model::PowerOfAttorneyStatus>(info.status());
    if (info.has_roamingsendingstatus())
      roamingStatus = std::make_shared<status_model::RoamingStatus>(info.roamingsendingstatus());
    // The entity returns its document id by value, so the task keeps a copy.
    powerOfAttorney = std::async(std::launch::deferred,
                                 [fetch = std::move(fetch), id = POAId(info.fullid()),
                                  documentId = this->entity->GetDocumentId()]() mutable {
                                   return fetch(std::move(id), documentId);
                                 })
                          .share();
  }
  // A record with no signature above it has no signature type to read.
  const auto parent = this->entity->GetParent();
  // A parent that is not an approvement signature counts as final.
  if (!parent)
    signatureType = kSignatureUnknown;
  else
    signatureType = parent->Proto().isapprovementsignature() ? kApprovement : kFinal;
}

// The tree is power of attorney, then its signature, then the signed entity. Checks run in order
// and the first match wins. For example, a signed receipt (27) gives kForReceipt. A signature
// rejection (28) whose own parent is a title (68) gives kForDocumentRejection.
Affiliation AttachedPowerOfAttorney::DetectAffiliation(const message::Entity& entity) {
  if (!entity.IsAttachmentOfType(kPowerOfAttorney)) return kUnknown;
  const auto signature = entity.GetParent();
  const auto signedEntity = signature ? signature->GetParent() : nullptr;
  if (!signedEntity) return kUnknown;
  const auto is = [&](std::int32_t type) { return signedEntity->IsAttachmentOfType(type); };
  if (is(kReceipt) || is(kInvoiceReceipt)) return kForReceipt;
  if (is(kInvoiceCorrectionRequest)) return kForCorrectionRequest;
  if (is(kRevocationRequest)) return kForRevocation;
  if (is(kTitle)) return kForDocumentSignature;
  // For rejections, the answer depends on what was rejected: the rejection entity's parent. Any
  // other parent falls through to kUnknown.
  if (is(kXmlSignatureRejection) || is(kSignatureRequestRejection)) {
    const auto rejected = signedEntity->GetParent();
    if (rejected && rejected->IsAttachmentOfType(kRevocationRequest)) return kForRevocationRejection;
    if (rejected && rejected->IsAttachmentOfType(kTitle)) return kForDocumentRejection;
  }
  return kUnknown;
}

// The returned reference points into the entity, which this object keeps alive.
const utils::DateTime& AttachedPowerOfAttorney::GetDate() const { return entity->GetCreationTime(); }

// The first call blocks while the fetch runs. Later calls return the stored result or throw the
// stored exception again.
std::shared_ptr<PowerOfAttorney> AttachedPowerOfAttorney::GetPowerOfAttorney() const { return powerOfAttorney.get(); }

}  // namespace core::zendra::power_of_attorney
