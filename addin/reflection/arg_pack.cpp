#include "addin/reflection/arg_pack.h"

#include "addin/details/conversions.h"
#include "addin/support/value_collection.h"

ATL::CComPtr<IArgPack> CArgPack::Create() {
  auto [itf, pack] = CreateInstance();
  auto [args, list] = CValueCollection::CreateInstance();
  pack->args_ = std::move(args);
  pack->list_ = list;
  return itf;
}

STDMETHODIMP CArgPack::Add(VARIANT value) {
  try {
    // A value the host passed by reference points into the host's variable;
    // the pack outlives the call, so it keeps the value itself.
    return list_->Add(DerefVariant(value));
  } catch (...) {
    return ReportError(std::current_exception(), u"ArgPack.Add");
  }
}

STDMETHODIMP CArgPack::get_Args(IValueCollection** value) {
  if (value == nullptr) return E_POINTER;
  *value = ATL::CComPtr<IValueCollection>(args_).Detach();
  return S_OK;
}

STDMETHODIMP CArgPack::Set(VARIANT value, IArgPack** result) {
  try {
    if (result == nullptr) return E_POINTER;
    HRESULT hr = Add(value);
    if (SUCCEEDED(hr)) {
      AddRef();
      *result = this;
    }
    return hr;
  } catch (...) {
    return ReportError(std::current_exception(), u"ArgPack.Set");
  }
}
