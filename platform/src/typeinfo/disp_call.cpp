// DispCallFunc: a call through a vtable slot (or to a plain function) with
// arguments described by VARTYPEs, made with libffi.

#include <ffi.h>

#include <cstring>
#include <memory>

#include "platform/oleauto.h"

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

// Where the value of an argument of that type starts inside its VARIANT: a
// DECIMAL fills the whole VARIANT, a VARIANT passed by value is the VARIANT.
void* ValueOf(VARIANTARG* arg, VARTYPE vt) {
  if (vt == VT_VARIANT || vt == VT_DECIMAL) return arg;
  return &arg->llVal;
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE DispCallFunc(void* pvInstance, ULONG_PTR oVft, CALLCONV cc,
                                                                     VARTYPE vtReturn, UINT cActuals, VARTYPE* prgvt,
                                                                     VARIANTARG** prgpvarg, VARIANT* pvargResult) {
  // On a 64-bit target every convention the type information names is the
  // one calling convention; anything beyond the list is not a convention.
  if (cc < CC_FASTCALL || cc >= CC_MAX) return E_INVALIDARG;
  if (cActuals > 0 && (prgvt == nullptr || prgpvarg == nullptr)) return E_INVALIDARG;
  if (!PrepareStructTypes()) return E_UNEXPECTED;

  void* function;
  if (pvInstance != nullptr) {
    if (oVft % sizeof(void*) != 0) return E_INVALIDARG;
    void** vtable = *static_cast<void***>(pvInstance);
    function = vtable[oVft / sizeof(void*)];
  } else {
    function = reinterpret_cast<void*>(oVft);
  }
  if (function == nullptr) return E_INVALIDARG;

  const UINT count = cActuals + (pvInstance != nullptr ? 1 : 0);
  constexpr UINT kInline = 16;
  ffi_type* inlineTypes[kInline];
  void* inlineValues[kInline];
  std::unique_ptr<ffi_type*[]> heapTypes;
  std::unique_ptr<void*[]> heapValues;
  ffi_type** types = inlineTypes;
  void** values = inlineValues;
  if (count > kInline) {
    heapTypes.reset(new (std::nothrow) ffi_type*[count]);
    heapValues.reset(new (std::nothrow) void*[count]);
    if (!heapTypes || !heapValues) return E_OUTOFMEMORY;
    types = heapTypes.get();
    values = heapValues.get();
  }
  UINT k = 0;
  if (pvInstance != nullptr) {
    types[k] = &ffi_type_pointer;
    values[k] = &pvInstance;
    ++k;
  }
  for (UINT i = 0; i < cActuals; ++i, ++k) {
    types[k] = FfiTypeOf(prgvt[i]);
    if (types[k] == nullptr || prgpvarg[i] == nullptr) return DISP_E_BADVARTYPE;
    values[k] = ValueOf(prgpvarg[i], prgvt[i]);
  }

  ffi_type* resultType = &ffi_type_void;
  if (vtReturn != VT_EMPTY && vtReturn != VT_VOID) {
    resultType = FfiTypeOf(vtReturn);
    if (resultType == nullptr) return DISP_E_BADVARTYPE;
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, count, resultType, types) != FFI_OK) return E_INVALIDARG;

  // Room for any result: libffi widens small integers to a full register.
  union {
    ffi_arg integer;
    ffi_sarg signedInteger;
    float single;
    double real;
    void* pointer;
    unsigned char bytes[sizeof(VARIANT)];
  } result;
  std::memset(&result, 0, sizeof result);
  ffi_call(&cif, FFI_FN(function), &result, values);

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
