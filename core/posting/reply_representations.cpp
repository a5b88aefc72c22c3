/*
 * Fills the generation requests of a receipt, a refusal to sign and an invoice correction request
 * from their representations. Every request gets the technological signer's block: the XML bytes
 * it renders, copied into the request's signer string field. The refusal and the correction
 * request also get the comment. Setting a power of attorney only passes the pointer on to the
 * technological signer, so it appears in whichever request is written next.
 */
#include "core/posting/reply_representations.h"

#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::representation {

namespace {

// Copies the bytes unchanged, embedded zero bytes included; an empty vector gives an empty string.
std::string ToString(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The comment, written also when empty, and the technological signer's block.
template <typename Request>
void WriteCommented(const std::string& comment, const TechnologicalSigner& signer, Request* request) {
  // Request only needs set_comment and set_signerxml, which both commented generation requests
  // below offer.
  request->set_comment(comment);
  request->set_signerxml(ToString(signer.ToXml()));
}

}  // namespace

ReceiptContentRepresentation::ReceiptContentRepresentation(std::unique_ptr<TechnologicalSigner> technologicalSigner)
    : technologicalSigner(std::move(technologicalSigner)) {}

void ReceiptContentRepresentation::SetPowerOfAttorney(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  technologicalSigner->SetPowerOfAttorney(std::move(powerOfAttorney));
}

void ReceiptContentRepresentation::WriteRequest(
    Zendra::Api::Proto::Invoicing::ReceiptGenerationRequestV2* request) const {
  request->set_signerxml(ToString(technologicalSigner->ToXml()));
}

// Signer keeps the context's default signer pointer as returned, while the technological signer is
// built separately from the same context.
CommentedReplyRepresentation::CommentedReplyRepresentation(api::BoxContext& context)
    : Signer(context.GetDefaultSigner()), technologicalSigner(std::make_unique<TechnologicalSigner>(context)) {}

void CommentedReplyRepresentation::SetPowerOfAttorney(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  technologicalSigner->SetPowerOfAttorney(std::move(powerOfAttorney));
}

void SignatureRejectionContentRepresentation::WriteRequest(
    Zendra::Api::Proto::Invoicing::SignatureRejectionGenerationRequestV2* request) const {
  WriteCommented(Comment, *technologicalSigner, request);
}

void InvoiceCorrectionRequestContentRepresentation::WriteRequest(
    Zendra::Api::Proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2* request) const {
  WriteCommented(Comment, *technologicalSigner, request);
}

}  // namespace core::zendra::content::representation
