#pragma once

// A document posted with a signature of the box's certificate (or the test
// mark), and the power of attorney that goes with that signature.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/posting/attachment/binary_attachment.h"

namespace Zendra::Api::Proto::Events {
class SignedContent;
class DocumentSignature;
class DocumentSenderSignature;
}  // namespace Zendra::Api::Proto::Events
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::posting::attachment {

class SignableAttachment : public BinaryAttachment {
 public:
  SignableAttachment(std::shared_ptr<api::BoxContext> context, bool isTest,
                     std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  SignableAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, bool isTest,
                     std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  ~SignableAttachment() override;

  bool IsTest() const { return isTest; }
  void SetIsTest(bool value) { isTest = value; }
  bool NeedSign() const { return needSign; }
  void SetNeedSign(bool value) { needSign = value; }

  const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& GetPowerOfAttorneyToAttach() const {
    return powerOfAttorneyToAttach;
  }
  // A null pointer keeps the current one, so signing never meets none.
  void SetPowerOfAttorneyToAttach(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

  // Raises E_ZENDRA_CLIENT_CERT_EMPTY when FillSignedContent would: a
  // document to sign, not a test one, under a login session. Callers run it
  // over a whole package before any part of it goes to the shelf.
  void CheckSignable() const;

  // The content (inline, or its shelf name above kShelfPartSize), then,
  // when the need-sign flag is set, the detached signature of the box's
  // certificate with the power of attorney when one is chosen, or the test
  // mark under a login session.
  void FillSignedContent(Zendra::Api::Proto::Events::SignedContent& out) const;
  // Only the signing step, whatever the need-sign flag; the signature goes
  // to the shelf above kShelfPartSize.
  void FillDocumentSignature(Zendra::Api::Proto::Events::DocumentSignature& out) const;
  // As FillDocumentSignature, but the signature is always inline.
  void FillSenderSignature(Zendra::Api::Proto::Events::DocumentSenderSignature& out) const;

 private:
  bool needSign = true;
  bool isTest;
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorneyToAttach;
};

}  // namespace core::zendra::posting::attachment
