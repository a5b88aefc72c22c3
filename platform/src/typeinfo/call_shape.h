#pragma once

// How a call passes arguments of given VARTYPEs and returns its result,
// worked out once and then used for any number of calls: DispCallFunc makes
// one per call, ITypeInfo::Invoke keeps one per function.

#include <ffi.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/oleauto.h"

namespace zplatform::typeinfo {

// Room for any result: libffi widens small integers to a full register, and
// the register path leaves a full register too; readers take the low bytes.
union CallResult {
  ffi_arg integer;
  ffi_sarg signedInteger;
  float single;
  double real;
  void* pointer;
  unsigned char bytes[sizeof(VARIANT)];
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
#if defined(__x86_64__) && !defined(_WIN32)
    if (path_ == Path::kWords) {
      CallWords(function, values, result);
      return;
    }
#endif
    CallOther(function, values, result);
  }

 private:
  // An argument as it is loaded into a register on the register path.
  enum Load : std::uint8_t { kS8, kU8, kS16, kU16, kS32, kU32, k64, kSingle, kDouble };
  static constexpr UINT kInline = 16;
  static constexpr UINT kIntegerRegisters = 6;
  static constexpr UINT kVectorRegisters = 8;

  void PrepareRegisterPath(UINT total);
  void CallOther(void* function, void** values, CallResult& result) const;
#if defined(__x86_64__) && !defined(_WIN32)
  // The words path, inline: it is the path of nearly every late-bound call.
  void CallWords(void* function, void** values, CallResult& result) const {
    using W = std::uint64_t;
    auto word = [values](UINT k) {
      W w;
      std::memcpy(&w, values[k], sizeof w);
      return w;
    };
    switch (cif_.nargs) {
      case 0: result.integer = reinterpret_cast<W (*)()>(function)(); break;
      case 1: result.integer = reinterpret_cast<W (*)(W)>(function)(word(0)); break;
      case 2: result.integer = reinterpret_cast<W (*)(W, W)>(function)(word(0), word(1)); break;
      case 3: result.integer = reinterpret_cast<W (*)(W, W, W)>(function)(word(0), word(1), word(2)); break;
      case 4:
        result.integer = reinterpret_cast<W (*)(W, W, W, W)>(function)(word(0), word(1), word(2), word(3));
        break;
      case 5:
        result.integer =
            reinterpret_cast<W (*)(W, W, W, W, W)>(function)(word(0), word(1), word(2), word(3), word(4));
        break;
      default:
        result.integer = reinterpret_cast<W (*)(W, W, W, W, W, W)>(function)(word(0), word(1), word(2), word(3),
                                                                           word(4), word(5));
        break;
    }
  }
#endif

  ffi_cif cif_{};
  ffi_type* inlineTypes_[kInline];
  std::unique_ptr<ffi_type*[]> heapTypes_;
  ffi_type** types_ = nullptr;
  // The register paths: every argument fits one register of its class and
  // the result comes back in one, so the call needs no libffi frame. On the
  // words path every argument is a 64-bit integer or pointer and the result
  // is not floating-point, the shape of almost every interface method.
  enum class Path : std::uint8_t { kLibffi, kRegisters, kWords };
  Path path_ = Path::kLibffi;
  bool vectorResult_ = false;
  std::uint8_t load_[kIntegerRegisters + kVectorRegisters];
  std::uint8_t register_[kIntegerRegisters + kVectorRegisters];
};

// Where the value of an argument of that type starts inside its VARIANT: a
// DECIMAL fills the whole VARIANT, a VARIANT passed by value is the VARIANT.
inline void* ArgumentValue(VARIANTARG* arg, VARTYPE vt) {
  if (vt == VT_VARIANT || vt == VT_DECIMAL) return arg;
  return &arg->llVal;
}

}  // namespace zplatform::typeinfo
