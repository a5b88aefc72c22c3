#pragma once

// Sends one message of documents named by their type triple from the box's
// catalogue, each posted under the type "Document": from a file, from
// Base64, or generated from the XSD representation the host fills. Beside
// the addressing and flags of the first package send task it exposes the
// draft controls: LockDraft, StrictDraftValidation and the lock mode by name.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "objects/tasks/package_send_task_base.h"

class CPackageSendTask2 : public CPackageSendTaskBase<CPackageSendTask2, IPackageSendTask2> {
 public:
  static constexpr char16_t kName[] = u"PackageSendTask2";

  static ATL::CComPtr<IPackageSendTask2> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_LockDraft)(VARIANT_BOOL* value) override;
  STDMETHOD(put_LockDraft)(VARIANT_BOOL value) override;
  STDMETHOD(get_StrictDraftValidation)(VARIANT_BOOL* value) override;
  STDMETHOD(put_StrictDraftValidation)(VARIANT_BOOL value) override;
  // "Unknown", "None", "Send" or "Full", matched exactly; any other name is
  // refused with E_UNSUPPORTED_ENUM_VALUE and changes nothing.
  STDMETHOD(get_LockMode)(BSTR* value) override;
  STDMETHOD(put_LockMode)(BSTR value) override;
  // The type is looked up first, so a type the catalogue lacks is what is
  // reported even when the file or the text is bad too.
  STDMETHOD(AddDocument)(BSTR Type, BSTR Function, BSTR doc_version, ICustomDocumentToSend** result) override;
  STDMETHOD(AddDocumentFromFile)(BSTR Type, BSTR Function, BSTR doc_version, BSTR file_path,
                                 ICustomDocumentToSend** result) override;
  STDMETHOD(AddDocumentFromBase64)(BSTR Type, BSTR Function, BSTR doc_version, BSTR base64,
                                   ICustomDocumentToSend** result) override;

 private:
  enum class Source { Representation, File, Base64 };
  HRESULT Add(const char* action, const char16_t* context, BSTR type, BSTR function, BSTR version, Source source,
              BSTR argument, ICustomDocumentToSend** result);
};
