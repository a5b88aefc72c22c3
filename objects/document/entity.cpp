/*
 * Shows one template-message entity to the host, reading each property straight from the entity's
 * proto record on every call. Wrap decides once which carried object exists: a document made
 * through the box operations, otherwise a template refusal, or neither. The created-document ids
 * are the only value fetched from the box context on demand and then kept in a field.
 * AttachmentVersion also sends a usage event before it answers.
 */
#include "objects/document/entity.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/domain/document/template_refusal.h"
#include "core/domain/message/entity.h"
#include "core/names/document_type_names.h"
#include "objects/document/document_classes.h"
#include "objects/document/template_refusal.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;

namespace {

// Each member passes its work to RunMember for CEntity under its own context name, so all getters
// turn their work into an HRESULT the same way.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CEntity>(context, std::forward<Work>(work));
}

// Flags from the proto pass through ToVariantBool before ReturnValue stores them as BOOL.
HRESULT ReturnFlag(bool flag, BOOL* value) { return ReturnValue<BOOL>(ToVariantBool(flag), value); }

// Wraps the pointer in a CComPtr<IDispatch> for the variant. The getters call this with a null
// pointer when the entity carries no such object.
HRESULT ReturnDispatch(IDispatch* object, VARIANT* value) {
  return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(object)), value);
}

}  // namespace

ATL::CComPtr<IEntity> CEntity::Wrap(std::shared_ptr<core::zendra::message::Entity> entity,
                                    std::shared_ptr<core::zendra::api::BoxContext> boxContext) {
  auto [itf, object] = CreateInstance();
  object->entity = std::move(entity);
  object->boxContext = std::move(boxContext);
  const auto& proto = object->entity->Proto();
  // The document part is checked first, so a record holding both parts yields only the document
  // and leaves templateRefusal null.
  if (proto.has_documentinfo()) {
    // A temporary BoxOperations over the same context turns the record into a core document; it
    // lives only for this statement.
    std::shared_ptr<core::zendra::document::Document> document =
        core::zendra::api::BoxOperations(object->boxContext).MakeDocument(proto.documentinfo());
    object->documentInfo = CDocument::Wrap(document, object->boxContext);
  } else if (proto.has_templaterefusalinfo()) {
    // The refusal is built from the proto part alone and gets no box context.
    object->templateRefusal =
        CTemplateRefusal::Wrap(std::make_shared<core::zendra::posting::TemplateRefusal>(proto.templaterefusalinfo()));
  }
  return itf;
}

STDMETHODIMP CEntity::get_EntityType(BSTR* value) {
  // The proto's numeric entity type is cast to EntityType so that EnumToString can name it;
  // AttachmentType follows the same pattern.
  return Run(u"Entity.EntityType",
             [&] { return ReturnText(EnumToString(static_cast<EntityType>(entity->Proto().entitytype())), value); });
}

STDMETHODIMP CEntity::get_EntityId(BSTR* value) {
  return Run(u"Entity.EntityId", [&] { return ReturnText(entity->Proto().entityid(), value); });
}

STDMETHODIMP CEntity::get_ParentEntityId(BSTR* value) {
  return Run(u"Entity.ParentEntityId", [&] { return ReturnText(entity->Proto().parententityid(), value); });
}

STDMETHODIMP CEntity::get_AttachmentType(BSTR* value) {
  return Run(u"Entity.AttachmentType", [&] {
    return ReturnText(EnumToString(static_cast<AttachmentType>(entity->Proto().attachmenttype())), value);
  });
}

STDMETHODIMP CEntity::get_FileName(BSTR* value) {
  return Run(u"Entity.FileName", [&] { return ReturnText(entity->Proto().filename(), value); });
}

STDMETHODIMP CEntity::get_NeedRecipientSignature(BOOL* value) {
  return Run(u"Entity.NeedRecipientSignature",
             [&] { return ReturnFlag(entity->Proto().needrecipientsignature(), value); });
}

STDMETHODIMP CEntity::get_SignerBoxId(BSTR* value) {
  return Run(u"Entity.SignerBoxId", [&] { return ReturnText(entity->Proto().signerboxid(), value); });
}

STDMETHODIMP CEntity::get_SignerDepartmentId(BSTR* value) {
  return Run(u"Entity.SignerDepartmentId", [&] { return ReturnText(entity->Proto().signerdepartmentid(), value); });
}

STDMETHODIMP CEntity::get_NeedReceipt(BOOL* value) {
  return Run(u"Entity.NeedReceipt", [&] { return ReturnFlag(entity->Proto().needreceipt(), value); });
}

STDMETHODIMP CEntity::get_IsEncryptedContent(BOOL* value) {
  return Run(u"Entity.IsEncryptedContent", [&] { return ReturnFlag(entity->Proto().isencryptedcontent(), value); });
}

STDMETHODIMP CEntity::get_DocumentInfo(VARIANT* value) {
  return Run(u"Entity.DocumentInfo", [&] { return ReturnDispatch(documentInfo.p, value); });
}

STDMETHODIMP CEntity::get_TemplateRefusalInfo(VARIANT* value) {
  return Run(u"Entity.TemplateRefusalInfo", [&] { return ReturnDispatch(templateRefusal.p, value); });
}

// Asked of the service once; a failed request keeps nothing, so the next
// read asks again.
STDMETHODIMP CEntity::get_CreatedDocumentIds(IValueCollection** value) {
  return Run(u"Entity.CreatedDocumentIds", [&] {
    if (!createdDocumentIds) {
      auto [itf, collection] = CValueCollection::CreateInstance();
      // Each docflow id from the box context is stored as its ToString text, in the order
      // GetDocflows returns them.
      for (const auto& id : boxContext->GetDocflows(entity)) collection->Add(ToVariant(id.ToString()));
      // Assigned only after the loop completes, so an exception inside GetDocflows or Add leaves
      // the field null.
      createdDocumentIds = itf;
    }
    return ReturnObject(createdDocumentIds.p, value);
  });
}

STDMETHODIMP CEntity::get_Version(BSTR* value) {
  return Run(u"Entity.Version", [&] { return ReturnText(entity->Proto().version(), value); });
}

STDMETHODIMP CEntity::get_AttachmentVersion(BSTR* value) {
  return Run(u"Entity.AttachmentVersion", [&] {
    // The event is sent before the version is read, so it goes out even if returning the text
    // fails.
    SendBoxContextEvent("Entity", "AttachmentVersion", boxContext);
    return ReturnText(entity->Proto().attachmentversion(), value);
  });
}
