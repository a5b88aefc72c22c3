#pragma once

// A power of attorney attached to one of a document's signatures or replies:
// what it was attached for, how it travelled and its statuses, read at once;
// the power of attorney itself is fetched only when the host first needs it.

#include <memory>
#include <mutex>
#include <string_view>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class AttachedPowerOfAttorney;
}

class CAttachedPowerOfAttorney : public ComClassBase<CAttachedPowerOfAttorney, IAttachedPowerOfAttorney> {
 public:
  // Makes the status children the model has; fetches nothing.
  static ATL::CComPtr<IAttachedPowerOfAttorney> Wrap(
      std::shared_ptr<core::zendra::power_of_attorney::AttachedPowerOfAttorney> model,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_PowerOfAttorney)(IPowerOfAttorney** value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(get_Affiliation)(BSTR* value) override;
  STDMETHOD(get_Status)(VARIANT* value) override;
  STDMETHOD(get_SignatureType)(BSTR* value) override;
  STDMETHOD(get_RoamingSendingStatus)(VARIANT* value) override;
  STDMETHOD(get_SendingType)(BSTR* value) override;
  STDMETHOD(SaveContent)(BSTR path) override;
  STDMETHOD(SaveContentWithChain)(BSTR path) override;

 private:
  // The power-of-attorney child, made on the first call that succeeds in
  // loading it; a failed load is thrown again at every call.
  ATL::CComPtr<IPowerOfAttorney> PowerOfAttorney();
  // Counts the save, then the child for it, or the failure as the
  // PowerOfAttorney property reports it.
  HRESULT PowerOfAttorneyForSave(std::string_view action, ATL::CComPtr<IPowerOfAttorney>& child);

  std::shared_ptr<core::zendra::power_of_attorney::AttachedPowerOfAttorney> model;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::mutex powerOfAttorneyLock;
  ATL::CComPtr<IPowerOfAttorney> powerOfAttorney;
  ATL::CComPtr<IPowerOfAttorneyStatus> status;
  ATL::CComPtr<IRoamingSendingStatus> roamingSendingStatus;
};
