#pragma once

// A dispatch object of another server, made on the test's stack: it answers
// IUnknown, IDispatch and the interfaces it is told to claim, and fails
// every IDispatch call. Only the component's own check stands between such
// an object and a cast; no slot past IDispatch is ever called.

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <vector>

#include "platform/oaidl.h"

namespace ztest {

class ForeignDispatch : public IDispatch {
 public:
  explicit ForeignDispatch(std::initializer_list<IID> claimed = {}) : claimed_(claimed) {}
  virtual ~ForeignDispatch() = default;

  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch &&
        std::find(claimed_.begin(), claimed_.end(), iid) == claimed_.end()) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++count; }
  STDMETHOD_(ULONG, Release)() override { return --count; }
  STDMETHOD(GetTypeInfoCount)(UINT* value) override {
    *value = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  std::atomic<ULONG> count{1};

 private:
  std::vector<IID> claimed_;
};

}  // namespace ztest
