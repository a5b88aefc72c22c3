#pragma once

// The docflow status of a document and its parts: the primary and secondary
// status models, the power-of-attorney validation status, the roaming
// sending status and the errors these list. Immutable after creation; codes
// are shown by name, an unknown code as the empty text.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::document {
class DocumentGeneralStatus;
}
namespace core::zendra::status_model {
class DocflowStatusModel;
class PowerOfAttorneyStatus;
class RoamingStatus;
}  // namespace core::zendra::status_model

class CDocflowStatus : public ComClassBase<CDocflowStatus, IDocflowStatus> {
 public:
  // Makes every present part at once; the primary model must be present.
  static ATL::CComPtr<IDocflowStatus> Wrap(const core::zendra::document::DocumentGeneralStatus& status);

  STDMETHOD(get_PrimaryStatus)(IStatusModel** value) override;
  STDMETHOD(get_SecondaryStatus)(VARIANT* value) override;
  STDMETHOD(get_PowerOfAttorneyStatus)(VARIANT* value) override;
  STDMETHOD(get_RoamingSendingStatus)(VARIANT* value) override;

 private:
  ATL::CComPtr<IStatusModel> primary;
  ATL::CComPtr<IStatusModel> secondary;
  ATL::CComPtr<IPowerOfAttorneyStatus> powerOfAttorney;
  ATL::CComPtr<IRoamingSendingStatus> roaming;
};

class CStatusModel : public ComClassBase<CStatusModel, IStatusModel> {
 public:
  static ATL::CComPtr<IStatusModel> Wrap(std::shared_ptr<core::zendra::status_model::DocflowStatusModel> model);

  STDMETHOD(get_Severity)(BSTR* value) override;
  STDMETHOD(get_Text)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::status_model::DocflowStatusModel> model;
};

class CPowerOfAttorneyStatus : public ComClassBase<CPowerOfAttorneyStatus, IPowerOfAttorneyStatus> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyStatus> Wrap(
      std::shared_ptr<core::zendra::status_model::PowerOfAttorneyStatus> status);

  STDMETHOD(get_Severity)(BSTR* value) override;
  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Text)(BSTR* value) override;
  STDMETHOD(get_Errors)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::status_model::PowerOfAttorneyStatus> status;
};

class CRoamingSendingStatus : public ComClassBase<CRoamingSendingStatus, IRoamingSendingStatus> {
 public:
  static ATL::CComPtr<IRoamingSendingStatus> Wrap(std::shared_ptr<core::zendra::status_model::RoamingStatus> status);

  STDMETHOD(get_Severity)(BSTR* value) override;
  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Text)(BSTR* value) override;
  STDMETHOD(get_Errors)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::status_model::RoamingStatus> status;
};

class CErrorCode : public ComClassBase<CErrorCode, IErrorCode> {
 public:
  static ATL::CComPtr<IErrorCode> Wrap(const std::pair<std::string, std::string>& error);

  STDMETHOD(get_Code)(BSTR* value) override;
  STDMETHOD(get_Text)(BSTR* value) override;

 private:
  std::string code;
  std::string text;
};

// A new collection with one IErrorCode per (code, text) pair, in order.
ATL::CComPtr<IValueCollection> MakeErrorCodeCollection(
    const std::vector<std::pair<std::string, std::string>>& errors);
