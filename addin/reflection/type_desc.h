#pragma once

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

// The type of one automation object, read from its ITypeInfo, and late-bound
// access to its members. Members return the HRESULT of the call that failed
// and set no error information.
class CTypeDesc : public ComClassBase<CTypeDesc, ITypeDesc> {
 public:
  static ATL::CComPtr<ITypeDesc> Create(IDispatch* object, ITypeInfo* typeInfo);

  STDMETHOD(GetInterfaceName)(BSTR* result) override;
  STDMETHOD(GetPropertiesNames)(IValueCollection** result) override;
  STDMETHOD(HasProperty)(BSTR Name, BOOL* result) override;
  STDMETHOD(GetPropertyType)(BSTR Name, BSTR* result) override;
  STDMETHOD(GetMethodsNames)(IValueCollection** result) override;
  STDMETHOD(GetMethodDesc)(BSTR Name, IMethodDesc** result) override;
  STDMETHOD(CreateArgs)(IArgPack** result) override;
  STDMETHOD(InvokeMethod)(BSTR Name, IArgPack* Args, VARIANT* result) override;
  STDMETHOD(SetProperty)(BSTR Name, VARIANT value) override;
  STDMETHOD(GetProperty)(BSTR Name, VARIANT* result) override;

 private:
  HRESULT ListNames(bool (*kind)(const FUNCDESC&), IValueCollection** result);
  HRESULT DispatchIdOf(BSTR name, DISPID* id);

  ATL::CComPtr<IDispatch> object_;
  ATL::CComPtr<ITypeInfo> typeInfo_;
};
