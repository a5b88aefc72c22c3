#pragma once

// Sends one message of documents from the box: the host addresses it, sets
// its flags, adds documents by their legacy type name or title format
// version, and posts it on its own thread (Send) or in the background
// (SendAsync). The task's whole state is its message; every Send posts what
// the message holds then, under the same OperationId. A failed post is
// reported and never repeated here.
//
// While a background send converts the message, the setters and adders of
// the task and of its documents wait on the message's lock.

#include <cstddef>
#include <memory>
#include <optional>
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
}  // namespace core::zendra::posting

class CPackageSendTask : public ComClassBase<CPackageSendTask, IPackageSendTask> {
 public:
  CPackageSendTask();
  ~CPackageSendTask();

  static ATL::CComPtr<IPackageSendTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_OperationId)(BSTR* value) override;
  STDMETHOD(put_OperationId)(BSTR value) override;
  // Looks the box up at once: an unknown or empty id fails and changes
  // nothing; the own box makes the message internal.
  STDMETHOD(get_CounteragentId)(BSTR* value) override;
  STDMETHOD(put_CounteragentId)(BSTR value) override;
  STDMETHOD(get_FromDepartmentId)(BSTR* value) override;
  STDMETHOD(put_FromDepartmentId)(BSTR value) override;
  STDMETHOD(get_ToDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ToDepartmentId)(BSTR value) override;
  STDMETHOD(get_ProxyBoxId)(BSTR* value) override;
  STDMETHOD(put_ProxyBoxId)(BSTR value) override;
  STDMETHOD(get_ProxyDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ProxyDepartmentId)(BSTR value) override;
  STDMETHOD(get_IsDraft)(VARIANT_BOOL* value) override;
  STDMETHOD(put_IsDraft)(VARIANT_BOOL value) override;
  // True also makes the own box the recipient.
  STDMETHOD(get_IsInternal)(VARIANT_BOOL* value) override;
  STDMETHOD(put_IsInternal)(VARIANT_BOOL value) override;
  // Lock mode Full (true) or None (false).
  STDMETHOD(get_LockPackage)(VARIANT_BOOL* value) override;
  STDMETHOD(put_LockPackage)(VARIANT_BOOL value) override;
  STDMETHOD(get_DelaySend)(VARIANT_BOOL* value) override;
  STDMETHOD(put_DelaySend)(VARIANT_BOOL value) override;
  // The same collection on every read, in the order of the adds.
  STDMETHOD(get_DocumentsToSend)(IValueCollection** value) override;
  // Always "" and false; what is put is ignored.
  STDMETHOD(get_SaveContentPath)(BSTR* value) override;
  STDMETHOD(put_SaveContentPath)(BSTR value) override;
  STDMETHOD(get_UseShelf)(VARIANT_BOOL* value) override;
  STDMETHOD(put_UseShelf)(VARIANT_BOOL value) override;
  // A new object on every read, over the message's one record.
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  STDMETHOD(AddDocument)(BSTR Type, IDocumentToSend** result) override;
  // The file's bytes read into the kind's content model where it has one.
  STDMETHOD(AddDocumentFromFile)(BSTR Type, BSTR filePath, IDocumentToSend** result) override;
  STDMETHOD(Send)(IDocumentPackage** result) override;
  // Completes once, with the package or the post's error.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;
  // The file's bytes posted as read.
  STDMETHOD(AddDocumentFromFileRaw)(BSTR Type, BSTR filePath, IDocumentToSend** result) override;
  // Accepted and ignored.
  STDMETHOD(AddEncryptCertificate)(ICertificateInfo* certificate) override;

 private:
  void SendAddEvent(const char* action, const std::string& type) const;
  void SendPostEvent(const char* action) const;
  // Makes the document of `type`, names it after the file when there is
  // one, and appends it to the message and the collection.
  ATL::CComPtr<IDocumentToSend> Add(const std::string& type, bool readContent,
                                    const std::optional<std::u16string>& path);

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::posting::MessageToPost> message;
  std::unique_ptr<core::zendra::posting::MessagePoster> poster;
  ATL::CComPtr<IValueCollection> documents;
  CValueCollection* documentList = nullptr;  // the object behind `documents`, alive while it is
};
