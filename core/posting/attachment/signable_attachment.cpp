/*
 * Fills the proto messages that carry signed content: FillSignedContent places the content inline
 * or on the shelf and then signs it, while the two signature fillers only sign. All go through
 * Sign, which either marks a test signature or signs the bytes detached with the context's
 * certificate and adds a non-empty power of attorney. The power of attorney pointer is set at
 * construction and can be replaced only by a non-null one.
 */
#include "core/posting/attachment/signable_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace {

// What every signing writer needs: the signature (or the test mark) and the
// power of attorney. `Out` is one of the three messages that carry them.
template <typename Out, typename SetSignature>
void Sign(const std::shared_ptr<api::BoxContext>& context, const std::vector<std::byte>& content, bool isTest,
          const power_of_attorney::PowerOfAttorneyToAttach& powerOfAttorney, Out& out, SetSignature setSignature) {
  // Without certificate authentication only test replies go on, carrying the test mark and no
  // power of attorney.
  if (context->GetAuthenticateType() != api::info::AuthorizedContextInfo::kCertificate) {
    if (!isTest) throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
    out.set_signwithtestsignature(true);
    return;
  }
  const auto& certificate = context->GetCertificate();
  // Certificate authentication with no certificate loaded fails the same way as having no
  // certificate authentication at all.
  if (!certificate) throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
  setSignature(utils::crypto::SignDetached(certificate, content));
  if (!powerOfAttorney.IsEmpty()) powerOfAttorney.ToProto(out.mutable_powerofattorney());
}

std::string ToString(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Puts a signature into the message, or on the shelf when it is too large to
// travel inline.
template <typename Out>
auto InlineOrShelved(const std::shared_ptr<api::BoxContext>& context, Out& out) {
  // The lambda keeps references to context and out; it is used only inside the Sign call, while
  // both are still alive.
  return [&context, &out](std::vector<std::byte> signature) {
    // Wrapping the signature reuses BinaryAttachment's rule for when bytes must go to the shelf.
    const BinaryAttachment holder(context, std::move(signature));
    if (holder.NeedsShelf())
      out.set_signaturenameonshelf(holder.UploadToShelf());
    else
      out.set_signature(ToString(holder.GetContentBytes()));
  };
}

}  // namespace

SignableAttachment::SignableAttachment(std::shared_ptr<api::BoxContext> context, bool isTest,
                                       std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney)
    : BinaryAttachment(std::move(context)), isTest(isTest), powerOfAttorneyToAttach(std::move(powerOfAttorney)) {}

SignableAttachment::SignableAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                       bool isTest,
                                       std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney)
    : BinaryAttachment(std::move(context), std::move(content)),
      isTest(isTest),
      powerOfAttorneyToAttach(std::move(powerOfAttorney)) {}

SignableAttachment::~SignableAttachment() = default;

void SignableAttachment::SetPowerOfAttorneyToAttach(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  // Null is ignored, keeping the pointer that FillSignedContent and the other fillers dereference.
  if (powerOfAttorney) powerOfAttorneyToAttach = std::move(powerOfAttorney);
}

void SignableAttachment::CheckSignable() const {
  // Unsigned and test attachments pass; others need certificate authentication, the same condition
  // Sign enforces later.
  if (!needSign || isTest) return;
  if (GetContext()->GetAuthenticateType() != api::info::AuthorizedContextInfo::kCertificate)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
}

void SignableAttachment::FillSignedContent(Zendra::Api::Proto::Events::SignedContent& out) const {
  // The content is placed even when needSign is false, so unsigned content still travels.
  if (NeedsShelf())
    out.set_nameonshelf(UploadToShelf());
  else
    out.set_content(ToString(GetContentBytes()));
  if (!needSign) return;
  Sign(GetContext(), GetContentBytes(), isTest, *powerOfAttorneyToAttach, out, InlineOrShelved(GetContext(), out));
}

void SignableAttachment::FillDocumentSignature(Zendra::Api::Proto::Events::DocumentSignature& out) const {
  Sign(GetContext(), GetContentBytes(), isTest, *powerOfAttorneyToAttach, out, InlineOrShelved(GetContext(), out));
}

void SignableAttachment::FillSenderSignature(Zendra::Api::Proto::Events::DocumentSenderSignature& out) const {
  // The sender signature is always written inline, never shelved, whatever its size.
  Sign(GetContext(), GetContentBytes(), isTest, *powerOfAttorneyToAttach, out,
       [&](std::vector<std::byte> signature) { out.set_signature(ToString(signature)); });
}

}  // namespace core::zendra::posting::attachment
