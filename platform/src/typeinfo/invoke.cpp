// ITypeInfo::Invoke: the arguments of DISPPARAMS coerced to the member's
// parameter types, the vtable slot called the way DispCallFunc calls it (with
// the function's call shape made once), the [retval] returned in the result,
// and a failure with error information turned into DISP_E_EXCEPTION.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "call_shape.h"
#include "platform/oleauto.h"
#include "type_library.h"

namespace zplatform::typeinfo {
namespace {

// One parameter as it goes to the call.
struct Slot {
  VARIANT pass;     // what is passed: its value, or the whole VARIANT for VT_VARIANT
  VARIANT owned;    // a value made for the call (a conversion, a default); cleared afterwards
  VARIANT* writeBack;  // a caller's VARIANT, passed by reference, that receives `owned` after the call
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

}  // namespace

// What Invoke needs of a parameter that does not depend on the call.
struct ParamPlan {
  enum Kind : std::uint8_t {
    kVariant,     // a VARIANT by value
    kVariantRef,  // a VARIANT by reference
    kInterface,   // an interface pointer of a type of the library
    kRef,         // any other reference, to a value of type `vt`
    kValue,       // a value of type `vt`
    kBadType,     // a type that cannot be passed from a VARIANT
  };
  Kind kind;
  VARTYPE vt;
  VARTYPE passed;  // the type the call is made with
  USHORT flags;
  const VARIANT* byDefault;  // the default value, when the parameter has one
  const GUID* iid;           // kInterface: the interface asked of the object; null for an unknown type
};

// What Invoke needs of a function that does not depend on the call, worked
// out on its first call: each parameter's way of passing, the [retval]'s type
// and the shape of the call through the vtable. Immutable once published.
struct CallPlan {
  UINT total = 0;
  UINT visible = 0;
  VARTYPE retval = VT_EMPTY;  // VT_EMPTY: none; 0: a type that cannot be returned
  std::size_t retvalSize = 0;  // the size of its value but for VT_VARIANT, when it is one ValueSize knows
  UINT vtableIndex = 0;
  bool writesBack = false;    // some parameter is an [out] reference that may get a value of ours
  HRESULT shapeStatus = S_OK;  // the shape's preparation, reported where the call would be made
  CallShape shape;
  std::unique_ptr<ParamPlan[]> params;
};

Function::~Function() { delete plan.load(std::memory_order_acquire); }

namespace {

// An interface pointer of the type the plan names, from a VARIANT holding an
// object; the new reference goes into `owned`.
HRESULT ToInterface(const ParamPlan& p, const VARIANT& value, Slot& slot) {
  slot.pass.byref = nullptr;
  if (value.vt == VT_EMPTY) return S_OK;
  if (value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  if (value.punkVal == nullptr) return S_OK;
  if (p.iid == nullptr) return DISP_E_TYPEMISMATCH;
  void* out = nullptr;
  if (FAILED(value.punkVal->QueryInterface(*p.iid, &out)) || out == nullptr) return DISP_E_TYPEMISMATCH;
  slot.owned.vt = VT_UNKNOWN;
  slot.owned.punkVal = static_cast<IUnknown*>(out);
  slot.pass.byref = out;
  return S_OK;
}

// The value `source` coerced to `vt` for passing: itself when it has that type
// already, else a converted copy in `owned`.
HRESULT Coerce(const VARIANT& source, VARTYPE vt, Slot& slot, bool copy) {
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

ParamPlan PlanParam(const TypeView& view, const ELEMDESC& e) {
  const TYPEDESC& t = e.tdesc;
  ParamPlan p{};
  p.flags = e.paramdesc.wParamFlags;
  if (p.flags & PARAMFLAG_FHASDEFAULT) p.byDefault = &e.paramdesc.pparamdescex->varDefaultValue;
  p.passed = VT_PTR;
  if (t.vt == VT_VARIANT) {
    p.kind = ParamPlan::kVariant;
    p.passed = VT_VARIANT;
  } else if (t.vt == VT_PTR && t.lptdesc->vt == VT_VARIANT) {
    p.kind = ParamPlan::kVariantRef;
  } else if (t.vt == VT_PTR && t.lptdesc->vt == VT_USERDEFINED) {
    p.kind = ParamPlan::kInterface;
    const TypeView* target = view.library()->Resolve(t.lptdesc->hreftype);
    p.iid = target != nullptr ? &target->attr().guid : nullptr;
  } else if (t.vt == VT_PTR) {
    p.vt = VariantTypeOf(view, *t.lptdesc);
    p.kind = p.vt == 0 || p.vt == VT_VARIANT ? ParamPlan::kBadType : ParamPlan::kRef;
  } else {
    p.vt = VariantTypeOf(view, t);
    p.kind = p.vt == 0 ? ParamPlan::kBadType : ParamPlan::kValue;
    p.passed = p.vt;
  }
  return p;
}

// The function's plan: the published one, or one made now. Threads that make
// it at once each build their own and the first to publish wins.
const CallPlan* PlanOf(const TypeView& view, const Function& f) {
  if (const CallPlan* ready = f.plan.load(std::memory_order_acquire)) return ready;
  const FUNCDESC& desc = f.iface;
  auto plan = std::unique_ptr<CallPlan>(new (std::nothrow) CallPlan());
  if (!plan) return nullptr;
  plan->total = static_cast<UINT>(desc.cParams);
  plan->vtableIndex = static_cast<UINT>(desc.oVft) / sizeof(void*);
  plan->visible = plan->total - (f.hasRetval ? 1 : 0);
  plan->params.reset(new (std::nothrow) ParamPlan[plan->total]);
  if (!plan->params) return nullptr;
  bool passable = true;
  for (UINT i = 0; i < plan->visible; ++i) {
    ParamPlan& p = plan->params[i] = PlanParam(view, desc.lprgelemdescParam[i]);
    passable = passable && p.kind != ParamPlan::kBadType;
    plan->writesBack = plan->writesBack || (p.kind == ParamPlan::kRef && (p.flags & PARAMFLAG_FOUT));
  }
  if (f.hasRetval) {
    const TYPEDESC& pointee = *desc.lprgelemdescParam[plan->total - 1].tdesc.lptdesc;
    if (pointee.vt == VT_VARIANT) {
      plan->retval = VT_VARIANT;
    } else {
      // Only a VARIANT itself returns as a whole VARIANT.
      const VARTYPE vt = VariantTypeOf(view, pointee);
      plan->retval = vt == VT_VARIANT ? VARTYPE{0} : vt;
      plan->retvalSize = ValueSize(plan->retval);
    }
    plan->params[plan->total - 1] = ParamPlan{};
    plan->params[plan->total - 1].passed = VT_PTR;
    passable = passable && plan->retval != 0;
  }
  if (passable) {
    // The call's types: every parameter as passed, the result an HRESULT.
    constexpr UINT kInline = 16;
    VARTYPE inlineTypes[kInline];
    std::unique_ptr<VARTYPE[]> heapTypes;
    VARTYPE* types = inlineTypes;
    if (plan->total > kInline) {
      heapTypes.reset(new (std::nothrow) VARTYPE[plan->total]);
      if (!heapTypes) return nullptr;
      types = heapTypes.get();
    }
    for (UINT i = 0; i < plan->total; ++i) types[i] = plan->params[i].passed;
    plan->shapeStatus = plan->shape.Prepare(true, VT_HRESULT, plan->total, types);
    if (plan->shapeStatus == E_OUTOFMEMORY) return nullptr;
  } else {
    // Never called: Invoke stops at the parameter or [retval] first.
    plan->shapeStatus = DISP_E_BADVARTYPE;
  }
  const CallPlan* expected = nullptr;
  if (f.plan.compare_exchange_strong(expected, plan.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
    return plan.release();
  }
  return expected;
}

// Copies the [retval] storage to the caller's result. The callee stored the
// value with its type's width; reading it back with that width rather than
// as a whole VARIANT lets the processor forward the store instead of stalling.
void HandBack(const VARIANT& retval, const CallPlan& plan, VARIANT& result) {
  if (plan.retval == VT_VARIANT) {
    result = retval;
    return;
  }
  std::memset(&result, 0, sizeof result);
  switch (plan.retvalSize) {
    case 1: result.bVal = retval.bVal; break;
    case 2: result.iVal = retval.iVal; break;
    case 4: result.lVal = retval.lVal; break;
    case 8: result.llVal = retval.llVal; break;
    default: result = retval; break;
  }
  result.vt = retval.vt;
}

class Call {
 public:
  explicit Call(UINT count) : count_(count) {
    slots_ = count <= kInline ? inline_ : (heap_ = std::unique_ptr<Slot[]>(new (std::nothrow) Slot[count])).get();
    if (slots_ == nullptr) return;
    // Zeroed, not just VT_EMPTY: a value made for an [out] parameter starts as
    // the type's zero (a null BSTR, a null object). Slot by slot: usually one
    // or two, cheaper inline than through memset.
    for (UINT i = 0; i < count; ++i) std::memset(static_cast<void*>(&slots_[i]), 0, sizeof(Slot));
  }
  ~Call() {
    if (slots_ == nullptr) return;
    for (UINT i = 0; i < count_; ++i) {
      if (slots_[i].owned.vt != VT_EMPTY) VariantClear(&slots_[i].owned);
    }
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

namespace {

// Maps the arguments of `params` to the parameters and fills `call`'s slots
// with what each parameter is passed: S_OK, or the failure Invoke returns.
HRESULT FillArguments(const CallPlan& plan, const FUNCDESC& desc, DISPPARAMS* params, Call& call, UINT* argErr) {
  const UINT visible = plan.visible;
  const UINT positional = params->cArgs - params->cNamedArgs;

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

  auto fail = [&](HRESULT hr, int index) {
    if (argErr && index >= 0) *argErr = static_cast<UINT>(index);
    return hr;
  };

  for (UINT i = 0; i < visible; ++i) {
    const ParamPlan& p = plan.params[i];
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
      if (p.flags & PARAMFLAG_FHASDEFAULT) {
        value = *p.byDefault;
        isDefault = true;
      } else if (p.flags & PARAMFLAG_FOPT) {
        Missing(value);
      } else {
        return arg == nullptr && params->cNamedArgs == 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
      }
    }

    HRESULT hr = S_OK;
    switch (p.kind) {
      case ParamPlan::kVariant:
        // A VARIANT by value: the caller's own, reference included.
        if (isDefault) {
          hr = VariantCopy(&slot.owned, &value);
          slot.pass = slot.owned;
        } else if (arg != nullptr) {
          slot.pass = *arg;
        } else {
          slot.pass = value;
        }
        break;
      case ParamPlan::kVariantRef:
        // A VARIANT by reference: the caller's VARIANT, or the one it refers to.
        if (arg != nullptr && !isDefault) {
          slot.pass.byref = arg->vt == (VT_BYREF | VT_VARIANT) ? arg->pvarVal : arg;
        } else {
          hr = VariantCopy(&slot.owned, &value);
          slot.pass.byref = &slot.owned;
        }
        break;
      case ParamPlan::kInterface:
        hr = ToInterface(p, missing && !isDefault ? VARIANT{} : value, slot);
        break;
      case ParamPlan::kRef: {
        // Any other reference: the caller's storage when it holds that very
        // type, else a value of ours that an [out] result is copied back from.
        const VARTYPE vt = p.vt;
        if (arg != nullptr && !isDefault && arg->vt == (VT_BYREF | vt)) {
          slot.pass.byref = arg->byref;
        } else if (arg != nullptr && !isDefault && arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal != nullptr &&
                   arg->pvarVal->vt == vt) {
          slot.pass.byref = ValueAddress(arg->pvarVal, vt);
        } else {
          if ((p.flags & PARAMFLAG_FIN) && !(missing && !isDefault)) {
            hr = VariantChangeType(&slot.owned, &value, 0, vt);
          }
          if (SUCCEEDED(hr)) {
            slot.owned.vt = vt;
            slot.pass.byref = ValueAddress(&slot.owned, vt);
            if ((p.flags & PARAMFLAG_FOUT) && arg != nullptr && arg->vt == (VT_BYREF | VT_VARIANT)) {
              slot.writeBack = arg->pvarVal;
            }
          }
        }
        break;
      }
      case ParamPlan::kValue: {
        const VARTYPE vt = p.vt;
        if ((missing && !isDefault) || ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && value.vt == VT_EMPTY)) {
          // An optional parameter of a plain type without a default: its zero;
          // an object parameter given nothing: no object.
          slot.owned.vt = vt;
          slot.pass = slot.owned;
        } else {
          hr = Coerce(value, vt, slot, isDefault);
        }
        break;
      }
      case ParamPlan::kBadType:
        return fail(DISP_E_BADVARTYPE, index);
    }
    if (FAILED(hr)) return fail(hr, index);
  }

  return S_OK;
}

// Calls the function with `call`'s slots and the [retval]'s storage, and
// hands back the [retval], the [out] values or the failure.
HRESULT CallAndReturn(const TypeView& view, void* instance, const Function& f, const CallPlan& plan, Call& call,
                      VARIANT* result, EXCEPINFO* excepInfo) {
  const UINT total = plan.total;
  const UINT visible = plan.visible;
  // The [retval]: storage of ours, handed back in the result.
  VARIANT retval;
  std::memset(&retval, 0, sizeof retval);
  const VARTYPE retvalType = plan.retval;
  void* retvalAddress = nullptr;
  if (f.hasRetval) {
    if (retvalType == 0) return DISP_E_BADVARTYPE;
    retvalAddress = retvalType == VT_VARIANT ? &retval : ValueAddress(&retval, retvalType);
  }

  void* function = (*static_cast<void***>(instance))[plan.vtableIndex];
  if (function == nullptr) return E_INVALIDARG;
  if (FAILED(plan.shapeStatus)) return plan.shapeStatus;
  constexpr UINT kInlineValues = 1 + 16;
  void* inlineValues[kInlineValues];
  std::unique_ptr<void*[]> heapValues;
  void** values = inlineValues;
  if (1 + total > kInlineValues) {
    heapValues.reset(new (std::nothrow) void*[1 + total]);
    if (!heapValues) return E_OUTOFMEMORY;
    values = heapValues.get();
  }
  values[0] = &instance;
  for (UINT i = 0; i < visible; ++i) values[1 + i] = ArgumentValue(&call[i].pass, plan.params[i].passed);
  if (f.hasRetval) values[total] = &retvalAddress;
  CallResult outcome;
  plan.shape.Call(function, values, outcome);
  HRESULT hr = static_cast<HRESULT>(outcome.signedInteger);
  if (FAILED(hr)) return ExceptionFrom(view, instance, hr, excepInfo);

  if (plan.writesBack) {
    for (UINT i = 0; i < visible; ++i) {
      Slot& slot = call[i];
      if (slot.writeBack != nullptr) {
        VariantClear(slot.writeBack);
        *slot.writeBack = slot.owned;
        VariantInit(&slot.owned);
      }
    }
  }
  if (retvalType != VT_EMPTY && retvalType != VT_VARIANT) retval.vt = retvalType;
  if (result != nullptr) {
    HandBack(retval, plan, *result);
  } else {
    VariantClear(&retval);
  }
  return hr;
}


}  // namespace

HRESULT InvokeFunction(const TypeView& view, void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  if (instance == nullptr || params == nullptr) return E_INVALIDARG;
  if ((params->cArgs > 0 && params->rgvarg == nullptr) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr)) {
    return E_INVALIDARG;
  }
  const Function* f = view.Find(memid, flags);
  // A member of a dispatch interface built in memory has no vtable slot to call.
  if (f == nullptr || f->iface.funckind == FUNC_DISPATCH || (f->iface.wFuncFlags & FUNCFLAG_FRESTRICTED) ||
      f->iface.elemdescFunc.tdesc.vt != VT_HRESULT) {
    return DISP_E_MEMBERNOTFOUND;
  }
  const FUNCDESC& desc = f->iface;
  const UINT total = static_cast<UINT>(desc.cParams);
  const UINT visible = total - (f->hasRetval ? 1 : 0);
  if (params->cArgs > visible) return DISP_E_BADPARAMCOUNT;

  const CallPlan* plan = PlanOf(view, *f);
  if (plan == nullptr) return E_OUTOFMEMORY;
  Call call(visible);  // the [retval] needs no slot: it is passed as a pointer to `retval`
  if (!call.ok()) return E_OUTOFMEMORY;
  if (visible > 0) {
    HRESULT hr = FillArguments(*plan, desc, params, call, argErr);
    if (FAILED(hr)) return hr;
  }
  return CallAndReturn(view, instance, *f, *plan, call, result, excepInfo);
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
