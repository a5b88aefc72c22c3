#pragma once

// One entity of a template message as the host reads it: ids, kinds, file
// name, flags and versions, the document or template refusal it carries, and
// the ids of the documents made from it (asked of the service on the first
// read, then kept).

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::message {
class Entity;
}

class CEntity : public ComClassBase<CEntity, IEntity> {
 public:
  // The carried document is always a plain IDocument, whatever its type; an
  // entity carrying a document shows no refusal.
  static ATL::CComPtr<IEntity> Wrap(std::shared_ptr<core::zendra::message::Entity> entity,
                                    std::shared_ptr<core::zendra::api::BoxContext> boxContext);

  STDMETHOD(get_EntityType)(BSTR* value) override;
  STDMETHOD(get_EntityId)(BSTR* value) override;
  STDMETHOD(get_ParentEntityId)(BSTR* value) override;
  STDMETHOD(get_AttachmentType)(BSTR* value) override;
  STDMETHOD(get_FileName)(BSTR* value) override;
  STDMETHOD(get_NeedRecipientSignature)(BOOL* value) override;
  STDMETHOD(get_SignerBoxId)(BSTR* value) override;
  STDMETHOD(get_SignerDepartmentId)(BSTR* value) override;
  STDMETHOD(get_NeedReceipt)(BOOL* value) override;
  STDMETHOD(get_IsEncryptedContent)(BOOL* value) override;
  STDMETHOD(get_DocumentInfo)(VARIANT* value) override;
  STDMETHOD(get_CreatedDocumentIds)(IValueCollection** value) override;
  STDMETHOD(get_Version)(BSTR* value) override;
  STDMETHOD(get_TemplateRefusalInfo)(VARIANT* value) override;
  STDMETHOD(get_AttachmentVersion)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::message::Entity> entity;
  std::shared_ptr<core::zendra::api::BoxContext> boxContext;
  ATL::CComPtr<IDocument> documentInfo;
  ATL::CComPtr<ITemplateRefusal> templateRefusal;
  ATL::CComPtr<IValueCollection> createdDocumentIds;
};
