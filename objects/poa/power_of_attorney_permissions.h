/*
 * Declares the COM views of a power of attorney's permissions, machine-readable entries,
 * restrictions, restriction values and delegation chain. Each view holds its core model through a
 * shared_ptr, and where it has children it also holds a CComPtr to the collection or view made in
 * its Wrap. The getters for those children hand out the stored pointer, while text getters read
 * the model. The delegation reaches back to CPowerOfAttorney, whose Made type it threads through
 * chain building.
 */
#pragma once

// The read-only views of what a power of attorney allows (permissions, their
// machine-readable entries, restrictions and restriction values) and of the
// chain it was delegated through. Each Wrap makes its children at once.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "objects/poa/power_of_attorney.h"

namespace core::zendra::power_of_attorney {
// Declared only, so this header needs none of the core model headers.
class PowerOfAttorneyPermissions;
class PowerOfAttorneyPermission;
struct MachineReadablePermission;
struct PowerOfAttorneyRestriction;
struct RestrictionValue;
struct PowerOfAttorneyDelegation;
}  // namespace core::zendra::power_of_attorney

class CPowerOfAttorneyPermissions : public ComClassBase<CPowerOfAttorneyPermissions, IPowerOfAttorneyPermissions> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyPermissions> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyPermissions>& model);

  STDMETHOD(get_Permissions)(IValueCollection** value) override;
  STDMETHOD(get_TransferPermission)(BSTR* value) override;
  STDMETHOD(get_JointPermissions)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyPermissions> model;
  // Made in Wrap from the model's permission list, and fixed from then on.
  ATL::CComPtr<IValueCollection> permissions;
};

class CPowerOfAttorneyPermission : public ComClassBase<CPowerOfAttorneyPermission, IPowerOfAttorneyPermission> {
 public:
  // A permission whose content is not of its type raises std::bad_variant_access.
  static ATL::CComPtr<IPowerOfAttorneyPermission> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyPermission>& model);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_PermissionInfo)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyPermission> model;
  ATL::CComVariant info;  // the text, or the collection of machine-readable entries
};

class CMachineReadablePermission : public ComClassBase<CMachineReadablePermission, IMachineReadablePermission> {
 public:
  static ATL::CComPtr<IMachineReadablePermission> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::MachineReadablePermission>& model);

  STDMETHOD(get_Code)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Mnemonic)(BSTR* value) override;
  STDMETHOD(get_Restrictions)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::MachineReadablePermission> model;
  // The entry's restrictions, each already wrapped as a view when this object is made.
  ATL::CComPtr<IValueCollection> restrictions;
};

class CPowerOfAttorneyRestriction : public ComClassBase<CPowerOfAttorneyRestriction, IPowerOfAttorneyRestriction> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyRestriction> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyRestriction>& model);

  STDMETHOD(get_Code)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Value)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyRestriction> model;
  // Null when the restriction's model has no value.
  ATL::CComPtr<IPowerOfAttorneyRestrictionValue> restrictionValue;
};

class CPowerOfAttorneyRestrictionValue
    : public ComClassBase<CPowerOfAttorneyRestrictionValue, IPowerOfAttorneyRestrictionValue> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyRestrictionValue> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::RestrictionValue>& model);

  STDMETHOD(get_Code)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Text)(BSTR* value) override;

 private:
  // Only the model: this view has no children of its own.
  std::shared_ptr<core::zendra::power_of_attorney::RestrictionValue> model;
};

class CPowerOfAttorneyDelegation : public ComClassBase<CPowerOfAttorneyDelegation, IPowerOfAttorneyDelegation> {
 public:
  // Starts a build of its own, with a new Made record.
  static ATL::CComPtr<IPowerOfAttorneyDelegation> Wrap(
      std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyDelegation> model,
      std::shared_ptr<core::zendra::api::BoxContext> context);
  // Within a build under way: chain members made before are reused.
  static ATL::CComPtr<IPowerOfAttorneyDelegation> Wrap(
      std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyDelegation> model,
      std::shared_ptr<core::zendra::api::BoxContext> context, CPowerOfAttorney::Made& made);

  STDMETHOD(get_DelegationChain)(IValueCollection** value) override;

 private:
  // Called from Wrap once the model is set; it fills chain or throws, leaving chain unset.
  void MakeChain(const std::shared_ptr<core::zendra::api::BoxContext>& context, CPowerOfAttorney::Made& made);

  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyDelegation> model;
  // One element per chain member, in the order of the model's chain.
  ATL::CComPtr<IValueCollection> chain;
};
