#pragma once

// A power of attorney that travels with a signature of a document: in the
// message's entity tree an attachment of type 77 under the signature, under
// the signed entity. The power of attorney itself is fetched on first ask.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>

namespace core::utils {
class DateTime;
}
namespace core::zendra::document {
class DocumentId;
}
namespace core::zendra::message {
class Entity;
}
namespace core::zendra::status_model {
class PowerOfAttorneyStatus;
class RoamingStatus;
}  // namespace core::zendra::status_model

namespace core::zendra::power_of_attorney {

class POAId;
class PowerOfAttorney;

// Names "Unknown", "ForRevocationRejection", "ForDocumentRejection",
// "ForReceipt", "ForCorrectionRequest", "ForRevocation", "ForDocumentSignature".
using Affiliation = std::int32_t;
// Names "UNKNOWN", "Final", "Approvement".
using SignatureType = std::int32_t;
// Names "NotUse", "Meta", "File".
using SendingType = std::int32_t;

class AttachedPowerOfAttorney {
 public:
  using FetchFunction = std::function<std::shared_ptr<PowerOfAttorney>(POAId, const document::DocumentId&)>;

  // Reads the entity's power-of-attorney info (field 32) when it has one;
  // nothing is requested until GetPowerOfAttorney.
  AttachedPowerOfAttorney(std::shared_ptr<message::Entity> entity, FetchFunction fetch);

  // What the signature above the entity was for, from the attachment types
  // of the signed entity and, for rejections, of its parent.
  static Affiliation DetectAffiliation(const message::Entity& entity);

  Affiliation GetAffiliation() const { return affiliation; }
  SendingType GetSendingType() const { return sendingType; }
  SignatureType GetSignatureType() const { return signatureType; }
  const utils::DateTime& GetDate() const;
  const std::shared_ptr<message::Entity>& GetEntity() const { return entity; }
  const std::shared_ptr<status_model::PowerOfAttorneyStatus>& GetStatus() const { return status; }
  const std::shared_ptr<status_model::RoamingStatus>& GetRoamingStatus() const { return roamingStatus; }

  // The first call runs the fetch on its thread and keeps its result or its
  // exception for every later call. Without info: std::future_error
  // (no_state).
  std::shared_ptr<PowerOfAttorney> GetPowerOfAttorney() const;

 private:
  std::shared_ptr<message::Entity> entity;
  Affiliation affiliation;
  SendingType sendingType = 0;
  std::shared_future<std::shared_ptr<PowerOfAttorney>> powerOfAttorney;
  SignatureType signatureType = 0;
  std::shared_ptr<status_model::PowerOfAttorneyStatus> status;
  std::shared_ptr<status_model::RoamingStatus> roamingStatus;
};

}  // namespace core::zendra::power_of_attorney
