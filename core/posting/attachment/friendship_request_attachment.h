#pragma once

// An invitation to another organization: whom it goes to (its organization
// when a box was named, else its INN), the text for it, and an optional
// document that the counteragent may be asked to sign.

#include <memory>
#include <string>

#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/signable_attachment.h"

namespace Zendra::Api::Proto {
class AcquireCounteragentRequest;
}
namespace core::utils::fs {
class File;
}

namespace core::zendra::posting::attachment {

class FriendshipRequestAttachment : public SignableAttachment {
 public:
  explicit FriendshipRequestAttachment(std::shared_ptr<api::BoxContext> context);
  // The whole file is the document; its name (with extension) the file name.
  FriendshipRequestAttachment(std::shared_ptr<api::BoxContext> context, const utils::fs::File& file);
  FriendshipRequestAttachment(const FriendshipRequestAttachment&) = default;
  FriendshipRequestAttachment& operator=(const FriendshipRequestAttachment&) = default;
  ~FriendshipRequestAttachment() override;

  const std::string& GetFileName() const { return fileName; }
  const std::string& GetInn() const { return inn; }
  const std::string& GetMessage() const { return message; }
  bool GetSignatureRequested() const { return signatureRequested; }

  void SetFileName(std::string value) { fileName = std::move(value); }
  void SetMessage(std::string value) { message = std::move(value); }
  void SetSignatureRequested(bool value) { signatureRequested = value; }
  // Another INN forgets the box named before and the test signature it
  // allowed; the same INN keeps both.
  void SetInn(const std::string& value);
  // Names the counteragent by its box (looked up in the box cache, else on
  // the service) and takes its organization id and INN. The test signature
  // is allowed when either box is a test box. No box raises
  // E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND and changes nothing.
  void SetCounteragentBoxId(const id::BoxId& boxId);

  // The organization id when known, else the INN; the message always; the
  // document, when there is one, with its signed content (signed anew on
  // every call), its file name and the signature-requested flag. Under a
  // login session a document that may not take the test signature raises
  // E_ZENDRA_CLIENT_CERT_EMPTY before anything is sent.
  Zendra::Api::Proto::AcquireCounteragentRequest ToProto() const;

  id::BoxId counteragentBoxId;
  id::OrgId counteragentOrgId;

 private:
  std::string inn;
  std::string message;
  std::string fileName;
  bool signatureRequested = false;
};

}  // namespace core::zendra::posting::attachment
