#pragma once

// How a call passes arguments of given VARTYPEs and returns its result,
// worked out once and then used for any number of calls: DispCallFunc makes
// one per call, ITypeInfo::Invoke keeps one per function.

#include <ffi.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/oleauto.h"

namespace zplatform::typeinfo {

// Room for any result: libffi widens small integers to a full register, and
// a typed call stores its HRESULT widened too; readers take the low bytes.
union CallResult {
  ffi_arg integer;
  ffi_sarg signedInteger;
  float single;
  double real;
  void* pointer;
  unsigned char bytes[sizeof(VARIANT)];
};

// A call made through a function pointer of the callee's own type:
// `function` is called with the values `values` points at.
using TypedCall = void (*)(void* function, void** values, CallResult& result);

// The argument types a typed call carries: those of nearly every interface
// method (objects, texts and references; LONG, INT and BOOL; VARIANT_BOOL;
// DATE and double). Pointers of any type share one: every ABI passes them alike.
enum class Kind : unsigned { kPointer, kInt32, kInt16, kDouble };
constexpr unsigned kKinds = 4;

template <Kind> struct KindType;
template <> struct KindType<Kind::kPointer> { using type = void*; };
template <> struct KindType<Kind::kInt32> { using type = std::int32_t; };
template <> struct KindType<Kind::kInt16> { using type = std::int16_t; };
template <> struct KindType<Kind::kDouble> { using type = double; };

template <class T>
T Load(const void* value) {
  T v;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// A method of the given argument kinds (Indices numbers them) that returns
// an HRESULT, called as the interface declares it: the instance first.
template <class Indices, Kind... Kinds>
struct TypedMethod;

template <std::size_t... Is, Kind... Kinds>
struct TypedMethod<std::index_sequence<Is...>, Kinds...> {
  using Function = HRESULT(STDMETHODCALLTYPE*)(void*, typename KindType<Kinds>::type...);
  static void Call(void* function, void** values, CallResult& result) {
    result.signedInteger = reinterpret_cast<Function>(function)(
        Load<void*>(values[0]), Load<typename KindType<Kinds>::type>(values[1 + Is])...);
  }
};

class CallShape {
 public:
  CallShape() = default;
  CallShape(const CallShape&) = delete;
  CallShape& operator=(const CallShape&) = delete;

  // `method`: the first argument is an instance pointer, ahead of `count`
  // arguments of the given types. S_OK; DISP_E_BADVARTYPE for an argument or
  // result that cannot be passed (the arguments checked first, in order);
  // E_INVALIDARG when libffi refuses the call; E_OUTOFMEMORY.
  HRESULT Prepare(bool method, VARTYPE result, UINT count, const VARTYPE* types);

  // values[k] is the address of argument k's value (the instance pointer's
  // address first for a method), as ArgumentValue gives it.
  void Call(void* function, void** values, CallResult& result) const {
    // The shape of every property get (and of every put of a text or an
    // object), the most frequent call by far, made here without going
    // through the pointer.
    using PointerMethod = TypedMethod<std::index_sequence<0>, Kind::kPointer>;
    if (typed_ == &PointerMethod::Call) {
      PointerMethod::Call(function, values, result);
      return;
    }
    if (typed_ != nullptr) {
      typed_(function, values, result);
      return;
    }
    CallThroughLibffi(function, values, result);
  }

 private:
  static constexpr UINT kInline = 16;

  void CallThroughLibffi(void* function, void** values, CallResult& result) const;

  ffi_cif cif_{};
  ffi_type* inlineTypes_[kInline];
  std::unique_ptr<ffi_type*[]> heapTypes_;
  ffi_type** types_ = nullptr;
  // The shapes of nearly every interface method (up to three pointers,
  // integers or doubles after the instance, an HRESULT back) are called
  // through a pointer of the method's own type, without libffi's frame; the
  // rest through libffi.
  TypedCall typed_ = nullptr;
};

// Where the value of an argument of that type starts inside its VARIANT: a
// DECIMAL fills the whole VARIANT, a VARIANT passed by value is the VARIANT.
inline void* ArgumentValue(VARIANTARG* arg, VARTYPE vt) {
  if (vt == VT_VARIANT || vt == VT_DECIMAL) return arg;
  return &arg->llVal;
}

}  // namespace zplatform::typeinfo
