// DispCallFunc: a call through a vtable slot (or to a plain function) with
// arguments described by VARTYPEs, made with libffi, or straight through the
// registers where the calling convention puts every argument in one.

#include <algorithm>
#include <cstring>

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

#if defined(__x86_64__) && !defined(_WIN32)
// The System V x86-64 convention: integer and pointer arguments go, in order,
// to six integer registers, floating-point ones to eight vector registers, and
// a callee reads only the registers of its own parameters. A function called
// with all fourteen filled therefore sees exactly its own arguments, whatever
// its parameter list, provided none of them goes on the stack; its integer
// result is in rax, its floating-point result in xmm0.
constexpr bool kRegisterPath = true;
using IntegerResultFunction = std::uint64_t (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                                std::uint64_t, std::uint64_t, double, double, double, double, double,
                                                double, double, double);
using VectorResultFunction = double (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                        std::uint64_t, double, double, double, double, double, double, double, double);
#else
constexpr bool kRegisterPath = false;
#endif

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
  PrepareRegisterPath(total);
  return S_OK;
}

void CallShape::PrepareRegisterPath(UINT total) {
  path_ = Path::kLibffi;
  if (!kRegisterPath || total > kIntegerRegisters + kVectorRegisters) return;
  // A structure (VARIANT, DECIMAL) as argument or result takes the libffi path.
  if (cif_.rtype->type == FFI_TYPE_STRUCT) return;
  vectorResult_ = cif_.rtype->type == FFI_TYPE_FLOAT || cif_.rtype->type == FFI_TYPE_DOUBLE;
  UINT integers = 0;
  UINT vectors = 0;
  for (UINT k = 0; k < total; ++k) {
    Load load;
    switch (types_[k]->type) {
      case FFI_TYPE_SINT8: load = kS8; break;
      case FFI_TYPE_UINT8: load = kU8; break;
      case FFI_TYPE_SINT16: load = kS16; break;
      case FFI_TYPE_UINT16: load = kU16; break;
      case FFI_TYPE_SINT32: load = kS32; break;
      case FFI_TYPE_UINT32: load = kU32; break;
      case FFI_TYPE_SINT64: case FFI_TYPE_UINT64: case FFI_TYPE_POINTER: load = k64; break;
      case FFI_TYPE_FLOAT: load = kSingle; break;
      case FFI_TYPE_DOUBLE: load = kDouble; break;
      default: return;
    }
    const bool vector = load == kSingle || load == kDouble;
    UINT& used = vector ? vectors : integers;
    if (used == (vector ? kVectorRegisters : kIntegerRegisters)) return;
    load_[k] = load;
    register_[k] = static_cast<std::uint8_t>(used++);
  }
  const bool words = vectors == 0 && !vectorResult_ &&
                     std::all_of(load_, load_ + total, [](std::uint8_t load) { return load == k64; });
  path_ = words ? Path::kWords : Path::kRegisters;
}

void CallShape::CallOther(void* function, void** values, CallResult& result) const {
#if defined(__x86_64__) && !defined(_WIN32)
  if (path_ == Path::kRegisters) {
    // Small integers go widened to the full register, as either reading of
    // the convention expects; a float goes in the low half of its register.
    std::uint64_t g[kIntegerRegisters] = {};
    std::uint64_t x[kVectorRegisters] = {};
    for (UINT k = 0; k < cif_.nargs; ++k) {
      const void* v = values[k];
      std::uint64_t& out = load_[k] == kSingle || load_[k] == kDouble ? x[register_[k]] : g[register_[k]];
      switch (load_[k]) {
        case kS8: { std::int8_t a; std::memcpy(&a, v, 1); out = static_cast<std::uint64_t>(std::int64_t{a}); break; }
        case kU8: { std::uint8_t a; std::memcpy(&a, v, 1); out = a; break; }
        case kS16: { std::int16_t a; std::memcpy(&a, v, 2); out = static_cast<std::uint64_t>(std::int64_t{a}); break; }
        case kU16: { std::uint16_t a; std::memcpy(&a, v, 2); out = a; break; }
        case kS32: { std::int32_t a; std::memcpy(&a, v, 4); out = static_cast<std::uint64_t>(std::int64_t{a}); break; }
        case kU32: case kSingle: { std::uint32_t a; std::memcpy(&a, v, 4); out = a; break; }
        default: std::memcpy(&out, v, 8); break;
      }
    }
    double d[kVectorRegisters];
    std::memcpy(d, x, sizeof d);
    if (vectorResult_) {
      double r = reinterpret_cast<VectorResultFunction>(function)(g[0], g[1], g[2], g[3], g[4], g[5], d[0], d[1],
                                                                  d[2], d[3], d[4], d[5], d[6], d[7]);
      std::memcpy(result.bytes, &r, sizeof r);
    } else {
      result.integer = reinterpret_cast<IntegerResultFunction>(function)(g[0], g[1], g[2], g[3], g[4], g[5], d[0],
                                                                         d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    }
    return;
  }
#endif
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
