// ITypeInfo::Invoke: the arguments of DISPPARAMS coerced to the member's
// parameter types, the vtable slot called through DispCallFunc, the [retval]
// returned in the result, and a failure with error information turned into
// DISP_E_EXCEPTION.

#include <cstring>
#include <memory>

#include "platform/oleauto.h"
#include "type_library.h"

namespace zplatform::typeinfo {
namespace {

// One parameter as it goes to DispCallFunc.
struct Slot {
  VARIANT pass;     // what is passed: its value, or the whole VARIANT for VT_VARIANT
  VARIANT owned;    // a value made for the call (a conversion, a default); cleared afterwards
  VARIANT* writeBack;  // a caller's VARIANT, passed by reference, that receives `owned` after the call
  VARTYPE vt;
};

bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

void Missing(VARIANT& v) {
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
}

std::size_t ValueSize(VARTYPE vt) {
  if (vt & VT_ARRAY) return sizeof(void*);
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: case VT_CY: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    default: return 0;
  }
}

// Where a value of that type sits in a VARIANT (a DECIMAL fills all of it).
void* ValueAddress(VARIANT* v, VARTYPE vt) { return vt == VT_DECIMAL ? static_cast<void*>(v) : &v->llVal; }

// A view of the value an argument holds, read through its reference when it
// is passed by reference; the view owns nothing.
bool ReadThrough(const VARIANT* arg, VARIANT& view) {
  for (int level = 0; level < 2; ++level) {
    if (!(arg->vt & VT_BYREF)) {
      view = *arg;
      return true;
    }
    const VARTYPE base = static_cast<VARTYPE>(arg->vt & ~VT_BYREF);
    if (arg->byref == nullptr) return false;
    if (base == VT_VARIANT) {
      arg = arg->pvarVal;
      continue;
    }
    VariantInit(&view);
    if (base == VT_DECIMAL) {
      std::memcpy(&view.decVal, arg->byref, sizeof(DECIMAL));
    } else {
      std::size_t size = ValueSize(base);
      if (size == 0) return false;
      std::memcpy(&view.llVal, arg->byref, size);
    }
    view.vt = base;
    return true;
  }
  return false;
}

// The type a value of this type description has inside a VARIANT, or 0 for
// one that cannot travel in a VARIANT by value.
VARTYPE VariantTypeOf(const TypeView& view, const TYPEDESC& t) {
  switch (t.vt) {
    case VT_PTR:
      if (t.lptdesc->vt == VT_USERDEFINED) {
        const TypeView* target = view.library()->Resolve(t.lptdesc->hreftype);
        return target != nullptr && target->dispatchable() ? VT_DISPATCH : VT_UNKNOWN;
      }
      return 0;
    case VT_SAFEARRAY:
      return static_cast<VARTYPE>(VT_ARRAY | t.lptdesc->vt);
    case VT_USERDEFINED: case VT_VOID: case VT_HRESULT:
      return 0;
    default:
      return t.vt;
  }
}

// An interface pointer of the type the description names, from a VARIANT
// holding an object; the new reference goes into `owned`.
HRESULT ToInterface(const TypeView& view, const TYPEDESC& t, const VARIANT& value, Slot& slot) {
  slot.vt = VT_PTR;
  slot.pass.byref = nullptr;
  if (value.vt == VT_EMPTY) return S_OK;
  if (value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  if (value.punkVal == nullptr) return S_OK;
  const TypeView* target = view.library()->Resolve(t.lptdesc->hreftype);
  if (target == nullptr) return DISP_E_TYPEMISMATCH;
  void* p = nullptr;
  if (FAILED(value.punkVal->QueryInterface(target->attr().guid, &p)) || p == nullptr) return DISP_E_TYPEMISMATCH;
  slot.owned.vt = VT_UNKNOWN;
  slot.owned.punkVal = static_cast<IUnknown*>(p);
  slot.pass.byref = p;
  return S_OK;
}

// The value `source` coerced to `vt` for passing: itself when it has that type
// already, else a converted copy in `owned`.
HRESULT Coerce(const VARIANT& source, VARTYPE vt, Slot& slot, bool copy) {
  slot.vt = vt;
  if (source.vt == vt && !copy) {
    slot.pass = source;
    return S_OK;
  }
  HRESULT hr = source.vt == vt ? VariantCopy(&slot.owned, &source) : VariantChangeType(&slot.owned, &source, 0, vt);
  if (FAILED(hr)) {
    VariantInit(&slot.owned);
    return hr;
  }
  slot.pass = slot.owned;
  return S_OK;
}

HRESULT ExceptionFrom(const TypeView& view, void* instance, HRESULT hr, EXCEPINFO* excepInfo) {
  if (excepInfo == nullptr) return hr;
  ISupportErrorInfo* support = nullptr;
  if (FAILED(static_cast<IUnknown*>(instance)->QueryInterface(IID_ISupportErrorInfo,
                                                              reinterpret_cast<void**>(&support))) ||
      support == nullptr) {
    return hr;
  }
  HRESULT supported = support->InterfaceSupportsErrorInfo(view.attr().guid);
  support->Release();
  if (supported != S_OK) return hr;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return hr;
  std::memset(excepInfo, 0, sizeof(EXCEPINFO));
  info->GetSource(&excepInfo->bstrSource);
  info->GetDescription(&excepInfo->bstrDescription);
  info->GetHelpFile(&excepInfo->bstrHelpFile);
  info->GetHelpContext(&excepInfo->dwHelpContext);
  info->Release();
  excepInfo->scode = hr;
  return DISP_E_EXCEPTION;
}

class Call {
 public:
  explicit Call(UINT count) : count_(count) {
    slots_ = count <= kInline ? inline_ : (heap_ = std::unique_ptr<Slot[]>(new (std::nothrow) Slot[count])).get();
    if (slots_ == nullptr) return;
    // Zeroed, not just VT_EMPTY: a value made for an [out] parameter starts as
    // the type's zero (a null BSTR, a null object).
    std::memset(static_cast<void*>(slots_), 0, sizeof(Slot) * count);
  }
  ~Call() {
    if (slots_ == nullptr) return;
    for (UINT i = 0; i < count_; ++i) VariantClear(&slots_[i].owned);
  }
  bool ok() const { return slots_ != nullptr; }
  Slot& operator[](UINT i) { return slots_[i]; }

 private:
  static constexpr UINT kInline = 8;
  UINT count_;
  Slot inline_[kInline];
  std::unique_ptr<Slot[]> heap_;
  Slot* slots_ = nullptr;
};

}  // namespace

HRESULT InvokeFunction(const TypeView& view, void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  if (instance == nullptr || params == nullptr) return E_INVALIDARG;
  if ((params->cArgs > 0 && params->rgvarg == nullptr) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr)) {
    return E_INVALIDARG;
  }
  bool known = false;
  const Function* f = view.Find(memid, flags, &known);
  if (f == nullptr || (f->iface.wFuncFlags & FUNCFLAG_FRESTRICTED) || f->iface.elemdescFunc.tdesc.vt != VT_HRESULT) {
    return DISP_E_MEMBERNOTFOUND;
  }
  const FUNCDESC& desc = f->iface;
  const UINT total = static_cast<UINT>(desc.cParams);
  const UINT visible = total - (f->hasRetval ? 1 : 0);
  const UINT positional = params->cArgs - params->cNamedArgs;
  if (params->cArgs > visible) return DISP_E_BADPARAMCOUNT;

  // Which argument of rgvarg goes to each parameter: the positional ones
  // stand in reverse order after the named ones.
  constexpr UINT kInline = 16;
  int inlineIndex[kInline];
  std::unique_ptr<int[]> heapIndex;
  int* argIndex = inlineIndex;
  if (visible > kInline) {
    heapIndex.reset(new (std::nothrow) int[visible]);
    if (!heapIndex) return E_OUTOFMEMORY;
    argIndex = heapIndex.get();
  }
  for (UINT i = 0; i < visible; ++i) argIndex[i] = -1;
  for (UINT i = 0; i < positional; ++i) argIndex[i] = static_cast<int>(params->cArgs - 1 - i);
  for (UINT n = 0; n < params->cNamedArgs; ++n) {
    DISPID id = params->rgdispidNamedArgs[n];
    bool setter = (desc.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) != 0;
    UINT target;
    if (id == DISPID_PROPERTYPUT && setter) {
      target = visible - 1;
    } else if (id >= 0 && static_cast<UINT>(id) < visible) {
      target = static_cast<UINT>(id);
    } else {
      if (argErr) *argErr = n;
      return DISP_E_PARAMNOTFOUND;
    }
    if (argIndex[target] != -1) {
      if (argErr) *argErr = n;
      return DISP_E_PARAMNOTFOUND;
    }
    argIndex[target] = static_cast<int>(n);
  }

  Call call(total);
  if (!call.ok()) return E_OUTOFMEMORY;
  auto fail = [&](HRESULT hr, int index) {
    if (argErr && index >= 0) *argErr = static_cast<UINT>(index);
    return hr;
  };

  for (UINT i = 0; i < visible; ++i) {
    const ELEMDESC& e = desc.lprgelemdescParam[i];
    const TYPEDESC& t = e.tdesc;
    const USHORT pflags = e.paramdesc.wParamFlags;
    Slot& slot = call[i];
    const int index = argIndex[i];
    VARIANT* arg = index >= 0 ? &params->rgvarg[index] : nullptr;

    VARIANT value;  // the argument's value, read through a reference
    VariantInit(&value);
    bool missing = arg == nullptr;
    if (arg != nullptr) {
      if (!ReadThrough(arg, value)) return fail(DISP_E_BADVARTYPE, index);
      missing = IsMissing(value);
    }
    bool isDefault = false;
    if (missing) {
      if (pflags & PARAMFLAG_FHASDEFAULT) {
        value = e.paramdesc.pparamdescex->varDefaultValue;
        isDefault = true;
      } else if (pflags & PARAMFLAG_FOPT) {
        Missing(value);
      } else {
        return arg == nullptr && params->cNamedArgs == 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
      }
    }

    HRESULT hr = S_OK;
    if (t.vt == VT_VARIANT) {
      // A VARIANT by value: the caller's own, reference included.
      slot.vt = VT_VARIANT;
      if (isDefault) {
        hr = VariantCopy(&slot.owned, &value);
        slot.pass = slot.owned;
      } else if (arg != nullptr) {
        slot.pass = *arg;
      } else {
        slot.pass = value;
      }
    } else if (t.vt == VT_PTR && t.lptdesc->vt == VT_VARIANT) {
      // A VARIANT by reference: the caller's VARIANT, or the one it refers to.
      slot.vt = VT_PTR;
      if (arg != nullptr && !isDefault) {
        slot.pass.byref = arg->vt == (VT_BYREF | VT_VARIANT) ? arg->pvarVal : arg;
      } else {
        hr = VariantCopy(&slot.owned, &value);
        slot.pass.byref = &slot.owned;
      }
    } else if (t.vt == VT_PTR && t.lptdesc->vt == VT_USERDEFINED) {
      hr = ToInterface(view, t, missing && !isDefault ? VARIANT{} : value, slot);
    } else if (t.vt == VT_PTR) {
      // Any other reference: the caller's storage when it holds that very
      // type, else a value of ours that an [out] result is copied back from.
      const VARTYPE vt = VariantTypeOf(view, *t.lptdesc);
      if (vt == 0 || vt == VT_VARIANT) return fail(DISP_E_BADVARTYPE, index);
      slot.vt = VT_PTR;
      if (arg != nullptr && !isDefault && arg->vt == (VT_BYREF | vt)) {
        slot.pass.byref = arg->byref;
      } else if (arg != nullptr && !isDefault && arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal != nullptr &&
                 arg->pvarVal->vt == vt) {
        slot.pass.byref = ValueAddress(arg->pvarVal, vt);
      } else {
        if ((pflags & PARAMFLAG_FIN) && !(missing && !isDefault)) {
          hr = VariantChangeType(&slot.owned, &value, 0, vt);
        }
        if (SUCCEEDED(hr)) {
          slot.owned.vt = vt;
          slot.pass.byref = ValueAddress(&slot.owned, vt);
          if ((pflags & PARAMFLAG_FOUT) && arg != nullptr && arg->vt == (VT_BYREF | VT_VARIANT)) {
            slot.writeBack = arg->pvarVal;
          }
        }
      }
    } else {
      const VARTYPE vt = VariantTypeOf(view, t);
      if (vt == 0) return fail(DISP_E_BADVARTYPE, index);
      if ((missing && !isDefault) || ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && value.vt == VT_EMPTY)) {
        // An optional parameter of a plain type without a default: its zero;
        // an object parameter given nothing: no object.
        slot.vt = vt;
        slot.owned.vt = vt;
        slot.pass = slot.owned;
      } else {
        hr = Coerce(value, vt, slot, isDefault);
      }
    }
    if (FAILED(hr)) return fail(hr, index);
  }

  // The [retval]: storage of ours, handed back in the result.
  VARIANT retval;
  std::memset(&retval, 0, sizeof retval);
  VARTYPE retvalType = VT_EMPTY;
  if (f->hasRetval) {
    const TYPEDESC& pointee = *desc.lprgelemdescParam[total - 1].tdesc.lptdesc;
    Slot& slot = call[total - 1];
    slot.vt = VT_PTR;
    if (pointee.vt == VT_VARIANT) {
      retvalType = VT_VARIANT;
      slot.pass.byref = &retval;
    } else {
      retvalType = VariantTypeOf(view, pointee);
      if (retvalType == 0 || retvalType == VT_VARIANT) return DISP_E_BADVARTYPE;
      slot.pass.byref = ValueAddress(&retval, retvalType);
    }
  }

  constexpr UINT kInlineArgs = 16;
  VARTYPE inlineTypes[kInlineArgs];
  VARIANTARG* inlineArgs[kInlineArgs];
  std::unique_ptr<VARTYPE[]> heapTypes;
  std::unique_ptr<VARIANTARG*[]> heapArgs;
  VARTYPE* types = inlineTypes;
  VARIANTARG** args = inlineArgs;
  if (total > kInlineArgs) {
    heapTypes.reset(new (std::nothrow) VARTYPE[total]);
    heapArgs.reset(new (std::nothrow) VARIANTARG*[total]);
    if (!heapTypes || !heapArgs) return E_OUTOFMEMORY;
    types = heapTypes.get();
    args = heapArgs.get();
  }
  for (UINT i = 0; i < total; ++i) {
    types[i] = call[i].vt;
    args[i] = &call[i].pass;
  }
  VARIANT outcome;
  VariantInit(&outcome);
  HRESULT hr = DispCallFunc(instance, static_cast<ULONG_PTR>(desc.oVft), desc.callconv, VT_HRESULT, total, types, args,
                            &outcome);
  if (FAILED(hr)) return hr;
  hr = outcome.lVal;
  if (FAILED(hr)) return ExceptionFrom(view, instance, hr, excepInfo);

  for (UINT i = 0; i < visible; ++i) {
    Slot& slot = call[i];
    if (slot.writeBack != nullptr) {
      VariantClear(slot.writeBack);
      *slot.writeBack = slot.owned;
      VariantInit(&slot.owned);
    }
  }
  if (retvalType != VT_EMPTY && retvalType != VT_VARIANT) retval.vt = retvalType;
  if (result != nullptr) {
    *result = retval;
  } else {
    VariantClear(&retval);
  }
  return hr;
}

}  // namespace zplatform::typeinfo

// The standard dispatch helpers over type information.

ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames,
                                                                          UINT cNames, DISPID* rgdispid) {
  if (ptinfo == nullptr) return E_INVALIDARG;
  return ptinfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember,
                                                                   WORD wFlags, DISPPARAMS* pparams,
                                                                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo,
                                                                   UINT* puArgErr) {
  if (ptinfo == nullptr) return E_INVALIDARG;
  return ptinfo->Invoke(_this, dispidMember, wFlags, pparams, pvarResult, pexcepinfo, puArgErr);
}
