#pragma once

// The host's handle on the sender's signature of a document of a draft: the
// box the draft goes to and the power of attorney that goes with the
// signature. Both are the attachment's own: nothing is copied.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting::attachment {
class DraftSignatureAttachment;
}

class CDraftSignatureToSend : public ComClassBase<CDraftSignatureToSend, IDraftSignatureToSend> {
 public:
  CDraftSignatureToSend();
  ~CDraftSignatureToSend();

  // The power-of-attorney object shows the attachment's own model.
  static ATL::CComPtr<IDraftSignatureToSend> Wrap(
      std::shared_ptr<core::zendra::posting::attachment::DraftSignatureAttachment> attachment,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  // The task's object: the signature carries its model from now on (an
  // object that is not ours leaves the model as it is), and this shows it.
  void SetPowerOfAttorneyToAttach(const ATL::CComPtr<IPowerOfAttorneyToAttach>& object);

  // "" while no box is set and for the all-zero id.
  STDMETHOD(get_ToBoxId)(BSTR* value) override;
  // Any text, also "", sets the box (the empty one as the all-zero id).
  STDMETHOD(put_ToBoxId)(BSTR value) override;
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;

 private:
  std::shared_ptr<core::zendra::posting::attachment::DraftSignatureAttachment> attachment;
  ATL::CComPtr<IPowerOfAttorneyToAttach> powerOfAttorney;
};
