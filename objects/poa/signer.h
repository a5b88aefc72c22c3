#pragma once

// The host's views of the people the older titles and the reply contents
// name: a signer (possibly a sole proprietor) and an official. Each wraps a
// record shared with its owner, so what the host writes is in the owner's
// record at once; a read-only view refuses every put.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::common {
class Signer;
class Official;
}  // namespace core::zendra::content::common

class CSigner : public ComClassBase<CSigner, ISigner> {
 public:
  static ATL::CComPtr<ISigner> Wrap(std::shared_ptr<core::zendra::content::common::Signer> signer, bool readOnly);
  // The record of a signer object this component made.
  std::shared_ptr<core::zendra::content::common::Signer> GetModel() const { return signer; }

  STDMETHOD(put_IsSoleProprietor)(VARIANT_BOOL value) override;
  STDMETHOD(get_IsSoleProprietor)(VARIANT_BOOL* value) override;
  STDMETHOD(put_Surname)(BSTR value) override;
  STDMETHOD(get_Surname)(BSTR* value) override;
  STDMETHOD(put_FirstName)(BSTR value) override;
  STDMETHOD(get_FirstName)(BSTR* value) override;
  STDMETHOD(put_Patronymic)(BSTR value) override;
  STDMETHOD(get_Patronymic)(BSTR* value) override;
  STDMETHOD(put_JobTitle)(BSTR value) override;
  STDMETHOD(get_JobTitle)(BSTR* value) override;
  STDMETHOD(put_Inn)(BSTR value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(put_SoleProprietorRegistrationCertificate)(BSTR value) override;
  STDMETHOD(get_SoleProprietorRegistrationCertificate)(BSTR* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::common::Signer> signer;
};

class COfficial : public ComClassBase<COfficial, IOfficial> {
 public:
  static ATL::CComPtr<IOfficial> Wrap(std::shared_ptr<core::zendra::content::common::Official> official,
                                      bool readOnly);

  STDMETHOD(put_Surname)(BSTR value) override;
  STDMETHOD(get_Surname)(BSTR* value) override;
  STDMETHOD(put_FirstName)(BSTR value) override;
  STDMETHOD(get_FirstName)(BSTR* value) override;
  STDMETHOD(put_Patronymic)(BSTR value) override;
  STDMETHOD(get_Patronymic)(BSTR* value) override;
  STDMETHOD(put_JobTitle)(BSTR value) override;
  STDMETHOD(get_JobTitle)(BSTR* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::common::Official> official;
};
