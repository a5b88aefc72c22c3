#pragma once

// The objects of the late-bound call tests, written with the ATL subset the
// way the component's classes are: ISupportErrorInfoImpl, IDispatchImpl over
// the module's own type library (version 0xFFFF.0xFFFF), CComObjectRootEx.

#include <map>
#include <string>

#include "platform/atl/atlcom.h"
#include "tests/platform/typeinfo/dispatch_test.h"

namespace typeinfo_test {

// The test program's module: its type library is the tests' own.
class CTestModule : public ATL::CAtlDllModuleT<CTestModule> {
 public:
  DECLARE_LIBID(LIBID_ZDispatchTestLib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return ZDispatchTestLib_LoadTypeLib(pptlib); }
};

// The HRESULT that Fail returns with its error information.
inline constexpr HRESULT kWidgetFailure = static_cast<HRESULT>(0x80040201u);

// The members of IWidget, for IWidget itself and for IGadget derived from it.
template <class Itf, const IID* piid>
class WidgetBase : public ATL::ISupportErrorInfoImpl<piid>,
                   public ATL::IDispatchImpl<Itf, piid, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF>,
                   public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Count)(LONG* value) override;
  STDMETHOD(Fail)(BSTR description) override;
  STDMETHOD(FailSilently)(LONG code) override;
  STDMETHOD(Explicit)(LONG* value) override;

  std::u16string name_;
};

class CWidget : public WidgetBase<IWidget, &IID_IWidget> {
 public:
  BEGIN_COM_MAP(CWidget)
  COM_INTERFACE_ENTRY(IWidget)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  END_COM_MAP()

  static ATL::CComPtr<IWidget> Make(const std::u16string& name);
};

class CGadget : public WidgetBase<IGadget, &IID_IGadget>, public ATL::CComCoClass<CGadget, &CLSID_Gadget> {
 public:
  DECLARE_NOT_AGGREGATABLE(CGadget)

  BEGIN_COM_MAP(CGadget)
  COM_INTERFACE_ENTRY(IGadget)
  COM_INTERFACE_ENTRY(IWidget)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  END_COM_MAP()

  STDMETHOD(Echo)(VARIANT value, VARIANT* result) override;
  STDMETHOD(TakeBstr)(BSTR value, BSTR* result) override;
  STDMETHOD(TakeLong)(LONG value, LONG* result) override;
  STDMETHOD(TakeInt)(INT value, INT* result) override;
  STDMETHOD(TakeShort)(SHORT value, SHORT* result) override;
  STDMETHOD(TakeByte)(BYTE value, BYTE* result) override;
  STDMETHOD(TakeDouble)(DOUBLE value, DOUBLE* result) override;
  STDMETHOD(TakeFloat)(FLOAT value, FLOAT* result) override;
  STDMETHOD(TakeBool)(VARIANT_BOOL value, VARIANT_BOOL* result) override;
  STDMETHOD(TakeDate)(DATE value, DATE* result) override;
  STDMETHOD(TakeCurrency)(CY value, CY* result) override;
  STDMETHOD(TakeHyper)(LONGLONG value, LONGLONG* result) override;
  STDMETHOD(TakeDecimal)(DECIMAL value, DECIMAL* result) override;
  STDMETHOD(TakeDispatch)(IDispatch* value, IDispatch** result) override;
  STDMETHOD(TakeWidget)(IWidget* value, BSTR* name) override;
  STDMETHOD(Swap)(BSTR* text, LONG* number) override;
  STDMETHOD(Describe)(LONG a, LONG b, BSTR c, VARIANT d, BSTR* result) override;
  STDMETHOD(get_Item)(LONG index, BSTR* value) override;
  STDMETHOD(put_Item)(LONG index, BSTR value) override;
  STDMETHOD(MakeWidget)(BSTR name, IWidget** result) override;
  STDMETHOD(Mixed)(DOUBLE a, FLOAT b, LONG c, DOUBLE d, LONGLONG e, VARIANT f, SHORT g, DOUBLE h, FLOAT i, DOUBLE j,
                   BSTR k, DOUBLE l, DOUBLE m, DOUBLE n, LONG o, DOUBLE* sum) override;

  VARTYPE lastEchoVt_ = VT_EMPTY;  // the type Echo received, reference included
  std::map<LONG, std::u16string> items_;
};

// Registers Gadget's class object under the ProgID "ZTest.Gadget" while it lives.
class GadgetRegistration {
 public:
  GadgetRegistration();
  ~GadgetRegistration();
  GadgetRegistration(const GadgetRegistration&) = delete;
  GadgetRegistration& operator=(const GadgetRegistration&) = delete;

 private:
  DWORD cookie_ = 0;
};

}  // namespace typeinfo_test
