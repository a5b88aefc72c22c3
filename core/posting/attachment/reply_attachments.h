#pragma once

// The replies to a document whose content the service generates and the box
// signs: receipts, a refusal to sign, a request for an invoice's correction
// and a revocation request. Each is added to the document's message as an
// element of a message patch; content the host loaded is posted unchanged,
// otherwise it is generated once and kept. Empty content, loaded or
// generated, fails with E_EMPTY_CONTENT and appends nothing.

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

#include "core/posting/attachment/patch_attachment.h"
#include "core/posting/attachment/signable_attachment.h"
#include "core/posting/attachment/with_content_representation.h"
#include "core/posting/reply_representations.h"

namespace core::zendra::content::representation {
class RevocationRequestContentRepresentation;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::message {
class Entity;
class EntitiesTree;
}  // namespace core::zendra::message
namespace core::zendra::api {
class BoxOperations;
}

namespace core::zendra::posting::attachment {

// A receipt of one entity of the document's message.
class ReceiptAttachment : public PatchAttachment,
                          public SignableAttachment,
                          public WithContentRepresentation<content::representation::ReceiptContentRepresentation> {
 public:
  // With a representation of its own.
  ReceiptAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest);
  ReceiptAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest,
                    std::shared_ptr<content::representation::ReceiptContentRepresentation> representation);

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;
  // Asks the service for the receipt's XML; stores nothing.
  void GenerateContent(std::vector<std::byte>& out) override;
};

// Every receipt one document still needs. Its document id is the document's
// own (the receipts sender reads the document again by it); its receipts
// name the entities they answer.
class ReceiptCollectionAttachment : public PatchAttachment {
 public:
  ReceiptCollectionAttachment(document::DocumentId document, std::list<std::shared_ptr<ReceiptAttachment>> receipts);

  const std::list<std::shared_ptr<ReceiptAttachment>>& GetReceipts() const { return receipts; }
  bool IsEmpty() const { return receipts.empty(); }

  // A copy of the first receipt's; a new empty one when there is no receipt.
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> GetPowerOfAttorneyToAttach() const;
  // The same pointer to every receipt; an empty one keeps theirs.
  void SetPowerOfAttorneyToAttach(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

  // Each receipt appends its own element, in order.
  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  std::list<std::shared_ptr<ReceiptAttachment>> receipts;
};

class SignatureRejectionAttachment
    : public PatchAttachment,
      public SignableAttachment,
      public WithContentRepresentation<content::representation::SignatureRejectionContentRepresentation> {
 public:
  SignatureRejectionAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest);

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;
  void GenerateContent(std::vector<std::byte>& out) override;
};

class CorrectionRequestAttachment
    : public PatchAttachment,
      public SignableAttachment,
      public WithContentRepresentation<content::representation::InvoiceCorrectionRequestContentRepresentation> {
 public:
  CorrectionRequestAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest);

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;
  void GenerateContent(std::vector<std::byte>& out) override;
};

class RevocationRequestAttachment
    : public PatchAttachment,
      public SignableAttachment,
      public WithContentRepresentation<content::representation::RevocationRequestContentRepresentation> {
 public:
  RevocationRequestAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest);

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;
  void GenerateContent(std::vector<std::byte>& out) override;
};

// The entities of the document's message that need a receipt now, in the
// order they are answered; only those that exist.
std::vector<std::shared_ptr<message::Entity>> FindReceiptTargets(const std::shared_ptr<message::EntitiesTree>& message,
                                                                 const document::Document& document);

// The receipts the document still needs (none when it needs none). With a
// representation all share it, else each makes its own.
std::list<std::shared_ptr<ReceiptAttachment>> CreateReceipts(
    document::Document& document, std::shared_ptr<api::BoxContext> context,
    std::shared_ptr<content::representation::ReceiptContentRepresentation> representation,
    const api::BoxOperations& operations);

}  // namespace core::zendra::posting::attachment
