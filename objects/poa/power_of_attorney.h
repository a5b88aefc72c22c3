#pragma once

// The host's read-only view of one power of attorney: its id, dates, parties,
// permissions and delegation chain, made at once by Wrap, and the saving of
// its content (with its chain) to files the host names.

#include <memory>
#include <string>
#include <unordered_map>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class POAId;
class PowerOfAttorney;
}  // namespace core::zendra::power_of_attorney

class CPowerOfAttorney : public ComClassBase<CPowerOfAttorney, IPowerOfAttorney> {
 public:
  // The objects made by one Wrap, by model: a chain lists the powers of
  // attorney before each member again in that member's own delegation, and
  // rebuilding them there would make 2^n objects for a chain of n.
  using Made =
      std::unordered_map<const core::zendra::power_of_attorney::PowerOfAttorney*, ATL::CComPtr<IPowerOfAttorney>>;

  // The whole tree of child objects is made here. `model` must not be null.
  static ATL::CComPtr<IPowerOfAttorney> Wrap(std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorney> model,
                                             std::shared_ptr<core::zendra::api::BoxContext> context);
  // The object of `model` within a build under way: made at the model's first
  // listing, then the same object. `made` holds the reference; none is added.
  static IPowerOfAttorney* Build(const std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorney>& model,
                                 const std::shared_ptr<core::zendra::api::BoxContext>& context, Made& made);

  // The model of an object of ours that the host passes back.
  const std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorney>& GetModel() const { return model; }

  STDMETHOD(get_Id)(IPowerOfAttorneyId** value) override;
  STDMETHOD(get_Issuer)(VARIANT* value) override;
  STDMETHOD(get_Confidant)(VARIANT* value) override;
  STDMETHOD(get_BeginDate)(DATE* value) override;
  STDMETHOD(get_EndDate)(DATE* value) override;
  STDMETHOD(get_Permissions)(VARIANT* value) override;
  STDMETHOD(get_System)(BSTR* value) override;
  STDMETHOD(get_IdFile)(BSTR* value) override;
  STDMETHOD(get_Delegation)(VARIANT* value) override;
  STDMETHOD(SaveContent)(BSTR path) override;
  STDMETHOD(SaveContentWithChain)(BSTR path) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorney> model;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  ATL::CComPtr<IPowerOfAttorneyId> id;
  ATL::CComPtr<IPowerOfAttorneyIssuerBase> issuer;
  ATL::CComPtr<IPowerOfAttorneyConfidant> confidant;
  ATL::CComPtr<IPowerOfAttorneyPermissions> permissions;
  ATL::CComPtr<IPowerOfAttorneyDelegation> delegation;
};

class CPowerOfAttorneyId : public ComClassBase<CPowerOfAttorneyId, IPowerOfAttorneyId> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyId> Wrap(const core::zendra::power_of_attorney::POAId& id);

  STDMETHOD(get_RegistrationNumber)(BSTR* value) override;
  STDMETHOD(get_IssuerINN)(BSTR* value) override;

 private:
  std::string registrationNumber;
  std::string issuerInn;
};
