// DispCallFunc: a call through a vtable slot (or to a plain function) with
// arguments described by VARTYPEs, made through a function pointer of the
// method's own type where its shape is a common one, else with libffi.

#include <array>
#include <cstring>
#include <utility>

#include "call_shape.h"
#include "platform/oleauto.h"

namespace zplatform::typeinfo {
namespace {

// VARIANT and DECIMAL passed by value: the platform's layouts, seen by the
// calling convention as three and two eightbytes.
ffi_type* VariantElements[] = {&ffi_type_uint64, &ffi_type_uint64, &ffi_type_uint64, nullptr};
ffi_type* DecimalElements[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
ffi_type VariantType = {0, 0, FFI_TYPE_STRUCT, VariantElements};
ffi_type DecimalType = {0, 0, FFI_TYPE_STRUCT, DecimalElements};

// libffi fills in the size and alignment of a structure type the first time
// it prepares a call with it; do that once, before any call can race on it.
bool PrepareStructTypes() {
  static const bool ready = [] {
    ffi_cif cif;
    ffi_type* args[] = {&VariantType, &DecimalType};
    return ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 2, &ffi_type_void, args) == FFI_OK &&
           VariantType.size == sizeof(VARIANT) && DecimalType.size == sizeof(DECIMAL);
  }();
  return ready;
}

// The libffi type of an argument or result of the given VARTYPE, or null.
ffi_type* FfiTypeOf(VARTYPE vt) {
  if (vt & (VT_BYREF | VT_ARRAY)) return &ffi_type_pointer;
  switch (vt) {
    case VT_I1: return &ffi_type_sint8;
    case VT_UI1: return &ffi_type_uint8;
    case VT_I2: case VT_BOOL: return &ffi_type_sint16;
    case VT_UI2: return &ffi_type_uint16;
    case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: return &ffi_type_sint32;
    case VT_UI4: case VT_UINT: return &ffi_type_uint32;
    case VT_I8: case VT_CY: return &ffi_type_sint64;
    case VT_UI8: return &ffi_type_uint64;
    case VT_R4: return &ffi_type_float;
    case VT_R8: case VT_DATE: return &ffi_type_double;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: case VT_PTR: case VT_SAFEARRAY: case VT_LPSTR: case VT_LPWSTR:
    case VT_INT_PTR: case VT_UINT_PTR: case VT_CARRAY: case VT_USERDEFINED:
      return &ffi_type_pointer;
    case VT_VARIANT: return &VariantType;
    case VT_DECIMAL: return &DecimalType;
    default: return nullptr;
  }
}

// Arguments after the instance; a method with more goes through libffi.
constexpr unsigned kMaxTypedArguments = 3;

constexpr std::size_t Power(std::size_t count) { return count == 0 ? 1 : kKinds * Power(count - 1); }

// Entry `Index` of the table of `sizeof...(Is)` arguments: argument i has
// the kind of digit i of the index, written in base kKinds.
template <std::size_t Index, std::size_t... Is>
constexpr TypedCall TypedMethodAt(std::index_sequence<Is...> positions) {
  return &TypedMethod<decltype(positions), static_cast<Kind>(Index / Power(Is) % kKinds)...>::Call;
}

template <std::size_t Count, std::size_t... Indexes>
constexpr std::array<TypedCall, sizeof...(Indexes)> TypedMethodTable(std::index_sequence<Indexes...>) {
  return {TypedMethodAt<Indexes>(std::make_index_sequence<Count>())...};
}

template <std::size_t Count>
constexpr auto kTypedMethods = TypedMethodTable<Count>(std::make_index_sequence<Power(Count)>());

// The typed call of a method with arguments of these libffi types returning
// an HRESULT, or null when there is none.
TypedCall TypedMethodOf(ffi_type* result, UINT count, ffi_type* const* types) {
  if (result != &ffi_type_sint32 || count > kMaxTypedArguments) return nullptr;
  std::size_t index = 0;
  for (UINT i = count; i-- > 0;) {
    Kind kind;
    if (types[i] == &ffi_type_pointer) {
      kind = Kind::kPointer;
    } else if (types[i] == &ffi_type_sint32) {
      kind = Kind::kInt32;
    } else if (types[i] == &ffi_type_sint16) {
      kind = Kind::kInt16;
    } else if (types[i] == &ffi_type_double) {
      kind = Kind::kDouble;
    } else {
      return nullptr;
    }
    index = index * kKinds + static_cast<std::size_t>(kind);
  }
  static_assert(kMaxTypedArguments == 3, "one table per count of arguments");
  switch (count) {
    case 0: return kTypedMethods<0>[index];
    case 1: return kTypedMethods<1>[index];
    case 2: return kTypedMethods<2>[index];
    default: return kTypedMethods<3>[index];
  }
}

}  // namespace

HRESULT CallShape::Prepare(bool method, VARTYPE result, UINT count, const VARTYPE* types) {
  if (!PrepareStructTypes()) return E_UNEXPECTED;
  const UINT total = count + (method ? 1 : 0);
  types_ = inlineTypes_;
  if (total > kInline) {
    heapTypes_.reset(new (std::nothrow) ffi_type*[total]);
    if (!heapTypes_) return E_OUTOFMEMORY;
    types_ = heapTypes_.get();
  }
  UINT k = 0;
  if (method) types_[k++] = &ffi_type_pointer;
  for (UINT i = 0; i < count; ++i, ++k) {
    types_[k] = FfiTypeOf(types[i]);
    if (types_[k] == nullptr) return DISP_E_BADVARTYPE;
  }
  ffi_type* resultType = &ffi_type_void;
  if (result != VT_EMPTY && result != VT_VOID) {
    resultType = FfiTypeOf(result);
    if (resultType == nullptr) return DISP_E_BADVARTYPE;
  }
  if (ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, total, resultType, types_) != FFI_OK) return E_INVALIDARG;
  typed_ = method ? TypedMethodOf(resultType, count, types_ + 1) : nullptr;
  return S_OK;
}

void CallShape::CallThroughLibffi(void* function, void** values, CallResult& result) const {
  std::memset(&result, 0, sizeof result);
  ffi_call(const_cast<ffi_cif*>(&cif_), FFI_FN(function), &result, values);
}

}  // namespace zplatform::typeinfo

using zplatform::typeinfo::ArgumentValue;
using zplatform::typeinfo::CallResult;
using zplatform::typeinfo::CallShape;

ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE DispCallFunc(void* pvInstance, ULONG_PTR oVft, CALLCONV cc,
                                                                     VARTYPE vtReturn, UINT cActuals, VARTYPE* prgvt,
                                                                     VARIANTARG** prgpvarg, VARIANT* pvargResult) {
  // On a 64-bit target every convention the type information names is the
  // one calling convention; anything beyond the list is not a convention.
  if (cc < CC_FASTCALL || cc >= CC_MAX) return E_INVALIDARG;
  if (cActuals > 0 && (prgvt == nullptr || prgpvarg == nullptr)) return E_INVALIDARG;

  void* function;
  if (pvInstance != nullptr) {
    if (oVft % sizeof(void*) != 0) return E_INVALIDARG;
    void** vtable = *static_cast<void***>(pvInstance);
    function = vtable[oVft / sizeof(void*)];
  } else {
    function = reinterpret_cast<void*>(oVft);
  }
  if (function == nullptr) return E_INVALIDARG;
  for (UINT i = 0; i < cActuals; ++i) {
    if (prgpvarg[i] == nullptr) return DISP_E_BADVARTYPE;
  }

  CallShape shape;
  HRESULT hr = shape.Prepare(pvInstance != nullptr, vtReturn, cActuals, prgvt);
  if (FAILED(hr)) return hr;

  constexpr UINT kInline = 16;
  const UINT count = cActuals + (pvInstance != nullptr ? 1 : 0);
  void* inlineValues[kInline];
  std::unique_ptr<void*[]> heapValues;
  void** values = inlineValues;
  if (count > kInline) {
    heapValues.reset(new (std::nothrow) void*[count]);
    if (!heapValues) return E_OUTOFMEMORY;
    values = heapValues.get();
  }
  UINT k = 0;
  if (pvInstance != nullptr) values[k++] = &pvInstance;
  for (UINT i = 0; i < cActuals; ++i, ++k) values[k] = ArgumentValue(prgpvarg[i], prgvt[i]);

  CallResult result;
  shape.Call(function, values, result);

  if (pvargResult == nullptr) return S_OK;
  switch (vtReturn) {
    case VT_EMPTY:
    case VT_VOID:
      VariantInit(pvargResult);
      return S_OK;
    case VT_VARIANT:
      std::memcpy(pvargResult, result.bytes, sizeof(VARIANT));
      return S_OK;
    case VT_DECIMAL:
      std::memcpy(&pvargResult->decVal, result.bytes, sizeof(DECIMAL));
      break;
    case VT_I1: pvargResult->cVal = static_cast<CHAR>(result.signedInteger); break;
    case VT_UI1: pvargResult->bVal = static_cast<BYTE>(result.integer); break;
    case VT_I2: case VT_BOOL: pvargResult->iVal = static_cast<SHORT>(result.signedInteger); break;
    case VT_UI2: pvargResult->uiVal = static_cast<USHORT>(result.integer); break;
    case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT:
      pvargResult->lVal = static_cast<LONG>(result.signedInteger);
      break;
    case VT_UI4: case VT_UINT: pvargResult->ulVal = static_cast<ULONG>(result.integer); break;
    case VT_R4: pvargResult->fltVal = result.single; break;
    case VT_R8: case VT_DATE: pvargResult->dblVal = result.real; break;
    case VT_I8: case VT_CY: case VT_UI8: std::memcpy(&pvargResult->llVal, result.bytes, 8); break;
    default: pvargResult->byref = result.pointer; break;
  }
  pvargResult->vt = vtReturn;
  return S_OK;
}
