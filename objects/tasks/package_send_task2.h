#pragma once

// Sends one message of documents named by their type triple from the box's
// catalogue, each posted under the type "Document": from a file, from
// Base64, or generated from the XSD representation the host fills. Beside
// the addressing and flags of the first package send task it exposes the
// draft controls: LockDraft, StrictDraftValidation and the lock mode by name.
//
// While a background send converts the message, the setters and adders of
// the task and of its documents wait on the message's lock.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CValueCollection;

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting {
class MessageToPost;
class MessagePoster;
namespace attachment {
class UniversalSellerTitleAttachment;
}
}  // namespace core::zendra::posting

class CPackageSendTask2 : public ComClassBase<CPackageSendTask2, IPackageSendTask2> {
 public:
  CPackageSendTask2();
  ~CPackageSendTask2();

  static ATL::CComPtr<IPackageSendTask2> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  // Looks the box up at once: an unknown or empty id fails and changes
  // nothing; the own box makes the message internal.
  STDMETHOD(get_CounteragentId)(BSTR* value) override;
  STDMETHOD(put_CounteragentId)(BSTR value) override;
  STDMETHOD(get_ToDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ToDepartmentId)(BSTR value) override;
  STDMETHOD(get_FromDepartmentId)(BSTR* value) override;
  STDMETHOD(put_FromDepartmentId)(BSTR value) override;
  STDMETHOD(get_ProxyBoxId)(BSTR* value) override;
  STDMETHOD(put_ProxyBoxId)(BSTR value) override;
  STDMETHOD(get_ProxyDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ProxyDepartmentId)(BSTR value) override;
  STDMETHOD(get_IsDraft)(VARIANT_BOOL* value) override;
  STDMETHOD(put_IsDraft)(VARIANT_BOOL value) override;
  STDMETHOD(get_LockDraft)(VARIANT_BOOL* value) override;
  STDMETHOD(put_LockDraft)(VARIANT_BOOL value) override;
  STDMETHOD(get_StrictDraftValidation)(VARIANT_BOOL* value) override;
  STDMETHOD(put_StrictDraftValidation)(VARIANT_BOOL value) override;
  // "Unknown", "None", "Send" or "Full", matched exactly; any other name is
  // refused with E_UNSUPPORTED_ENUM_VALUE and changes nothing.
  STDMETHOD(get_LockMode)(BSTR* value) override;
  STDMETHOD(put_LockMode)(BSTR value) override;
  STDMETHOD(get_DelaySend)(VARIANT_BOOL* value) override;
  STDMETHOD(put_DelaySend)(VARIANT_BOOL value) override;
  // Always false; what is put is ignored.
  STDMETHOD(get_UseShelf)(VARIANT_BOOL* value) override;
  STDMETHOD(put_UseShelf)(VARIANT_BOOL value) override;
  STDMETHOD(get_OperationId)(BSTR* value) override;
  STDMETHOD(put_OperationId)(BSTR value) override;
  // The same collection on every read, in the order of the adds.
  STDMETHOD(get_DocumentsToSend)(IValueCollection** value) override;
  // A new object on every read, over the message's one record.
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  // The type is looked up first, so a type the catalogue lacks is what is
  // reported even when the file or the text is bad too.
  STDMETHOD(AddDocument)(BSTR Type, BSTR Function, BSTR doc_version, ICustomDocumentToSend** result) override;
  STDMETHOD(AddDocumentFromFile)(BSTR Type, BSTR Function, BSTR doc_version, BSTR file_path,
                                 ICustomDocumentToSend** result) override;
  STDMETHOD(AddDocumentFromBase64)(BSTR Type, BSTR Function, BSTR doc_version, BSTR base64,
                                   ICustomDocumentToSend** result) override;
  STDMETHOD(Send)(IDocumentPackage** result) override;
  // Completes once, with the package or the post's error.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;

 private:
  enum class Source { Representation, File, Base64 };
  HRESULT Add(const char* action, const char16_t* context, BSTR type, BSTR function, BSTR version, Source source,
              BSTR argument, ICustomDocumentToSend** result);
  void SendPostEvent(const char* action) const;

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<core::zendra::posting::MessagePoster> poster;
  std::shared_ptr<core::zendra::posting::MessageToPost> message;
  ATL::CComPtr<IValueCollection> documents;
  CValueCollection* documentList = nullptr;  // the object behind `documents`, alive while it is
};
