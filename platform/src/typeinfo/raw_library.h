#pragma once

// The description of a type library as the compiled data holds it, before
// it becomes ITypeLib and ITypeInfo objects.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/oaidl.h"

namespace zplatform::typeinfo {

struct RawTypeDesc {
  VARTYPE vt = VT_EMPTY;
  std::vector<RawTypeDesc> inner;  // the pointed-to type of VT_PTR and VT_SAFEARRAY
  std::uint32_t userType = 0;      // the type index of VT_USERDEFINED
};

struct RawValue {
  VARTYPE vt = VT_EMPTY;
  std::uint64_t bits = 0;  // the value's bytes, for every type but VT_BSTR
  std::u16string text;     // VT_BSTR
};

struct RawParam {
  std::u16string name;
  USHORT flags = 0;
  RawTypeDesc type;
  RawValue defaultValue;  // when flags has PARAMFLAG_FHASDEFAULT
};

struct RawFunc {
  MEMBERID memid = 0;
  WORD invkind = INVOKE_FUNC;
  WORD flags = 0;
  std::u16string name;
  std::u16string doc;
  DWORD helpContext = 0;
  RawTypeDesc result;
  std::vector<RawParam> params;
};

struct RawImpl {
  std::uint32_t type = 0;
  WORD flags = 0;
};

// Base of an interface that has none (IUnknown itself).
inline constexpr std::int32_t kNoBase = -3;

// A dispatch interface built in memory (CreateTypeLib2): its functions are
// FUNC_DISPATCH members without vtable slots, its `base` the one implemented
// type (kBaseIDispatch or kBaseIUnknown) or kNoBase. Compiled data has no
// such kind: ReadLibrary refuses it.
inline constexpr std::uint8_t kDispatchInterface = 0x80;

struct RawType {
  std::uint8_t kind = 0;  // typelib_format::TypeKind
  GUID guid{};
  std::u16string name;
  std::u16string doc;
  DWORD helpContext = 0;
  WORD flags = 0;
  WORD major = 0;
  WORD minor = 0;
  std::int32_t base = kNoBase;  // a type index, or typelib_format::kBaseIDispatch/kBaseIUnknown, or kNoBase
  std::vector<RawFunc> funcs;
  std::vector<RawImpl> impls;
};

struct RawLibrary {
  GUID libid{};
  WORD major = 0;
  WORD minor = 0;
  LCID lcid = 0;
  WORD flags = 0;
  SYSKIND syskind = SYS_WIN64;
  std::u16string name;
  std::u16string doc;
  DWORD helpContext = 0;
  std::u16string helpFile;
  std::vector<RawType> types;
};

// Reads and checks compiled type information: every length against the end of
// the data, every reference against what it refers to, and what Invoke relies
// on (a [retval] is the last parameter and a pointer). S_OK, TYPE_E_UNSUPFORMAT
// for data of another kind or version, TYPE_E_INVDATAREAD for damaged data.
HRESULT ReadLibrary(const void* data, std::size_t size, RawLibrary& out);

// Checks a library built in code (the system interfaces) the same way.
HRESULT CheckLibrary(const RawLibrary& lib, bool system);

// Checks one function as CheckLibrary does (kinds, types, [retval], defaults).
bool CheckFunction(const RawFunc& f, const RawLibrary& lib);

}  // namespace zplatform::typeinfo
