#pragma once

// What the service needs to prepare a delayed document or a document of a
// draft for signing: who signs it and, for a delayed document sent on to
// another box, the new content parameters. Each patch writes one element of
// the PrepareDocumentsToSign request.

#include <memory>
#include <optional>
#include <vector>

#include "core/domain/document_type/document_type.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/patch_attachment.h"
#include "core/posting/attachment/unsignable_attachment.h"

namespace Zendra::Api::Proto::Events {
class PrepareDocumentsToSignRequest;
}
namespace core::zendra::content::common {
class Signer;
class ExtendedSigner;
}  // namespace core::zendra::content::common
namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::posting::attachment {

// The signer forms the document's first title takes; a form the title does
// not take stays absent.
struct ContentPatchSigners {
  std::shared_ptr<api::BoxContext> context;
  std::shared_ptr<content::common::Signer> signer;
  std::optional<std::vector<std::shared_ptr<content::common::ExtendedSigner>>> extendedSigners;
  std::shared_ptr<content::representation::xsd::XmlRepresentation> dynamicSigners;
};

class ContentPatchAttachment : public UnsignableAttachment, public ChildAttachment {
 public:
  ContentPatchAttachment(std::shared_ptr<api::BoxContext> context, const document::Document& document);
  ~ContentPatchAttachment() override;

  // Both forms and SetSigner raise E_ZENDRA_CLIENT_SIGNER_TYPE_NOT_SUPPORTED
  // when the title does not take that form.
  std::shared_ptr<content::common::ExtendedSigner>& AddExtendedSigner();
  void AddExtendedSigner(std::shared_ptr<content::common::ExtendedSigner> signer);
  void SetSigner(std::shared_ptr<content::common::Signer> signer);
  void SetPowerOfAttorneyToAttach(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> value);

  const std::shared_ptr<content::common::Signer>& GetSigner() const { return signers.signer; }
  const std::optional<std::vector<std::shared_ptr<content::common::ExtendedSigner>>>& GetExtendedSigners() const {
    return signers.extendedSigners;
  }
  const std::shared_ptr<content::representation::xsd::XmlRepresentation>& GetDynamicSigners() const {
    return signers.dynamicSigners;
  }
  const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& GetPowerOfAttorneyToAttach() const {
    return powerOfAttorney;
  }
  bool IsTest() const { return isTest; }

  virtual void ToProto(Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest* request) = 0;

 protected:
  // Writes at most one signer form into the element (see the .cpp).
  template <typename Element>
  void WriteSigners(Element& element) const;

  std::optional<id::BoxId> documentBoxId;

 private:
  ContentPatchSigners signers;
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney;
  bool isTest = false;
};

class DelayedDocumentContentPatch : public ContentPatchAttachment {
 public:
  DelayedDocumentContentPatch(std::shared_ptr<api::BoxContext> context, const document::Document& document);

  // The all-zero id changes nothing.
  void SetToBoxId(const id::BoxId& boxId);
  const std::optional<id::BoxId>& GetToBoxId() const { return toBoxId; }

  // A Contents element when the patch sends the document to another box
  // (or carries content), else a Documents element.
  void ToProto(Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest* request) override;

 private:
  std::optional<id::BoxId> toBoxId;
  document::description::FlatDocumentTypeInfo typeInfo;
};

class DraftContentPatchAttachment : public ContentPatchAttachment {
 public:
  using ContentPatchAttachment::ContentPatchAttachment;

  // The all-zero id changes nothing.
  void SetToBoxId(const id::BoxId& boxId);
  const std::optional<id::BoxId>& GetToBoxId() const { return documentBoxId; }

  // Without a recipient box raises
  // E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND and writes nothing.
  void ToProto(Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest* request) override;
};

}  // namespace core::zendra::posting::attachment
