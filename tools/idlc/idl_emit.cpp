#include "idl_emit.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/typelib_format.h"

namespace idlc {
namespace {

namespace fmt = zplatform::typelib_format;

constexpr std::uint16_t kTypeFlagHidden = 0x10;
constexpr std::uint16_t kTypeFlagNonExtensible = 0x80;
constexpr std::uint16_t kTypeFlagRestricted = 0x200;
constexpr std::uint16_t kTypeFlagCanCreate = 0x2;
constexpr std::uint16_t kFuncFlagRestricted = 0x1;
constexpr std::uint16_t kFuncFlagHidden = 0x40;
constexpr std::uint16_t kImplDefault = 0x1;
constexpr std::uint16_t kImplSource = 0x2;

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Str(const std::string& utf8) {
    std::u16string text = Utf8ToUtf16(utf8);
    U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) U16(c);
  }
  void GuidValue(const Guid& g) {
    U32(g.data1);
    U16(g.data2);
    U16(g.data3);
    for (auto b : g.data4) U8(b);
  }
  void Type(const TypeDesc& t) {
    U16(t.vt);
    if (t.vt == kVtPtr || t.vt == kVtSafeArray) Type(t.inner.at(0));
    if (t.vt == kVtUserDefined) U32(static_cast<std::uint32_t>(t.userType));
  }
  void Default(const Param& p) {
    U16(p.defaultVt);
    const Value& v = *p.defaultValue;
    switch (p.defaultVt) {
      case kVtBstr: Str(std::get<std::string>(v)); break;
      case kVtBool: U16(std::get<bool>(v) ? 0xFFFF : 0); break;
      case kVtR4: {
        float f = static_cast<float>(std::get<double>(v));
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
        break;
      }
      case kVtR8:
      case kVtDate: {
        double d = std::get<double>(v);
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        U64(bits);
        break;
      }
      case kVtI1: case kVtUi1: U8(static_cast<std::uint8_t>(std::get<std::int64_t>(v))); break;
      case kVtI2: case kVtUi2: U16(static_cast<std::uint16_t>(std::get<std::int64_t>(v))); break;
      case kVtI4: case kVtUi4: case kVtInt: case kVtUint: case kVtError:
        U32(static_cast<std::uint32_t>(std::get<std::int64_t>(v)));
        break;
      case kVtI8: case kVtUi8: U64(static_cast<std::uint64_t>(std::get<std::int64_t>(v))); break;
      default: throw std::logic_error("unexpected default type");
    }
  }
  std::vector<unsigned char> Take() { return std::move(out_); }

 private:
  std::vector<unsigned char> out_;
};

std::uint16_t InvokeKind(Accessor a) {
  switch (a) {
    case Accessor::kMethod: return 1;
    case Accessor::kGet: return 2;
    case Accessor::kPut: return 4;
    case Accessor::kPutRef: return 8;
  }
  return 1;
}

std::string GuidInitializer(const Guid& g) {
  char text[128];
  std::snprintf(text, sizeof text, "{0x%08xu, 0x%04x, 0x%04x, {0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x}}",
                g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5],
                g.data4[6], g.data4[7]);
  return text;
}

std::string GuidText(const Guid& g) {
  char text[64];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

std::string MemberName(const Method& m) {
  switch (m.accessor) {
    case Accessor::kGet: return "get_" + m.name;
    case Accessor::kPut: return "put_" + m.name;
    case Accessor::kPutRef: return "putref_" + m.name;
    case Accessor::kMethod: break;
  }
  return m.name;
}

// A helpstring as a one-line C++ comment.
std::string CommentText(const std::string& text) {
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0;
    std::size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      throw std::runtime_error("malformed UTF-8 in a string");
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) throw std::runtime_error("truncated UTF-8 in a string");
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8 in a string");
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      throw std::runtime_error("malformed UTF-8 in a string");
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  return out;
}

std::vector<unsigned char> EmitTypeLibData(const Library& lib) {
  Writer w;
  for (char c : fmt::kMagic) w.U8(static_cast<std::uint8_t>(c));
  w.U16(fmt::kFormatVersion);
  w.U16(0);
  w.GuidValue(*lib.uuid);
  w.U16(lib.major);
  w.U16(lib.minor);
  w.U32(lib.lcid);
  w.U16(0);
  w.Str(lib.name);
  w.Str(lib.helpstring);
  w.U32(0);
  w.Str("");
  w.U32(static_cast<std::uint32_t>(lib.order.size()));

  std::vector<int> typeIndexOfInterface(lib.interfaces.size(), -1);
  for (std::size_t i = 0; i < lib.order.size(); ++i) {
    if (lib.order[i].isInterface) typeIndexOfInterface[static_cast<std::size_t>(lib.order[i].index)] = static_cast<int>(i);
  }
  for (const auto& entry : lib.order) {
    if (entry.isInterface) {
      const Interface& itf = lib.interfaces[static_cast<std::size_t>(entry.index)];
      w.U8(itf.dispatch ? fmt::kDualInterface : fmt::kUnknownInterface);
      w.GuidValue(*itf.uuid);
      w.Str(itf.name);
      w.Str(itf.helpstring);
      w.U32(0);
      w.U16(static_cast<std::uint16_t>((itf.hidden ? kTypeFlagHidden : 0) | (itf.restricted ? kTypeFlagRestricted : 0) |
                                       (itf.nonextensible ? kTypeFlagNonExtensible : 0)));
      w.U16(0);
      w.U16(0);
      if (itf.baseIndex >= 0) {
        w.I32(typeIndexOfInterface[static_cast<std::size_t>(itf.baseIndex)]);
      } else {
        w.I32(itf.base == "IDispatch" ? fmt::kBaseIDispatch : fmt::kBaseIUnknown);
      }
      w.U32(static_cast<std::uint32_t>(itf.methods.size()));
      for (const auto& m : itf.methods) {
        w.I32(m.memid);
        w.U16(InvokeKind(m.accessor));
        w.U16(static_cast<std::uint16_t>((m.hidden ? kFuncFlagHidden : 0) | (m.restricted ? kFuncFlagRestricted : 0)));
        w.Str(m.name);
        w.Str(m.helpstring);
        w.U32(0);
        w.Type(m.resultDesc);
        w.U16(static_cast<std::uint16_t>(m.params.size()));
        for (const auto& p : m.params) {
          w.Str(p.name);
          w.U16(p.flags);
          w.Type(p.desc);
          if (p.defaultValue) w.Default(p);
        }
      }
    } else {
      const Coclass& c = lib.coclasses[static_cast<std::size_t>(entry.index)];
      w.U8(fmt::kCoclass);
      w.GuidValue(*c.uuid);
      w.Str(c.name);
      w.Str(c.helpstring);
      w.U32(0);
      w.U16(static_cast<std::uint16_t>((c.noncreatable ? 0 : kTypeFlagCanCreate) | (c.hidden ? kTypeFlagHidden : 0)));
      w.U16(0);
      w.U16(0);
      w.U32(static_cast<std::uint32_t>(c.members.size()));
      for (const auto& m : c.members) {
        w.U32(static_cast<std::uint32_t>(typeIndexOfInterface[static_cast<std::size_t>(m.interfaceIndex)]));
        w.U16(static_cast<std::uint16_t>((m.isDefault ? kImplDefault : 0) | (m.source ? kImplSource : 0)));
      }
    }
  }
  return w.Take();
}

std::string EmitHeader(const Library& lib) {
  std::string out;
  out += "#pragma once\n\n";
  out += "// Generated by zidlc from " + lib.file + ": the type library " + lib.name + " " +
         std::to_string(lib.major) + "." + std::to_string(lib.minor) + ". Do not edit.\n\n";
  out += "#include \"platform/typeinfo.h\"\n\n";
  out += "inline constexpr GUID LIBID_" + lib.name + " = " + GuidInitializer(*lib.uuid) + ";  // " +
         GuidText(*lib.uuid) + "\n\n";
  for (const auto& itf : lib.interfaces) out += "struct " + itf.name + ";\n";
  if (!lib.interfaces.empty()) out += "\n";
  for (const auto& itf : lib.interfaces) {
    out += "inline constexpr IID IID_" + itf.name + " = " + GuidInitializer(*itf.uuid) + ";\n";
  }
  for (const auto& c : lib.coclasses) {
    out += "inline constexpr CLSID CLSID_" + c.name + " = " + GuidInitializer(*c.uuid) + ";\n";
  }
  out += "\n";

  // Bases before the interfaces derived from them; otherwise the library's order.
  std::vector<bool> emitted(lib.interfaces.size(), false);
  std::function<void(int)> emit = [&](int index) {
    if (emitted[static_cast<std::size_t>(index)]) return;
    const Interface& itf = lib.interfaces[static_cast<std::size_t>(index)];
    if (itf.baseIndex >= 0) emit(itf.baseIndex);
    emitted[static_cast<std::size_t>(index)] = true;
    if (!itf.helpstring.empty()) out += "// " + CommentText(itf.helpstring) + "\n";
    out += "struct " + itf.name + " : public " + itf.base + " {\n";
    for (const auto& m : itf.methods) {
      out += "  virtual HRESULT STDMETHODCALLTYPE " + MemberName(m) + "(";
      for (std::size_t i = 0; i < m.params.size(); ++i) {
        if (i) out += ", ";
        out += m.params[i].type.cpp + " " + m.params[i].name;
      }
      out += ") = 0;\n";
    }
    out += "};\n";
    out += "ZPLATFORM_INTERFACE_ID(" + itf.name + ", IID_" + itf.name + ")\n\n";
  };
  for (const auto& entry : lib.order) {
    if (entry.isInterface) emit(entry.index);
  }

  out += "// The compiled type information of " + lib.name + ", and a reference to the\n";
  out += "// process's ITypeLib over it.\n";
  out += "extern const unsigned char " + lib.name + "_TypeLibData[];\n";
  out += "extern const SIZE_T " + lib.name + "_TypeLibSize;\n";
  out += "HRESULT " + lib.name + "_LoadTypeLib(ITypeLib** pptlib);\n";
  return out;
}

std::string EmitSource(const Library& lib, const std::vector<unsigned char>& data, const std::string& headerName) {
  std::string out;
  out += "// Generated by zidlc from " + lib.file + ". Do not edit.\n\n";
  out += "#include \"" + headerName + "\"\n\n";
  // A Windows build carries the system's compiled form of the library as a
  // resource instead, and has no reader for this one.
  out += "#if !defined(_WIN32)\n\n";
  out += "const unsigned char " + lib.name + "_TypeLibData[] =\n";
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    unsigned char c = data[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      line += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      line += esc;
    }
    if (line.size() >= 96 || i + 1 == data.size()) {
      out += "    \"" + line + "\"\n";
      line.clear();
    }
  }
  if (data.empty()) out += "    \"\"\n";
  out += "    ;\n";
  out += "const SIZE_T " + lib.name + "_TypeLibSize = sizeof(" + lib.name + "_TypeLibData) - 1;\n\n";
  out += "HRESULT " + lib.name + "_LoadTypeLib(ITypeLib** pptlib) {\n";
  out += "  return LoadTypeLibFromMemory(" + lib.name + "_TypeLibData, " + lib.name + "_TypeLibSize, pptlib);\n";
  out += "}\n";
  out += "\n#endif\n";
  return out;
}

}  // namespace idlc
