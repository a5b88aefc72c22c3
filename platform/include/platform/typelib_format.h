#pragma once

// The compiled form of a type library, as the IDL compiler (tools/idlc) writes
// it and the platform's ITypeLib reads it. Everything is little-endian and
// packed; the reader checks every length against the end of the data.
//
//   library   magic "ZTLB", u16 format, u16 0, guid libid, u16 major, u16 minor,
//             u32 lcid, u16 libflags, str name, str doc, u32 helpcontext,
//             str helpfile, u32 type count, type...
//   type      u8 kind, guid, str name, str doc, u32 helpcontext, u16 typeflags,
//             u16 major, u16 minor, then by kind:
//               interface  i32 base (index of a type of this library, or one
//                          of the base codes), u32 function count, function...
//               coclass    u32 count, { u32 type index, u16 impltypeflags }...
//   function  i32 memid, u16 invkind, u16 funcflags, str name, str doc,
//             u32 helpcontext, typedesc result, u16 param count, param...
//   param     str name, u16 paramflags, typedesc, and when paramflags has
//             PARAMFLAG_FHASDEFAULT a value
//   typedesc  u16 vt; VT_PTR and VT_SAFEARRAY are followed by the pointed-to
//             typedesc, VT_USERDEFINED by a u32 type index of this library
//   value     u16 vt and the value: 1, 2, 4 or 8 bytes by type, a str for VT_BSTR,
//             nothing for VT_EMPTY and VT_NULL
//   guid      u32, u16, u16, 8 bytes
//   str       u32 count of UTF-16 code units, then the units

#include <cstdint>

namespace zplatform::typelib_format {

inline constexpr char kMagic[4] = {'Z', 'T', 'L', 'B'};
inline constexpr std::uint16_t kFormatVersion = 1;

enum TypeKind : std::uint8_t {
  kDualInterface = 0,     // derived from IDispatch: a dispatch view and an interface view
  kUnknownInterface = 1,  // derived from IUnknown only: an interface view
  kCoclass = 2,
};

// Base codes of an interface that derives from a system interface.
inline constexpr std::int32_t kBaseIDispatch = -1;
inline constexpr std::int32_t kBaseIUnknown = -2;

}  // namespace zplatform::typelib_format
