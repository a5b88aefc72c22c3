#pragma once

// The short form of an external status: the system that set it and its type.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::status_model {
class ExternalStatus;
}

class CExternalStatusLite : public ComClassBase<CExternalStatusLite, IExternalStatusLite> {
 public:
  static ATL::CComPtr<IExternalStatusLite> Wrap(std::shared_ptr<core::zendra::status_model::ExternalStatus> status);

  STDMETHOD(get_SystemName)(BSTR* value) override;
  STDMETHOD(get_Type)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::status_model::ExternalStatus> status;
};
