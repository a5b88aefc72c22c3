/*
 * Decodes a title's signer description into clamped codes and a bitset of signer kinds. It then
 * serves as a mutex-guarded cache of the signers XSD bytes and of the tree built from them.
 */
#include "core/content/description/signers_info.h"

#include <utility>

#include "core/content/representation/xml_representation.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace core::zendra::document::description {

namespace {
constexpr std::int32_t kTitleTypeAbsent = -1;
constexpr std::int32_t kTitleTypeUnknown = 14;
constexpr std::uint32_t kSignerTypeUnknown = 4;
}  // namespace

SignersInfo::SignersInfo(const Zendra::Api::Proto::Documents::Types::SignerInfoV2& message)
    : signersXsdUrl(message.signeruserdataxsdurl()) {
  // A present address (even an empty one) marks a dynamic signer.
  if (message.has_signeruserdataxsdurl()) signerKinds.set(kDynamicSigner);
  const std::int32_t kind = message.signertype();
  // Signer types 1 to 3 set the bit at the same position: type 2 sets kExtendedSigner, while 0, 5
  // or -1 set none.
  if (kind >= 1 && kind <= 3) signerKinds.set(static_cast<std::size_t>(kind));

  const std::int32_t titleType = message.extendeddocumenttitletype();
  // Title types outside -1 to 14 are stored as 14: for example, 20 becomes 14, while 3 stays 3.
  documentTitleType = titleType >= kTitleTypeAbsent && titleType <= kTitleTypeUnknown ? titleType : kTitleTypeUnknown;
  // Compared unsigned, so a negative value is unknown too.
  signerType = static_cast<std::uint32_t>(kind) <= kSignerTypeUnknown ? kind
                                                                       : static_cast<std::int32_t>(kSignerTypeUnknown);
}

bool SignersInfo::HasSignersXsd() const {
  std::lock_guard guard(lock);
  return !signersXsd.empty();
}

void SignersInfo::SetSignersXsd(std::vector<std::byte>&& bytes) {
  std::lock_guard guard(lock);
  if (!signersRepresentation) signersXsd = std::move(bytes);
}

std::span<const std::byte> SignersInfo::GetSignersXsd() const {
  std::lock_guard guard(lock);
  return signersXsd;
}

bool SignersInfo::HasSignersRepresentation() const {
  std::lock_guard guard(lock);
  return signersRepresentation != nullptr;
}

void SignersInfo::SetSignersRepresentation(
    std::shared_ptr<content::representation::xsd::XmlRepresentation> representation) {
  std::lock_guard guard(lock);
  signersRepresentation = std::move(representation);
}

std::shared_ptr<content::representation::xsd::XmlRepresentation> SignersInfo::CloneSignersRepresentation() const {
  std::shared_ptr<content::representation::xsd::XmlRepresentation> tree;
  {
    std::lock_guard guard(lock);
    // Only the pointer copy happens under the lock. The copy keeps the tree alive if it is
    // replaced meanwhile, and Clone runs without holding the lock.
    tree = signersRepresentation;
  }
  return tree ? tree->Clone() : nullptr;
}

}  // namespace core::zendra::document::description
