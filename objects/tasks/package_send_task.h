#pragma once

// Sends one message of documents from the box: the host addresses it, sets
// its flags, adds documents by their legacy type name or title format
// version, and posts it on its own thread (Send) or in the background
// (SendAsync).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/tasks/package_send_task_base.h"

class CPackageSendTask : public CPackageSendTaskBase<CPackageSendTask, IPackageSendTask> {
 public:
  static constexpr char16_t kName[] = u"PackageSendTask";

  static ATL::CComPtr<IPackageSendTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  // True also makes the own box the recipient.
  STDMETHOD(get_IsInternal)(VARIANT_BOOL* value) override;
  STDMETHOD(put_IsInternal)(VARIANT_BOOL value) override;
  // Lock mode Full (true) or None (false).
  STDMETHOD(get_LockPackage)(VARIANT_BOOL* value) override;
  STDMETHOD(put_LockPackage)(VARIANT_BOOL value) override;
  // Always ""; what is put is ignored.
  STDMETHOD(get_SaveContentPath)(BSTR* value) override;
  STDMETHOD(put_SaveContentPath)(BSTR value) override;
  STDMETHOD(AddDocument)(BSTR Type, IDocumentToSend** result) override;
  // The file's bytes read into the kind's content model where it has one.
  STDMETHOD(AddDocumentFromFile)(BSTR Type, BSTR filePath, IDocumentToSend** result) override;
  // The file's bytes posted as read.
  STDMETHOD(AddDocumentFromFileRaw)(BSTR Type, BSTR filePath, IDocumentToSend** result) override;
  // Accepted and ignored.
  STDMETHOD(AddEncryptCertificate)(ICertificateInfo* certificate) override;

 private:
  void SendAddEvent(const char* action, const std::string& type) const;
  // Makes the document of `type`, names it after the file when there is
  // one, and appends it to the message and the collection.
  ATL::CComPtr<IDocumentToSend> Add(const std::string& type, bool readContent,
                                    const std::optional<std::u16string>& path);
};
