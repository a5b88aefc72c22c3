#pragma once

// A small IDispatch whose reference count the tests watch. Its value
// property (DISPID_VALUE) answers `value`, unless it is made without one.

#include <atomic>

#include "platform/oleauto.h"

class CountedObject : public IDispatch {
 public:
  explicit CountedObject(LONG value = 0, bool has_value = true) : value_(value), has_value_(has_value) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return --references_; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (!has_value_ || id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0)
      return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = value_;
    return S_OK;
  }

  // References held by others than the test itself, which owns one.
  ULONG references() const { return references_ - 1; }

 private:
  std::atomic<ULONG> references_{1};
  LONG value_;
  bool has_value_;
};
