#pragma once

// What the service generates the XML of a receipt, a refusal to sign and a
// request for an invoice's correction from. Each owns its technological
// signer; a representation is shared by its attachment and the host's
// content object, and the receipts made together for one document may share
// one receipt representation.

#include <memory>
#include <string>

#include "core/posting/technological_signer.h"

namespace Zendra::Api::Proto::Invoicing {
class ReceiptGenerationRequestV2;
class SignatureRejectionGenerationRequestV2;
class InvoiceCorrectionRequestGenerationRequestV2;
}  // namespace Zendra::Api::Proto::Invoicing
namespace core::zendra::content::common {
class Signer;
}

namespace core::zendra::content::representation {

class ReceiptContentRepresentation {
 public:
  explicit ReceiptContentRepresentation(std::unique_ptr<TechnologicalSigner> technologicalSigner);

  // Hands the pointer to the technological signer: a representation shared
  // by several receipts carries, each time, the receipt's own.
  void SetPowerOfAttorney(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  // Signer := the technological signer's block.
  void WriteRequest(Zendra::Api::Proto::Invoicing::ReceiptGenerationRequestV2* request) const;

  const TechnologicalSigner& GetTechnologicalSigner() const { return *technologicalSigner; }

 private:
  std::unique_ptr<TechnologicalSigner> technologicalSigner;
};

// The refusal and the correction request: a comment, the signer the host
// sees (the box context's own, shared; it is not sent) and the technological
// signer that is sent.
class CommentedReplyRepresentation {
 public:
  // An empty comment, the context's signer and a technological signer made
  // from the context (which waits for the current user's employee record).
  explicit CommentedReplyRepresentation(api::BoxContext& context);

  void SetComment(std::string value) { Comment = std::move(value); }
  void SetPowerOfAttorney(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

  const TechnologicalSigner& GetTechnologicalSigner() const { return *technologicalSigner; }

  std::string Comment;
  std::shared_ptr<common::Signer> Signer;

 protected:
  std::unique_ptr<TechnologicalSigner> technologicalSigner;
};

class SignatureRejectionContentRepresentation : public CommentedReplyRepresentation {
 public:
  using CommentedReplyRepresentation::CommentedReplyRepresentation;
  // Comment (also when empty) and Signer := the technological signer's block.
  void WriteRequest(Zendra::Api::Proto::Invoicing::SignatureRejectionGenerationRequestV2* request) const;
};

class InvoiceCorrectionRequestContentRepresentation : public CommentedReplyRepresentation {
 public:
  using CommentedReplyRepresentation::CommentedReplyRepresentation;
  void WriteRequest(Zendra::Api::Proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2* request) const;
};

}  // namespace core::zendra::content::representation
