#pragma once

// The host's handle on one document of a package to send. CDocumentToSend
// implements, once for every kind, the members of IDocumentToSend and the
// operations several kind interfaces repeat (file name, metadata, workflow,
// encryption flag, editing setting, type triple). CDocumentToSendBridge<IX>
// binds them to a kind's dual interface IX; the kind class adds IX's own
// members. Nothing is copied: every setter writes the posting attachment
// that the task's message to post also holds, under the message's lock, so
// a change waits while a send on another thread converts the message.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting::attachment {
class SellerTitleAttachment;
}

struct CreatedDocumentToSend {
  std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment> attachment;
  ATL::CComPtr<IDocumentToSend> object;
};

class CDocumentToSend {
 public:
  virtual ~CDocumentToSend();

  // The attachment factory: a document to send of the kind the type text
  // names (a legacy type name, compared case-sensitively, else a title
  // format version) over a new attachment. A name of no kind it makes, and
  // a file kind without `content`, raise E_UNSUPPORTED_DOCUMENT_TYPE.
  static CreatedDocumentToSend CreateDocumentToSend(const std::shared_ptr<core::zendra::api::BoxContext>& box,
                                                    const std::string& typeName, bool readContent,
                                                    const std::optional<std::vector<std::byte>>& content);
  // The legacy type's value of the name, byte for byte.
  static std::optional<std::int32_t> FindLegacyDocumentType(std::string_view typeName);
  // Nothing when the value or the version names no kind that can be made
  // (a file kind without content, a name of a kind never sent).
  static std::optional<CreatedDocumentToSend> CreateForLegacyType(
      const std::shared_ptr<core::zendra::api::BoxContext>& box, std::int32_t value, bool readContent,
      const std::optional<std::vector<std::byte>>& content);
  static std::optional<CreatedDocumentToSend> CreateForFormatVersion(
      const std::shared_ptr<core::zendra::api::BoxContext>& box, const std::string& typeName, bool readContent,
      const std::optional<std::vector<std::byte>>& content);

  const std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment>& GetAttachment() const {
    return attachment;
  }

  // What the operations below return for the exception that ended them.
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context);

 protected:
  // Once, by the kind's Wrap, before the object reaches the host.
  void Init(const VARIANT& contentValue,
            std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment> documentAttachment);

  // The kind's attachment class; Wrap took the kind's own pointer.
  template <class Kind>
  std::shared_ptr<Kind> AttachmentAs() const {
    return std::static_pointer_cast<Kind>(attachment);
  }

  void SendUsageEvent(std::string_view member) const;

  STDMETHOD(get_Type)(BSTR* value);
  STDMETHOD(get_TypeNamedId)(BSTR* value);
  STDMETHOD(get_Function)(BSTR* value);
  STDMETHOD(get_Version)(BSTR* value);
  STDMETHOD(get_NeedRecipientSignature)(VARIANT_BOOL* value);
  STDMETHOD(put_NeedRecipientSignature)(VARIANT_BOOL value);
  STDMETHOD(get_NeedReceipt)(VARIANT_BOOL* value);
  STDMETHOD(put_NeedReceipt)(VARIANT_BOOL value);
  STDMETHOD(get_comment)(BSTR* value);
  STDMETHOD(put_comment)(BSTR value);
  STDMETHOD(get_CustomDocumentId)(BSTR* value);
  STDMETHOD(put_CustomDocumentId)(BSTR value);
  STDMETHOD(get_FileName)(BSTR* value);
  STDMETHOD(put_FileName)(BSTR value);
  STDMETHOD(get_Metadata)(IValueCollection** value);
  STDMETHOD(AddMetadata)(IMetadataItem** result);
  STDMETHOD(get_WorkflowId)(INT* value);
  STDMETHOD(put_WorkflowId)(INT value);
  STDMETHOD(get_IsEncrypted)(VARIANT_BOOL* value);
  STDMETHOD(put_IsEncrypted)(VARIANT_BOOL value);
  STDMETHOD(get_EditingSettingId)(BSTR* value);
  STDMETHOD(put_EditingSettingId)(BSTR value);
  STDMETHOD(get_Content)(VARIANT* value);
  STDMETHOD(SaveContent)(BSTR box_id, BSTR path);
  STDMETHOD(AddInitialDocument)(BSTR doc_id);
  STDMETHOD(AddSubordinateDocument)(BSTR doc_id);
  STDMETHOD(AddInitialDocumentFromPackage)(BSTR doc_id);
  STDMETHOD(AddSubordinateDocumentFromPackage)(BSTR doc_id);

 private:
  std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment> attachment;
  ATL::CComVariant content;
  ATL::CComPtr<IValueCollection> metadata;
};

// A kind's dual interface over CDocumentToSend. A forwarder has the
// operation's name and signature, so it fills IX's slot, where IX declares
// the member, and CDocumentToSend's virtual at once; IX's other members stay
// for the kind class.
template <class IX>
class CDocumentToSendBridge
    : public ATL::IDispatchImpl<IX, kIidOf<IX>, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF, ATL::CComTypeInfoHolder>,
      protected CDocumentToSend {
 public:
  using CDocumentToSend::GetAttachment;

  void* BridgedObjectOf(REFIID) noexcept { return nullptr; }

  STDMETHOD(get_Type)(BSTR* value) override { return CDocumentToSend::get_Type(value); }
  STDMETHOD(get_TypeNamedId)(BSTR* value) override { return CDocumentToSend::get_TypeNamedId(value); }
  STDMETHOD(get_Function)(BSTR* value) override { return CDocumentToSend::get_Function(value); }
  STDMETHOD(get_Version)(BSTR* value) override { return CDocumentToSend::get_Version(value); }
  STDMETHOD(get_NeedRecipientSignature)(VARIANT_BOOL* value) override {
    return CDocumentToSend::get_NeedRecipientSignature(value);
  }
  STDMETHOD(put_NeedRecipientSignature)(VARIANT_BOOL value) override {
    return CDocumentToSend::put_NeedRecipientSignature(value);
  }
  STDMETHOD(get_NeedReceipt)(VARIANT_BOOL* value) override { return CDocumentToSend::get_NeedReceipt(value); }
  STDMETHOD(put_NeedReceipt)(VARIANT_BOOL value) override { return CDocumentToSend::put_NeedReceipt(value); }
  STDMETHOD(get_comment)(BSTR* value) override { return CDocumentToSend::get_comment(value); }
  STDMETHOD(put_comment)(BSTR value) override { return CDocumentToSend::put_comment(value); }
  STDMETHOD(get_CustomDocumentId)(BSTR* value) override { return CDocumentToSend::get_CustomDocumentId(value); }
  STDMETHOD(put_CustomDocumentId)(BSTR value) override { return CDocumentToSend::put_CustomDocumentId(value); }
  STDMETHOD(get_FileName)(BSTR* value) override { return CDocumentToSend::get_FileName(value); }
  STDMETHOD(put_FileName)(BSTR value) override { return CDocumentToSend::put_FileName(value); }
  STDMETHOD(get_Metadata)(IValueCollection** value) override { return CDocumentToSend::get_Metadata(value); }
  STDMETHOD(AddMetadata)(IMetadataItem** result) override { return CDocumentToSend::AddMetadata(result); }
  STDMETHOD(get_WorkflowId)(INT* value) override { return CDocumentToSend::get_WorkflowId(value); }
  STDMETHOD(put_WorkflowId)(INT value) override { return CDocumentToSend::put_WorkflowId(value); }
  STDMETHOD(get_IsEncrypted)(VARIANT_BOOL* value) override { return CDocumentToSend::get_IsEncrypted(value); }
  STDMETHOD(put_IsEncrypted)(VARIANT_BOOL value) override { return CDocumentToSend::put_IsEncrypted(value); }
  STDMETHOD(get_EditingSettingId)(BSTR* value) override { return CDocumentToSend::get_EditingSettingId(value); }
  STDMETHOD(put_EditingSettingId)(BSTR value) override { return CDocumentToSend::put_EditingSettingId(value); }
  STDMETHOD(get_Content)(VARIANT* value) override { return CDocumentToSend::get_Content(value); }
  STDMETHOD(SaveContent)(BSTR box_id, BSTR path) override { return CDocumentToSend::SaveContent(box_id, path); }
  STDMETHOD(AddInitialDocument)(BSTR doc_id) override { return CDocumentToSend::AddInitialDocument(doc_id); }
  STDMETHOD(AddSubordinateDocument)(BSTR doc_id) override { return CDocumentToSend::AddSubordinateDocument(doc_id); }
  STDMETHOD(AddInitialDocumentFromPackage)(BSTR doc_id) override {
    return CDocumentToSend::AddInitialDocumentFromPackage(doc_id);
  }
  STDMETHOD(AddSubordinateDocumentFromPackage)(BSTR doc_id) override {
    return CDocumentToSend::AddSubordinateDocumentFromPackage(doc_id);
  }
};
