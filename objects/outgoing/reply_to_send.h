#pragma once

// The host's handle on one signed reply a patch posts: an acceptance, a
// correction request, a recipient title, a rejection or a revocation request. CReplyToSend
// implements IReplyToSend once for every kind; CReplyToSendBridge<IX> binds
// it to a kind's interface IX; the kind class adds the power of attorney
// that goes with the reply's signature. The object holds the patch item's
// own attachment: what the host fills or loads is what the patch posts.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/details/com_bridging_class_base.h"
#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting::attachment {
class PatchAttachment;
class SignatureAttachment;
class CorrectionRequestAttachment;
class SignatureRejectionAttachment;
class RevocationRequestAttachment;
class UniversalBuyerTitleAttachment;
}  // namespace core::zendra::posting::attachment

class CReplyToSend {
 public:
  virtual ~CReplyToSend();

  // What the IReplyToSend members return for the exception that ended them,
  // under IReplyToSend's id whichever kind interface the host called.
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context);

 protected:
  // Once, by the kind's Wrap, before the object reaches the host. `content`
  // may be null; `dropRepresentation` makes the attachment post loaded bytes
  // instead of generating its content.
  void Init(std::shared_ptr<core::zendra::posting::attachment::PatchAttachment> replyAttachment,
            IDispatch* contentObject, std::function<void()> dropRepresentation);

  const std::shared_ptr<core::zendra::posting::attachment::PatchAttachment>& GetAttachment() const {
    return attachment;
  }

  // The same content object on every read until a load, VT_EMPTY after it.
  STDMETHOD(get_Content)(VARIANT* value);
  STDMETHOD(LoadContentFromFile)(BSTR path);
  STDMETHOD(LoadContentFromBase64)(BSTR text);

 private:
  // The bytes replace the reply's content, and the content object goes.
  void SetContent(std::vector<std::byte> bytes);

  std::shared_ptr<core::zendra::posting::attachment::PatchAttachment> attachment;
  ATL::CComPtr<IDispatch> content;
  std::function<void()> resetRepresentation;
};

template <class IX>
class CReplyToSendBridge
    : public ATL::IDispatchImpl<IX, kIidOf<IX>, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF, ATL::CComTypeInfoHolder>,
      protected CReplyToSend {
 public:
  void* BridgedObjectOf(REFIID) noexcept { return nullptr; }

  STDMETHOD(get_Content)(VARIANT* value) override { return CReplyToSend::get_Content(value); }
  STDMETHOD(LoadContentFromFile)(BSTR path) override { return CReplyToSend::LoadContentFromFile(path); }
  STDMETHOD(LoadContentFromBase64)(BSTR text) override { return CReplyToSend::LoadContentFromBase64(text); }
};

// A kind whose one own member is the power of attorney of its signature: a
// view over the attachment's own PowerOfAttorneyToAttach, so what the host
// loads into it is what the signature carries.
template <class CX, class IX, class A>
class CReplyToSendKind : public ComBridgingClassBase<CX, IX, CReplyToSendBridge, IReplyToSend> {
 public:
  using Attachment = A;

  static ATL::CComPtr<IX> Wrap(std::shared_ptr<A> attachment, std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;

 protected:
  ATL::CComPtr<IPowerOfAttorneyToAttach> powerOfAttorney;
};

class CAcceptanceToSend : public CReplyToSendKind<CAcceptanceToSend, IAcceptanceToSend,
                                                  core::zendra::posting::attachment::SignatureAttachment> {
 public:
  // The signing task's own power of attorney in place of the reply's: the
  // attachment takes the model it wraps (a foreign object changes nothing
  // there) and the getter returns the given object from then on.
  void SetPowerOfAttorneyToAttach(const ATL::CComPtr<IPowerOfAttorneyToAttach>& object);
};

class CCorrectionRequestToSend
    : public CReplyToSendKind<CCorrectionRequestToSend, ICorrectionRequestToSend,
                              core::zendra::posting::attachment::CorrectionRequestAttachment> {};

// The buyer's title of an inbound document. A title whose type has a form
// shows it as a dynamic content; a title without one takes loaded bytes.
class CRecipientTitleToSend
    : public CReplyToSendKind<CRecipientTitleToSend, IRecipientTitleToSend,
                              core::zendra::posting::attachment::UniversalBuyerTitleAttachment> {
 public:
  // The host's wish; what is posted also depends on the workflow.
  STDMETHOD(get_NeedReceipt)(VARIANT_BOOL* value) override;
  STDMETHOD(put_NeedReceipt)(VARIANT_BOOL value) override;
};

class CRejectionToSend : public CReplyToSendKind<CRejectionToSend, IRejectionToSend,
                                                 core::zendra::posting::attachment::SignatureRejectionAttachment> {};

class CRevocationRequestToSend
    : public CReplyToSendKind<CRevocationRequestToSend, IRevocationRequestToSend,
                              core::zendra::posting::attachment::RevocationRequestAttachment> {};
