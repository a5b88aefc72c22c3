#pragma once

// A machine-readable power of attorney and the detached signature of its
// issuer, checked once when the attachment is made: no attachment with an
// unchecked signature exists.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/posting/attachment/unsignable_attachment.h"

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneySignedContent;
}

namespace core::zendra::posting::attachment {

class PowerOfAttorneyAttachment : public UnsignableAttachment {
 public:
  // Fails with E_EMPTY_CONTENT when either part is empty, and with
  // E_ZENDRA_CLIENT_SIGN_VERIFICATION when any signer of the signature does
  // not verify over the content.
  PowerOfAttorneyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                            std::vector<std::byte> signature);
  PowerOfAttorneyAttachment(const PowerOfAttorneyAttachment&) = default;
  ~PowerOfAttorneyAttachment() override;

  const UnsignableAttachment& GetSignature() const { return signature; }

  // Content (1) and Signature (2), each inline or on the shelf by its size.
  void ToProto(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneySignedContent& out) const;

 private:
  UnsignableAttachment signature;
};

}  // namespace core::zendra::posting::attachment
