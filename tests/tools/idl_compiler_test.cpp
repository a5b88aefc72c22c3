#include <gtest/gtest.h>

#include <string>

#include "tools/idlc/idl_emit.h"
#include "tools/idlc/idl_parser.h"

namespace {

constexpr const char* kLibraryHead =
    "[uuid(72b9b010-2e05-432d-ab6a-f7f1818aa05e), version(1.0)]\n"
    "library L {\n";

idlc::Library Compile(const std::string& body) {
  idlc::Library lib = idlc::Parse(std::string(kLibraryHead) + body + "};\n", "test.idl");
  idlc::Check(lib);
  return lib;
}

const idlc::Method& Member(const idlc::Library& lib, const std::string& itf, const std::string& name,
                           idlc::Accessor accessor) {
  for (const auto& i : lib.interfaces) {
    if (i.name != itf) continue;
    for (const auto& m : i.methods) {
      if (m.name == name && m.accessor == accessor) return m;
    }
  }
  throw std::runtime_error("no member " + name);
}

using idlc::Accessor;

// Automatic ids: 0x60000000 | depth << 16 | index of the own slot; the
// accessors of one property share the id of the first; explicit ids win.
TEST(IdlCompiler, DispidsFollowDepthAndSlotIndex) {
  auto lib = Compile(R"(
    [uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87), dual]
    interface IRoot : IDispatch {
      [propput] HRESULT ApiClientId([in] BSTR v);
      [propget] HRESULT ApiClientId([out, retval] BSTR* v);
      [propput] HRESULT ServerUrl([in] BSTR v);
      [propget] HRESULT ServerUrl([out, retval] BSTR* v);
      HRESULT Run();
      [id(DISPID_NEWENUM), propget] HRESULT _NewEnum([out, retval] IUnknown** e);
      [id(0x10)] HRESULT Explicit();
      [propget] HRESULT Value([out, retval] long* v);
      [propput, id(-7)] HRESULT Value([in] long v);
    };
    [uuid(afc56843-ff54-445b-9c3e-0ec30db83acb), dual]
    interface ILeaf : IRoot {
      [propget] HRESULT Count([out, retval] long* v);
      HRESULT Walk();
    };
    [uuid(af1c1659-5b80-4578-9ecc-b93d4911d9b4), oleautomation]
    interface IPlain : IUnknown {
      HRESULT Init([in] IDispatch* connection);
    };
  )");
  struct Case {
    const char* itf;
    const char* name;
    Accessor accessor;
    std::uint32_t memid;
  } cases[] = {
      {"IRoot", "ApiClientId", Accessor::kPut, 0x60020000u},
      {"IRoot", "ApiClientId", Accessor::kGet, 0x60020000u},
      {"IRoot", "ServerUrl", Accessor::kPut, 0x60020002u},
      {"IRoot", "ServerUrl", Accessor::kGet, 0x60020002u},
      {"IRoot", "Run", Accessor::kMethod, 0x60020004u},
      {"IRoot", "_NewEnum", Accessor::kGet, 0xFFFFFFFCu},
      {"IRoot", "Explicit", Accessor::kMethod, 0x10u},
      {"IRoot", "Value", Accessor::kGet, 0xFFFFFFF9u},
      {"IRoot", "Value", Accessor::kPut, 0xFFFFFFF9u},
      {"ILeaf", "Count", Accessor::kGet, 0x60030000u},
      {"ILeaf", "Walk", Accessor::kMethod, 0x60030001u},
      {"IPlain", "Init", Accessor::kMethod, 0x60010000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(Member(lib, c.itf, c.name, c.accessor).memid), c.memid)
        << c.itf << "." << c.name;
  }
}

TEST(IdlCompiler, RejectsWhatTheTypeLibraryCannotDescribe) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F([in, optional] long b); };",
       "without a defaultvalue must be a VARIANT"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F([out, retval] long* r, [in] long a); };",
       "must be the last"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { [propget] HRESULT P([in] long a); };",
       "needs an [out, retval]"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { [propput] HRESULT P([out, retval] long* a); };",
       "needs an [in] value"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F(); HRESULT f(); };",
       "declared twice"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F(); };"
       "[uuid(afc56843-ff54-445b-9c3e-0ec30db83acb)] interface IB : IA { HRESULT F(); };",
       "already a member of a base"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { [id(3)] HRESULT F(); [id(3)] HRESULT G(); };",
       "already taken"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F([in] Widget* w); };",
       "unknown type 'Widget'"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IMissing { HRESULT F(); };",
       "unknown base interface"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IB { HRESULT F(); };"
       "[uuid(afc56843-ff54-445b-9c3e-0ec30db83acb)] interface IB : IA { HRESULT G(); };",
       "derives from itself"},
      {"interface IA : IDispatch { HRESULT F(); };", "has no uuid"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e8)] interface IA : IDispatch { HRESULT F(); };", "malformed uuid"},
      {"interface IA;", "never defined"},
      {"importlib(\"other.tlb\");", "importlib of 'other.tlb'"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F([in, defaultvalue(\"x\")] long a); };",
       "an integer is needed"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { long F(); };", "must return HRESULT"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87)] interface IA : IDispatch { HRESULT F([in, optional] VARIANT a, [in] long b); };",
       "follows an optional parameter"},
      {"[uuid(72b9b010-2e05-432d-ab6a-f7f1818aa05e)] interface IA : IDispatch { HRESULT F(); };", "used twice"},
      {"[uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87), frobnicate] interface IA : IDispatch { HRESULT F(); };",
       "unsupported interface attribute 'frobnicate'"},
  };
  for (const auto& c : cases) {
    try {
      Compile(c.body);
      ADD_FAILURE() << "accepted: " << c.body;
    } catch (const idlc::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  for: " << c.body;
      EXPECT_GT(e.where().line, 0);
    }
  }
}

// The C++ declaration keeps the accessors in the order the IDL lists them, and
// puts a base interface before the interfaces derived from it.
TEST(IdlCompiler, HeaderFollowsTheLibraryOrder) {
  auto lib = Compile(R"(
    interface IBase;
    [uuid(afc56843-ff54-445b-9c3e-0ec30db83acb), dual]
    interface IDerived : IBase { HRESULT G([in] IBase* b, [out, retval] SAFEARRAY(BSTR)* r); };
    [uuid(b78c49e1-9ada-453b-bba3-b3554ecd4e87), dual]
    interface IBase : IDispatch {
      [propput] HRESULT Name([in] BSTR v);
      [propget] HRESULT Name([out, retval] BSTR* v);
    };
  )");
  std::string header = idlc::EmitHeader(lib);
  auto base = header.find("struct IBase : public IDispatch");
  auto derived = header.find("struct IDerived : public IBase");
  ASSERT_NE(base, std::string::npos);
  ASSERT_NE(derived, std::string::npos);
  EXPECT_LT(base, derived);
  EXPECT_LT(header.find("put_Name(BSTR v)"), header.find("get_Name(BSTR* v)"));
  EXPECT_NE(header.find("G(IBase* b, SAFEARRAY** r)"), std::string::npos);
  // The library lists IDerived first: its type index is 0, IBase's is 1.
  EXPECT_EQ(lib.order[0].index, 1);
  EXPECT_EQ(lib.order[1].index, 0);
}

TEST(IdlCompiler, Utf8StringsBecomeUtf16) {
  EXPECT_EQ(idlc::Utf8ToUtf16("A\xD0\x96\xF0\x9F\x98\x80"), u"A\u0416\U0001F600");
  EXPECT_THROW(idlc::Utf8ToUtf16("\xD0"), std::runtime_error);
  EXPECT_THROW(idlc::Utf8ToUtf16("\xC0\x80"), std::runtime_error);
}

}  // namespace
