// Resolution and the rules of the type library: types, bases, DISPIDs.

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "idl_parser.h"

namespace idlc {
namespace {

// Parameter flag bits that CheckMembers ORs into each Param's flags field; the emitter writes that
// value as is for each parameter.
constexpr std::uint16_t kParamIn = 0x1;
constexpr std::uint16_t kParamOut = 0x2;
constexpr std::uint16_t kParamRetval = 0x8;
constexpr std::uint16_t kParamOpt = 0x10;
constexpr std::uint16_t kParamHasDefault = 0x20;

// Pairs a variant type code with the C++ spelling that ResolveType puts into generated signatures.
struct BaseType {
  std::uint16_t vt;
  const char* cpp;
};

// Built once, on first call. Keys are IDL spellings and are matched exactly, case included, and
// several keys share one entry. For example, "long" and "LONG" both give kVtI4 written as "LONG",
// and "CURRENCY" gives kVtCy written as "CY".
const std::map<std::string, BaseType>& BaseTypes() {
  static const std::map<std::string, BaseType> kTypes = {
      {"BSTR", {kVtBstr, "BSTR"}},
      {"VARIANT", {kVtVariant, "VARIANT"}},
      {"VARIANT_BOOL", {kVtBool, "VARIANT_BOOL"}},
      {"BOOL", {kVtI4, "BOOL"}},
      {"long", {kVtI4, "LONG"}},
      {"LONG", {kVtI4, "LONG"}},
      {"unsigned long", {kVtUi4, "ULONG"}},
      {"ULONG", {kVtUi4, "ULONG"}},
      {"DWORD", {kVtUi4, "DWORD"}},
      {"int", {kVtInt, "INT"}},
      {"INT", {kVtInt, "INT"}},
      {"unsigned int", {kVtUint, "UINT"}},
      {"UINT", {kVtUint, "UINT"}},
      {"short", {kVtI2, "SHORT"}},
      {"SHORT", {kVtI2, "SHORT"}},
      {"unsigned short", {kVtUi2, "USHORT"}},
      {"USHORT", {kVtUi2, "USHORT"}},
      {"WORD", {kVtUi2, "WORD"}},
      {"char", {kVtI1, "CHAR"}},
      {"CHAR", {kVtI1, "CHAR"}},
      {"unsigned char", {kVtUi1, "BYTE"}},
      {"BYTE", {kVtUi1, "BYTE"}},
      {"UCHAR", {kVtUi1, "UCHAR"}},
      {"hyper", {kVtI8, "LONGLONG"}},
      {"__int64", {kVtI8, "LONGLONG"}},
      {"LONGLONG", {kVtI8, "LONGLONG"}},
      {"unsigned hyper", {kVtUi8, "ULONGLONG"}},
      {"unsigned __int64", {kVtUi8, "ULONGLONG"}},
      {"ULONGLONG", {kVtUi8, "ULONGLONG"}},
      {"double", {kVtR8, "DOUBLE"}},
      {"DOUBLE", {kVtR8, "DOUBLE"}},
      {"float", {kVtR4, "FLOAT"}},
      {"FLOAT", {kVtR4, "FLOAT"}},
      {"DATE", {kVtDate, "DATE"}},
      {"CURRENCY", {kVtCy, "CY"}},
      {"CY", {kVtCy, "CY"}},
      {"DECIMAL", {kVtDecimal, "DECIMAL"}},
      {"SCODE", {kVtError, "SCODE"}},
      {"HRESULT", {kVtHresult, "HRESULT"}},
      {"void", {kVtVoid, "void"}},
      {"IDispatch", {kVtDispatch, "IDispatch"}},
      {"IUnknown", {kVtUnknown, "IUnknown"}},
  };
  return kTypes;
}

// Lowercases byte by byte. The cast to unsigned char keeps tolower defined for bytes above 0x7F.
// AssignIds compares names in this form, so members that differ only in case collide.
std::string Fold(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Each level adds an outer kVtPtr whose single inner entry is the type so far. For example, levels
// 2 over I4 gives Ptr(Ptr(I4)), and levels 0 returns the type unchanged.
TypeDesc Wrap(TypeDesc inner, int levels) {
  for (int i = 0; i < levels; ++i) {
    TypeDesc ptr;
    ptr.vt = kVtPtr;
    ptr.inner.push_back(std::move(inner));
    inner = std::move(ptr);
  }
  return inner;
}

// SCODE (kVtError) counts as an integer, so CheckDefault range-checks its default as a signed
// 32-bit value.
bool IsInteger(std::uint16_t vt) {
  switch (vt) {
    case kVtI1: case kVtI2: case kVtI4: case kVtI8: case kVtUi1: case kVtUi2: case kVtUi4: case kVtUi8:
    case kVtInt: case kVtUint: case kVtError:
      return true;
    default:
      return false;
  }
}

class Checker {
 public:
  explicit Checker(Library& lib) : lib_(lib) {}

  // The order of steps matters. Base indexes must be resolved before Depth walks them. The
  // type-index map must be filled before ResolveType looks interfaces up with at(). Depth must be
  // known before AssignIds builds automatic ids.
  void Run() {
    // The map goes from an interface's index to its position in lib_.order, which is the type
    // index that user-defined types refer to.
    for (std::size_t i = 0; i < lib_.order.size(); ++i) {
      if (lib_.order[i].isInterface) typeIndexOfInterface_[lib_.order[i].index] = static_cast<int>(i);
    }
    for (const auto& itf : lib_.interfaces) {
      if (!itf.defined) throw Error(itf.where, "interface '" + itf.name + "' is declared but never defined");
    }
    CheckGuids();
    for (auto& itf : lib_.interfaces) ResolveBase(itf);
    // Depth also sets each interface's dispatch flag, and it throws on a cycle of bases.
    for (std::size_t i = 0; i < lib_.interfaces.size(); ++i) Depth(static_cast<int>(i), 0);
    for (auto& itf : lib_.interfaces) CheckMembers(itf);
    // Ids are assigned in dependency order so that a derived interface sees its bases' ids.
    std::vector<bool> done(lib_.interfaces.size(), false);
    for (std::size_t i = 0; i < lib_.interfaces.size(); ++i) AssignIds(static_cast<int>(i), done);
    for (auto& c : lib_.coclasses) CheckCoclass(c);
  }

 private:
  void CheckGuids() {
    // The key covers all 16 bytes: data4 becomes an 8-byte string, so embedded zero bytes still
    // compare.
    std::set<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t, std::string>> seen;
    auto add = [&](const Guid& g, SourceLocation where, const std::string& name) {
      auto key = std::make_tuple(g.data1, g.data2, g.data3, std::string(reinterpret_cast<const char*>(g.data4), 8));
      if (!seen.insert(key).second) throw Error(where, "the uuid of '" + name + "' is used twice");
    };
    // The library's own uuid is in the set too, so no interface or coclass may reuse it. Each uuid
    // is dereferenced, so each one must be present.
    add(*lib_.uuid, lib_.where, lib_.name);
    for (const auto& itf : lib_.interfaces) add(*itf.uuid, itf.where, itf.name);
    for (const auto& c : lib_.coclasses) add(*c.uuid, c.where, c.name);
  }

  // A linear search by exact, case-sensitive name that returns the first match, or -1 when the
  // name is absent.
  int FindInterface(const std::string& name) const {
    for (std::size_t i = 0; i < lib_.interfaces.size(); ++i) {
      if (lib_.interfaces[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  // IDispatch and IUnknown are built-in roots with baseIndex -1. Any other base must name an
  // interface of this library.
  void ResolveBase(Interface& itf) {
    if (itf.base == "IDispatch" || itf.base == "IUnknown") {
      itf.baseIndex = -1;
      return;
    }
    itf.baseIndex = FindInterface(itf.base);
    if (itf.baseIndex < 0) throw Error(itf.where, "unknown base interface '" + itf.base + "' of '" + itf.name + "'");
  }

  // guard counts recursion steps. A chain longer than the number of interfaces must revisit one.
  // With A deriving from B and B from A, the calls go A/0, B/1, A/2, B/3, and 3 > 2 throws.
  int Depth(int index, int guard) {
    Interface& itf = lib_.interfaces[static_cast<std::size_t>(index)];
    if (guard > static_cast<int>(lib_.interfaces.size())) throw Error(itf.where, "interface '" + itf.name + "' derives from itself");
    if (itf.baseIndex < 0) {
      itf.dispatch = itf.base == "IDispatch";
      // A root on IUnknown gets depth 1 and one on IDispatch gets depth 2. Each derived level adds
      // one. The depth fills bits 16-23 of automatic ids, hence the 0xFF limit.
      itf.depth = itf.dispatch ? 2 : 1;
    } else {
      itf.depth = Depth(itf.baseIndex, guard + 1) + 1;
      // Whether an interface is dispatch comes from its root base.
      itf.dispatch = lib_.interfaces[static_cast<std::size_t>(itf.baseIndex)].dispatch;
    }
    if (itf.depth > 0xFF) throw Error(itf.where, "interface '" + itf.name + "' is nested too deep");
    return itf.depth;
  }

  // Fills both the type descriptor and the C++ spelling. The element of a SAFEARRAY must be a base
  // type other than void or HRESULT. With pointers 1 the result is Ptr(SafeArray(element)),
  // spelled "SAFEARRAY**".
  void ResolveType(TypeRef& typeRef, TypeDesc& desc) {
    if (typeRef.base == "SAFEARRAY") {
      auto it = BaseTypes().find(*typeRef.element);
      TypeDesc element;
      if (it != BaseTypes().end() && it->second.vt != kVtVoid && it->second.vt != kVtHresult) {
        element.vt = it->second.vt;
      } else {
        throw Error(typeRef.where, "unsupported SAFEARRAY element type '" + *typeRef.element + "'");
      }
      TypeDesc array;
      array.vt = kVtSafeArray;
      array.inner.push_back(std::move(element));
      desc = Wrap(std::move(array), typeRef.pointers);
      typeRef.cpp = "SAFEARRAY*" + std::string(static_cast<std::size_t>(typeRef.pointers), '*');
      return;
    }
    auto it = BaseTypes().find(typeRef.base);
    if (it != BaseTypes().end()) {
      std::uint16_t vt = it->second.vt;
      typeRef.cpp = std::string(it->second.cpp) + std::string(static_cast<std::size_t>(typeRef.pointers), '*');
      // For IDispatch and IUnknown the type code already stands for the pointer, so one level is
      // dropped. "IDispatch*" gives plain kVtDispatch, and "IDispatch**" gives Ptr(Dispatch).
      if (vt == kVtDispatch || vt == kVtUnknown) {
        if (typeRef.pointers < 1) throw Error(typeRef.where, typeRef.base + " is used only through a pointer");
        TypeDesc base;
        base.vt = vt;
        desc = Wrap(std::move(base), typeRef.pointers - 1);
        return;
      }
      TypeDesc base;
      base.vt = vt;
      desc = Wrap(std::move(base), typeRef.pointers);
      return;
    }
    // Library interfaces keep every pointer level. "IFoo*" becomes Ptr(UserDefined(n)), where n is
    // IFoo's position in lib_.order.
    int itf = FindInterface(typeRef.base);
    if (itf < 0) throw Error(typeRef.where, "unknown type '" + typeRef.base + "'");
    if (typeRef.pointers < 1) throw Error(typeRef.where, "interface " + typeRef.base + " is used only through a pointer");
    TypeDesc user;
    user.vt = kVtUserDefined;
    user.userType = typeIndexOfInterface_.at(itf);
    desc = Wrap(std::move(user), typeRef.pointers);
    typeRef.cpp = typeRef.base + std::string(static_cast<std::size_t>(typeRef.pointers), '*');
  }

  // Sets defaultVt and may rewrite defaultValue into the variant alternative that the emitter
  // reads for that type. fail always throws, so each failing branch ends there.
  void CheckDefault(Param& p, const Method& m) {
    const Value& v = *p.defaultValue;
    std::uint16_t vt = p.desc.vt;
    auto fail = [&](const std::string& why) {
      throw Error(p.where, "defaultvalue of '" + p.name + "' in '" + m.name + "': " + why);
    };
    if (p.out) fail("an [out] parameter has no default");
    // A VARIANT parameter takes the kind of its literal. An integer within 32 bits becomes I4 and
    // a larger one becomes I8, so 5000000000 becomes I8. Any value that is not a string, bool or
    // double is read as int64.
    if (vt == kVtVariant) {
      if (std::holds_alternative<std::string>(v)) {
        p.defaultVt = kVtBstr;
      } else if (std::holds_alternative<bool>(v)) {
        p.defaultVt = kVtBool;
      } else if (std::holds_alternative<double>(v)) {
        p.defaultVt = kVtR8;
      } else {
        std::int64_t n = std::get<std::int64_t>(v);
        p.defaultVt = (n >= INT32_MIN && n <= INT32_MAX) ? kVtI4 : kVtI8;
      }
      return;
    }
    if (vt == kVtBstr) {
      if (!std::holds_alternative<std::string>(v)) fail("a BSTR needs a string");
      p.defaultVt = kVtBstr;
      return;
    }
    if (vt == kVtBool) {
      if (std::holds_alternative<bool>(v)) {
        p.defaultVt = kVtBool;
        return;
      }
      if (std::holds_alternative<std::int64_t>(v)) {
        std::int64_t n = std::get<std::int64_t>(v);
        // Only 0 and -1 are accepted, and they are stored as bool, so -1 becomes true.
        if (n != 0 && n != -1) fail("a VARIANT_BOOL is 0 or -1");
        p.defaultValue = Value(n != 0);
        p.defaultVt = kVtBool;
        return;
      }
      fail("a VARIANT_BOOL needs VARIANT_TRUE or VARIANT_FALSE");
    }
    // An integer literal is stored as a double, so 3 becomes 3.0. The tag is the parameter's own
    // type.
    if (vt == kVtR4 || vt == kVtR8 || vt == kVtDate) {
      if (std::holds_alternative<std::int64_t>(v)) {
        p.defaultValue = Value(static_cast<double>(std::get<std::int64_t>(v)));
      } else if (!std::holds_alternative<double>(v)) {
        fail("a number is needed");
      }
      p.defaultVt = vt;
      return;
    }
    // A bool becomes -1 or 0 before the range test. For example, true on a BYTE parameter becomes
    // -1 and fails the 0..255 check.
    if (IsInteger(vt)) {
      if (std::holds_alternative<bool>(v)) {
        p.defaultValue = Value(std::int64_t{std::get<bool>(v) ? -1 : 0});
      } else if (!std::holds_alternative<std::int64_t>(v)) {
        fail("an integer is needed");
      }
      std::int64_t n = std::get<std::int64_t>(*p.defaultValue);
      bool fits = true;
      switch (vt) {
        case kVtI1: fits = n >= -128 && n <= 127; break;
        case kVtUi1: fits = n >= 0 && n <= 255; break;
        case kVtI2: fits = n >= -32768 && n <= 32767; break;
        case kVtUi2: fits = n >= 0 && n <= 65535; break;
        case kVtI4: case kVtInt: case kVtError: fits = n >= INT32_MIN && n <= INT32_MAX; break;
        // I8 and UI8 take the default branch, with no range test.
        case kVtUi4: case kVtUint: fits = n >= 0 && n <= UINT32_MAX; break;
        default: break;
      }
      if (!fits) fail("the value does not fit the type");
      p.defaultVt = vt;
      return;
    }
    fail("no default is possible for this type");
  }

  void CheckMembers(Interface& itf) {
    for (auto& m : itf.methods) {
      ResolveType(m.result, m.resultDesc);
      // The result must resolve to plain HRESULT; any pointer level makes its type code kVtPtr.
      if (m.resultDesc.vt != kVtHresult) throw Error(m.where, "'" + m.name + "' must return HRESULT");
      bool optionalSeen = false;
      for (std::size_t i = 0; i < m.params.size(); ++i) {
        Param& p = m.params[i];
        ResolveType(p.type, p.desc);
        // Each parameter is compared with all earlier ones, by exact name.
        for (std::size_t j = 0; j < i; ++j) {
          if (m.params[j].name == p.name) throw Error(p.where, "parameter '" + p.name + "' is named twice");
        }
        // A parameter with neither [in] nor [out] is treated as [in].
        if (!p.in && !p.out) p.in = true;
        // This compares the C++ spelling, so only plain "void" matches here.
        if (p.type.cpp == "void") throw Error(p.where, "a parameter cannot be void");
        if (p.out && p.desc.vt != kVtPtr) throw Error(p.where, "[out] parameter '" + p.name + "' must be a pointer");
        if (p.retval) {
          if (!p.out) throw Error(p.where, "[retval] parameter '" + p.name + "' must be [out]");
          // Keeping [retval] last lets the accessor checks below look only at the final parameter.
          if (i + 1 != m.params.size()) throw Error(p.where, "[retval] parameter '" + p.name + "' must be the last");
          if (p.optional || p.defaultValue) throw Error(p.where, "[retval] parameter cannot be optional");
        } else if (p.optional || p.defaultValue) {
          optionalSeen = true;
          // Either VARIANT or VARIANT* qualifies.
          bool variant = p.desc.vt == kVtVariant ||
                         (p.desc.vt == kVtPtr && p.desc.inner[0].vt == kVtVariant);
          if (!p.defaultValue && !variant) {
            throw Error(p.where, "[optional] parameter '" + p.name + "' without a defaultvalue must be a VARIANT");
          }
          if (p.defaultValue) CheckDefault(p, m);
        } else if (optionalSeen) {
          throw Error(p.where, "parameter '" + p.name + "' follows an optional parameter and must be optional");
        }
        // For example, [in, defaultvalue(1)] gives 0x1 | 0x10 | 0x20 = 0x31.
        p.flags = static_cast<std::uint16_t>((p.in ? kParamIn : 0) | (p.out ? kParamOut : 0) |
                                             (p.retval ? kParamRetval : 0) |
                                             ((p.optional || p.defaultValue) ? kParamOpt : 0) |
                                             (p.defaultValue ? kParamHasDefault : 0));
      }
      bool hasRetval = !m.params.empty() && m.params.back().retval;
      // A propget must end in [retval]. A put or putref needs a last parameter that is neither
      // [out] nor optional.
      switch (m.accessor) {
        case Accessor::kGet:
          if (!hasRetval) throw Error(m.where, "propget '" + m.name + "' needs an [out, retval] parameter");
          break;
        case Accessor::kPut:
        case Accessor::kPutRef:
          if (m.params.empty() || hasRetval || m.params.back().out) {
            throw Error(m.where, "property setter '" + m.name + "' needs an [in] value as its last parameter");
          }
          if (m.params.back().optional || m.params.back().defaultValue) {
            throw Error(m.where, "the value of property setter '" + m.name + "' cannot be optional");
          }
          break;
        case Accessor::kMethod:
          break;
      }
    }
  }

  // Members of an interface and its bases, by folded name.
  struct Known {
    std::int32_t memid;
    Accessor accessor;
    std::string itf;
  };

  // Walks from the root base down. Names go in a multimap because a get and a put of one property
  // share a name. For an id, insert keeps the first name seen.
  void Collect(int index, std::multimap<std::string, Known>& names, std::map<std::int32_t, std::string>& ids) {
    const Interface& itf = lib_.interfaces[static_cast<std::size_t>(index)];
    if (itf.baseIndex >= 0) Collect(itf.baseIndex, names, ids);
    for (const auto& m : itf.methods) {
      names.insert({Fold(m.name), {m.memid, m.accessor, itf.name}});
      ids.insert({m.memid, Fold(m.name)});
    }
  }

  // done makes each interface run once. The base runs first, so its member ids exist before
  // Collect reads them.
  void AssignIds(int index, std::vector<bool>& done) {
    if (done[static_cast<std::size_t>(index)]) return;
    Interface& itf = lib_.interfaces[static_cast<std::size_t>(index)];
    if (itf.baseIndex >= 0) AssignIds(itf.baseIndex, done);
    std::multimap<std::string, Known> inherited;
    std::map<std::int32_t, std::string> inheritedIds;
    if (itf.baseIndex >= 0) Collect(itf.baseIndex, inherited, inheritedIds);

    // The accessors of one property share an id: the explicit one if any
    // accessor gives it, else the automatic id of the first accessor.
    std::map<std::string, std::int32_t> propertyIds;
    // The first pass gathers the explicit ids that property accessors give, per folded name.
    // Accessors that give different ids throw.
    for (std::size_t i = 0; i < itf.methods.size(); ++i) {
      const Method& m = itf.methods[i];
      if (m.accessor == Accessor::kMethod || !m.explicitId) continue;
      auto [it, inserted] = propertyIds.insert({Fold(m.name), *m.explicitId});
      if (!inserted && it->second != *m.explicitId) {
        throw Error(m.where, "the accessors of property '" + m.name + "' give different ids");
      }
    }
    std::map<std::string, std::vector<const Method*>> seen;
    std::map<std::int32_t, std::string> ids;
    for (std::size_t i = 0; i < itf.methods.size(); ++i) {
      Method& m = itf.methods[i];
      std::string folded = Fold(m.name);
      // No member may reuse a base member's name, even in another case.
      if (inherited.count(folded)) {
        throw Error(m.where, "'" + m.name + "' of '" + itf.name + "' is already a member of a base interface");
      }
      auto& same = seen[folded];
      // A name may repeat only for accessors of different kinds, such as a get and a put, and they
      // must be spelled in the same case.
      for (const Method* other : same) {
        if (other->accessor == Accessor::kMethod || m.accessor == Accessor::kMethod || other->accessor == m.accessor) {
          throw Error(m.where, "'" + m.name + "' is declared twice in '" + itf.name + "'");
        }
        if (other->name != m.name) {
          throw Error(m.where, "the accessors of '" + m.name + "' are spelled differently");
        }
      }
      // The automatic id is 0x60000000 | depth << 16 | position. At depth 2 and position 3 this
      // gives 0x60020003.
      std::int32_t automatic = static_cast<std::int32_t>(0x60000000u | (static_cast<std::uint32_t>(itf.depth) << 16) |
                                                         static_cast<std::uint32_t>(i));
      if (i > 0xFFFF) throw Error(m.where, "too many members in '" + itf.name + "'");
      // An accessor takes, in this order, its property's explicit id, else the id of the first
      // accessor of that name, else its automatic id. A get at position 0 and a put at position 1
      // both get 0x60020000 at depth 2.
      if (m.accessor != Accessor::kMethod) {
        auto pid = propertyIds.find(folded);
        if (pid != propertyIds.end()) {
          m.memid = pid->second;
        } else if (!same.empty()) {
          m.memid = same.front()->memid;
        } else {
          m.memid = automatic;
        }
      } else {
        m.memid = m.explicitId ? *m.explicitId : automatic;
      }
      same.push_back(&m);
      // An id may repeat only among accessors of one property, and never with an id taken from a
      // base.
      auto owner = ids.find(m.memid);
      if ((owner != ids.end() && owner->second != folded) || inheritedIds.count(m.memid)) {
        throw Error(m.where, "the id of '" + m.name + "' is already taken");
      }
      ids[m.memid] = folded;
    }
    // This is reached only when no error was thrown.
    done[static_cast<std::size_t>(index)] = true;
  }

  // Only non-source members count as default. When none is marked, the first non-source member
  // becomes the default. If every member is a source, none does.
  void CheckCoclass(Coclass& c) {
    bool hasDefault = false;
    for (auto& member : c.members) {
      member.interfaceIndex = FindInterface(member.name);
      if (member.interfaceIndex < 0) throw Error(member.where, "unknown interface '" + member.name + "'");
      if (member.isDefault && !member.source) {
        if (hasDefault) throw Error(member.where, "coclass '" + c.name + "' has two default interfaces");
        hasDefault = true;
      }
    }
    if (c.members.empty()) throw Error(c.where, "coclass '" + c.name + "' implements no interface");
    if (!hasDefault) {
      for (auto& member : c.members) {
        if (!member.source) {
          member.isDefault = true;
          break;
        }
      }
    }
  }

  Library& lib_;
  // This is filled by Run from lib_.order and read by ResolveType.
  std::map<int, int> typeIndexOfInterface_;
};

}  // namespace

// Changes the library in place and throws Error at the first rule it breaks.
void Check(Library& library) { Checker(library).Run(); }

}  // namespace idlc
