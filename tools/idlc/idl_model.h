#pragma once

// What the IDL compiler knows about a library once it is parsed and checked.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace idlc {

struct SourceLocation {
  int line = 0;
  int column = 0;
};

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};
};

// VARTYPE values the compiler writes into the type information.
enum Vt : std::uint16_t {
  kVtEmpty = 0,
  kVtNull = 1,
  kVtI2 = 2,
  kVtI4 = 3,
  kVtR4 = 4,
  kVtR8 = 5,
  kVtCy = 6,
  kVtDate = 7,
  kVtBstr = 8,
  kVtDispatch = 9,
  kVtError = 10,
  kVtBool = 11,
  kVtVariant = 12,
  kVtUnknown = 13,
  kVtDecimal = 14,
  kVtI1 = 16,
  kVtUi1 = 17,
  kVtUi2 = 18,
  kVtUi4 = 19,
  kVtI8 = 20,
  kVtUi8 = 21,
  kVtInt = 22,
  kVtUint = 23,
  kVtVoid = 24,
  kVtHresult = 25,
  kVtPtr = 26,
  kVtSafeArray = 27,
  kVtUserDefined = 29,
};

// A type as written in the IDL, and what it resolves to.
struct TypeRef {
  std::string base;               // "BSTR", "long", "unsigned long", "SAFEARRAY", an interface name
  std::optional<std::string> element;  // the element type of SAFEARRAY(element)
  int pointers = 0;
  SourceLocation where;

  // Filled by the checker.
  std::string cpp;  // the C++ spelling
};

// A resolved type description: vt, and for VT_PTR/VT_SAFEARRAY the inner one.
struct TypeDesc {
  std::uint16_t vt = kVtEmpty;
  std::vector<TypeDesc> inner;  // empty or one element
  std::int32_t userType = -1;   // type index for VT_USERDEFINED
};

using Value = std::variant<std::monostate, std::int64_t, double, std::string, bool>;

struct Param {
  std::string name;
  TypeRef type;
  bool in = false;
  bool out = false;
  bool retval = false;
  bool optional = false;
  std::optional<Value> defaultValue;
  SourceLocation where;

  TypeDesc desc;          // filled by the checker
  std::uint16_t flags = 0;  // PARAMFLAG_*
  std::uint16_t defaultVt = 0;
};

enum class Accessor { kMethod, kGet, kPut, kPutRef };

struct Method {
  std::string name;
  Accessor accessor = Accessor::kMethod;
  std::optional<std::int32_t> explicitId;
  std::string helpstring;
  bool hidden = false;
  bool restricted = false;
  TypeRef result;
  std::vector<Param> params;
  SourceLocation where;

  std::int32_t memid = 0;  // filled by the checker
  TypeDesc resultDesc;
};

struct Interface {
  std::string name;
  std::optional<Guid> uuid;
  std::string base;
  std::string helpstring;
  bool hidden = false;
  bool restricted = false;
  bool nonextensible = false;
  bool defined = false;  // false for a forward declaration only
  std::vector<Method> methods;
  SourceLocation where;

  int baseIndex = -1;  // index in Library::interfaces, or -1 for IDispatch/IUnknown
  bool dispatch = false;  // derives from IDispatch
  int depth = 0;       // IUnknown 0, IDispatch 1, directly derived 2, ...
};

struct CoclassMember {
  std::string name;
  bool isDefault = false;
  bool source = false;
  SourceLocation where;
  int interfaceIndex = -1;
};

struct Coclass {
  std::string name;
  std::optional<Guid> uuid;
  std::string helpstring;
  bool noncreatable = false;
  bool hidden = false;
  std::vector<CoclassMember> members;
  SourceLocation where;
};

// Order of the types in the library: interfaces and coclasses as they appear.
struct TypeEntry {
  bool isInterface = true;
  int index = 0;
};

struct Library {
  std::string file;
  std::string name;
  std::optional<Guid> uuid;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint32_t lcid = 0;
  std::string helpstring;
  SourceLocation where;
  std::vector<Interface> interfaces;
  std::vector<Coclass> coclasses;
  std::vector<TypeEntry> order;
};

}  // namespace idlc
