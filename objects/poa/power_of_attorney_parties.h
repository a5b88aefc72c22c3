/*
 * Declares the COM views of a power of attorney's issuer and confidant. Four issuer kinds each
 * pair their own interface with IPowerOfAttorneyIssuerBase through CPowerOfAttorneyIssuerClass.
 * Its bridge template supplies IDispatch for the kind's interface and forwards get_Type to
 * CPowerOfAttorneyIssuerBase, which keeps the issuer record. Each class has a static Wrap that
 * returns its interface pointer, and each holds its core record through a shared_ptr. The
 * confidant also keeps a CComPtr to an organization view beside its record, and its
 * get_Organization answers in a VARIANT rather than a typed pointer.
 */
#pragma once

// The read-only views of who issued a power of attorney (four kinds sharing
// IPowerOfAttorneyIssuerBase) and of its confidant with the organization the
// confidant acts for.

#include <memory>

#include "addin/details/com_bridging_class_base.h"
#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::power_of_attorney::participant {
class Issuer;
struct LegalEntity;
struct ForeignEntity;
struct IndividualEntity;
struct PhysicalEntity;
struct Confidant;
struct ConfidantOrganization;
}  // namespace core::zendra::power_of_attorney::participant

// What every issuer kind answers, whichever kind's interface the host holds.
class CPowerOfAttorneyIssuerBase {
 public:
  // Virtual, so destroying an issuer view through this base also runs the concrete class's
  // destructor.
  virtual ~CPowerOfAttorneyIssuerBase();
  // Reported under IPowerOfAttorneyIssuerBase's id. With the interface's
  // calling convention: the bridge's override implements both.
  STDMETHOD(get_Type)(BSTR* value);

  void SetIssuer(std::shared_ptr<core::zendra::power_of_attorney::participant::Issuer> value);

 protected:
  // Shared ownership: the view keeps the issuer record alive for as long as the COM object lives.
  std::shared_ptr<core::zendra::power_of_attorney::participant::Issuer> issuer;
};

// IX is the issuer kind's own interface, and its IID comes from kIidOf<IX>. Protected inheritance
// keeps SetIssuer and the base's get_Type off the bridge's public face, so the override below is
// the get_Type callers reach.
template <class IX>
class CPowerOfAttorneyIssuerBaseBridge
    : public ATL::IDispatchImpl<IX, kIidOf<IX>, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF, ATL::CComTypeInfoHolder>,
      protected CPowerOfAttorneyIssuerBase {
 public:
  // Answers nullptr for every interface id it is asked about.
  void* BridgedObjectOf(REFIID) noexcept { return nullptr; }

  // The qualified call is required: get_Type is virtual in the base and this override replaces it
  // there too, so an unqualified call would come straight back here without end.
  STDMETHOD(get_Type)(BSTR* value) override { return CPowerOfAttorneyIssuerBase::get_Type(value); }
};

// CX is the concrete view and IX its interface; the bridge and the shared base interface are the
// same for all four issuer kinds.
template <class CX, class IX>
using CPowerOfAttorneyIssuerClass =
    ComBridgingClassBase<CX, IX, CPowerOfAttorneyIssuerBaseBridge, IPowerOfAttorneyIssuerBase>;

class CPowerOfAttorneyLegalEntity
    : public CPowerOfAttorneyIssuerClass<CPowerOfAttorneyLegalEntity, IPowerOfAttorneyLegalEntity> {
 public:
  // Takes the generic Issuer, not the LegalEntity type that party holds; the other three kinds'
  // Wrap take the same argument.
  static ATL::CComPtr<IPowerOfAttorneyLegalEntity> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::participant::Issuer>& issuer);

  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::participant::LegalEntity> party;
};

class CPowerOfAttorneyForeignEntity
    : public CPowerOfAttorneyIssuerClass<CPowerOfAttorneyForeignEntity, IPowerOfAttorneyForeignEntity> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyForeignEntity> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::participant::Issuer>& issuer);

  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::participant::ForeignEntity> party;
};

class CPowerOfAttorneyIndividualEntity
    : public CPowerOfAttorneyIssuerClass<CPowerOfAttorneyIndividualEntity, IPowerOfAttorneyIndividualEntity> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyIndividualEntity> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::participant::Issuer>& issuer);

  // Individual and physical issuers declare only Inn and Name, with no Kpp, unlike the legal and
  // foreign kinds.
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::participant::IndividualEntity> party;
};

class CPowerOfAttorneyPhysicalEntity
    : public CPowerOfAttorneyIssuerClass<CPowerOfAttorneyPhysicalEntity, IPowerOfAttorneyPhysicalEntity> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyPhysicalEntity> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::participant::Issuer>& issuer);

  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::participant::PhysicalEntity> party;
};

// Not an issuer kind: a plain ComClassBase view with no bridge and no get_Type.
class CPowerOfAttorneyConfidantOrganization
    : public ComClassBase<CPowerOfAttorneyConfidantOrganization, IPowerOfAttorneyConfidantOrganization> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyConfidantOrganization> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::participant::ConfidantOrganization>& organization);

  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::participant::ConfidantOrganization> organization;
};

class CPowerOfAttorneyConfidant : public ComClassBase<CPowerOfAttorneyConfidant, IPowerOfAttorneyConfidant> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyConfidant> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::participant::Confidant>& confidant);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Organization)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::participant::Confidant> confidant;
  // Held as an interface pointer, so the confidant keeps a reference to the organization view for
  // its own lifetime.
  ATL::CComPtr<IPowerOfAttorneyConfidantOrganization> organization;
};
