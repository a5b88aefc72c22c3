#pragma once

// The host's handles on who signs a delayed document or a document of a
// draft before the service prepares it: the signer, the extended signers,
// the dynamic signers form and the power of attorney the title takes. Both
// kinds share one body; they differ in the core patch and the context texts.
// The signing tasks push their own signer objects into them just before
// sending (SetSigner, SetExtendedSigners, SetPowerOfAttorneyToAttach); those
// do not catch, so their errors reach the task's member.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting::attachment {
class DelayedDocumentContentPatch;
class DraftContentPatchAttachment;
}  // namespace core::zendra::posting::attachment

// The context texts of one kind.
struct ContentPatchTexts {
  const char16_t* toBoxId;
  const char16_t* signer;
  const char16_t* extendedSigners;
  const char16_t* dynamicSigners;
  const char16_t* addExtendedSigner;
};

template <class CX, class IX, class A>
class CContentPatchToSendKind : public ComClassBase<CX, IX> {
 public:
  CContentPatchToSendKind();
  ~CContentPatchToSendKind();

  // A title with a signers schema shows its signers form as DynamicSigners.
  static ATL::CComPtr<IX> Wrap(std::shared_ptr<A> patch, std::shared_ptr<core::zendra::api::BoxContext> context);

  // Only when the patch shows a signer: the core patch signs with the task's
  // signer, and the patch shows it.
  void SetSigner(ISigner* signer);
  // Only when the patch shows extended signers: every signer object of ours
  // in the collection not yet in the core list is appended to it (a second
  // push adds nothing), and the patch shows the task's collection.
  void SetExtendedSigners(IValueCollection* signers);
  void SetPowerOfAttorneyToAttach(IPowerOfAttorneyToAttach* powerOfAttorney);

  STDMETHOD(get_ToBoxId)(BSTR* value) override;
  // An empty text (the all-zero id) changes nothing.
  STDMETHOD(put_ToBoxId)(BSTR value) override;
  STDMETHOD(get_Signer)(VARIANT* value) override;
  STDMETHOD(get_ExtendedSigners)(VARIANT* value) override;
  STDMETHOD(get_DynamicSigners)(VARIANT* value) override;
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  // S_OK and no object when the title takes no extended signers.
  STDMETHOD(AddExtendedSigner)(IExtendedSigner** result) override;

 private:
  std::shared_ptr<A> patch;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IValueCollection> extendedSigners;
  ATL::CComPtr<IDispatch> dynamicSigners;
  ATL::CComPtr<IPowerOfAttorneyToAttach> powerOfAttorney;
};

class CDelayedDocumentContentPatchToSend
    : public CContentPatchToSendKind<CDelayedDocumentContentPatchToSend, IDelayedDocumentContentPatchToSend,
                                     core::zendra::posting::attachment::DelayedDocumentContentPatch> {
 public:
  static const ContentPatchTexts kTexts;
};

class CDraftContentPatchToSend
    : public CContentPatchToSendKind<CDraftContentPatchToSend, IDraftContentPatchToSend,
                                     core::zendra::posting::attachment::DraftContentPatchAttachment> {
 public:
  static const ContentPatchTexts kTexts;
};
