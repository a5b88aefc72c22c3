#pragma once

// The host's handle on a box's background receipt generation process, and
// one failure it recorded. The process runs two threads for the object's
// whole life; releasing the object stops and joins them.

#include <memory>
#include <string>
#include <utility>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::patch {
class ReceiptGenerationProcess;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

class CMagic : public ComClassBase<CMagic, IMagic> {
 public:
  // Fails with E_ZENDRA_CLIENT_MAGIC_CERT for a context signed in by login.
  static ATL::CComPtr<IMagic> Create(std::shared_ptr<core::zendra::api::BoxContext> context);
  ~CMagic();

  STDMETHOD(get_IsRun)(BOOL* value) override;
  STDMETHOD(get_Errors)(IValueCollection** value) override;
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  STDMETHOD(Start)() override;
  STDMETHOD(Stop)() override;

 private:
  std::unique_ptr<core::zendra::patch::ReceiptGenerationProcess> process;
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney;
  ATL::CComPtr<IPowerOfAttorneyToAttach> child;
};

class CMagicError : public ComClassBase<CMagicError, IMagicError> {
 public:
  // {context, error text}, both UTF-8.
  static ATL::CComPtr<IMagicError> Wrap(const std::pair<const std::string, std::string>& error);

  STDMETHOD(get_Context)(BSTR* value) override;
  STDMETHOD(get_ErrorText)(BSTR* value) override;

 private:
  std::string context;
  std::string errorText;
};
