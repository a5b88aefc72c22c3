#pragma once

// Reads and writes many entries of one box's key-value storage in batches.
// The keys are used exactly as the host gives them (no prefix, unlike the
// box's own single-key GetData/SetData). All members run on the caller's
// thread.

#include <map>
#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}  // namespace core::zendra::api

class CDataTask : public ComClassBase<CDataTask, IDataTask> {
 public:
  static ATL::CComPtr<IDataTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(KeyValues)(IValueCollection** result) override;
  STDMETHOD(AddKey)(BSTR Key, BSTR in_value, IKeyValue** result) override;
  STDMETHOD(GetData)() override;
  STDMETHOD(SetData)() override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  // Ordered byte-wise, one entry per distinct key.
  std::map<std::string, std::string> pairs;
};
