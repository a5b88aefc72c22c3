// ITypeLib and ITypeInfo over the compiled type information of the tests'
// own library, as the reflection objects and the platform's callers read them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atl/atlcomcli.h"
#include "support/late_bound_host.h"
#include "tests/platform/typeinfo/dispatch_test.h"

namespace {

using ATL::CComBSTR;
using ATL::CComPtr;

// Builds the string from the BSTR's stored length, so embedded NULs are kept; a null BSTR gives an
// empty string.
std::u16string Str(const CComBSTR& b) { return b.m_str ? std::u16string(b.m_str, b.Length()) : std::u16string(); }

// Reads the name of the type itself (MEMBERID_NIL, the default) or of one member. A failing call
// is recorded as a test failure and returns an empty string instead of stopping the test.
std::u16string NameOf(ITypeInfo* info, MEMBERID memid = MEMBERID_NIL) {
  CComBSTR name;
  EXPECT_EQ(info->GetDocumentation(memid, &name, nullptr, nullptr, nullptr), S_OK);
  return Str(name);
}

// Takes the index-th implemented or inherited type as an HREFTYPE and resolves it through the same
// ITypeInfo. Either step failing is recorded, and the returned pointer then stays null.
CComPtr<ITypeInfo> BaseOf(ITypeInfo* info, UINT index = 0) {
  HREFTYPE href = 0;
  CComPtr<ITypeInfo> base;
  EXPECT_EQ(info->GetRefTypeOfImplType(index, &href), S_OK);
  EXPECT_EQ(info->GetRefTypeInfo(href, &base), S_OK);
  return base;
}

// Each test starts with the library loaded from the tests' embedded data; lib_ holds one
// reference, released when the fixture is destroyed.
class TypeLibrary : public ::testing::Test {
 protected:
  // The ASSERT in SetUp stops the test before its body can run on a null lib_.
  void SetUp() override { ASSERT_EQ(ZDispatchTestLib_LoadTypeLib(&lib_), S_OK); }
  // Looks a type up by its GUID; an unknown GUID records a failure and returns a null pointer.
  CComPtr<ITypeInfo> Info(REFGUID guid) {
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(lib_->GetTypeInfoOfGuid(guid, &info), S_OK);
    return info;
  }
  CComPtr<ITypeLib> lib_;
};

TEST_F(TypeLibrary, DescribesTheLibrary) {
  CComPtr<ITypeLib> again;
  ASSERT_EQ(ZDispatchTestLib_LoadTypeLib(&again), S_OK);
  EXPECT_EQ(again.p, lib_.p);  // one library per data

  TLIBATTR* attr = nullptr;
  // The attribute block belongs to the library, so ReleaseTLibAttr must follow the reads.
  ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_ZDispatchTestLib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  lib_->ReleaseTLibAttr(attr);

  CComBSTR name, doc;
  // Index -1 asks for the library's own name and doc string, not those of one of its types.
  ASSERT_EQ(lib_->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(name), u"ZDispatchTestLib");
  EXPECT_EQ(Str(doc), u"Dispatch test library");

  // Two dispinterfaces come first and the coclass last, so index 3 is one past the end.
  ASSERT_EQ(lib_->GetTypeInfoCount(), 3u);
  TYPEKIND kinds[3];
  for (UINT i = 0; i < 3; ++i) EXPECT_EQ(lib_->GetTypeInfoType(i, &kinds[i]), S_OK);
  EXPECT_EQ(kinds[0], TKIND_DISPATCH);
  EXPECT_EQ(kinds[1], TKIND_DISPATCH);
  EXPECT_EQ(kinds[2], TKIND_COCLASS);
  CComPtr<ITypeInfo> none;
  EXPECT_EQ(lib_->GetTypeInfo(3, &none), TYPE_E_ELEMENTNOTFOUND);
  // IDispatch is referenced by the library's types but not defined in it, so looking up its GUID
  // fails.
  EXPECT_EQ(lib_->GetTypeInfoOfGuid(IID_IDispatch, &none), TYPE_E_ELEMENTNOTFOUND);

  // IsName matches regardless of case and, on a match, overwrites the caller's buffer with the
  // stored spelling. The buffer must therefore be a writable array, not a literal.
  OLECHAR buffer[] = u"mAkEwIdGeT";
  BOOL found = FALSE;
  EXPECT_EQ(lib_->IsName(buffer, 0, &found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::u16string(buffer), u"MakeWidget");
}

// A dual interface has a dispatch view with every function from IUnknown's
// down and an interface view with its own functions as the vtable has them.
TEST_F(TypeLibrary, DualInterfaceViews) {
  CComPtr<ITypeInfo> disp = Info(IID_IGadget);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(disp->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  // 34 functions: 7 of IUnknown and IDispatch, 6 inherited from IWidget, and 21 declared on
  // IGadget.
  EXPECT_EQ(attr->cFuncs, 7 + 6 + 21);
  EXPECT_EQ(attr->cImplTypes, 1);
  disp->ReleaseTypeAttr(attr);
  EXPECT_EQ(NameOf(disp), u"IGadget");
  EXPECT_EQ(NameOf(BaseOf(disp)), u"IDispatch");

  FUNCDESC* fd = nullptr;
  // Index 0 is IUnknown's first method, marked restricted so that late-bound callers do not offer
  // it.
  ASSERT_EQ(disp->GetFuncDesc(0, &fd), S_OK);
  EXPECT_EQ(fd->memid, 0x60000000);
  EXPECT_TRUE(fd->wFuncFlags & FUNCFLAG_FRESTRICTED);
  ASSERT_EQ(disp->GetFuncDesc(7, &fd), S_OK);  // IWidget's first: put_Name
  EXPECT_EQ(fd->memid, 0x60020000);
  EXPECT_EQ(fd->invkind, INVOKE_PROPERTYPUT);

  // TakeBstr in its dispatch form: the [retval] is the result.
  ASSERT_EQ(disp->GetFuncDesc(7 + 6 + 1, &fd), S_OK);
  // Index 14 is IGadget's second own function. In its dispatch form the HRESULT and the
  // out-pointer are gone, leaving one parameter and a BSTR result.
  EXPECT_EQ(fd->funckind, FUNC_DISPATCH);
  EXPECT_EQ(fd->cParams, 1);
  EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_BSTR);
  EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
  disp->ReleaseFuncDesc(fd);

  HREFTYPE href = 0;
  // Index -1 on a dual dispinterface yields the HREFTYPE of its interface, or vtable, view.
  ASSERT_EQ(disp->GetRefTypeOfImplType(static_cast<UINT>(-1), &href), S_OK);
  CComPtr<ITypeInfo> itf;
  ASSERT_EQ(disp->GetRefTypeInfo(href, &itf), S_OK);
  ASSERT_EQ(itf->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  // The interface view lists only its 21 own functions, while its vtable size counts all 34 slots,
  // e.g. 272 bytes with 8-byte pointers.
  EXPECT_EQ(attr->cFuncs, 21);
  EXPECT_EQ(attr->cbSizeVft, (7 + 6 + 21) * sizeof(void*));
  ASSERT_EQ(itf->GetFuncDesc(1, &fd), S_OK);  // TakeBstr as the vtable has it
  EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
  // Slot 14 (7 + 6 + 1) times the pointer size, e.g. 112 bytes with 8-byte pointers; the cast
  // matches oVft's SHORT type.
  EXPECT_EQ(fd->oVft, static_cast<SHORT>((7 + 6 + 1) * sizeof(void*)));
  // The vtable form keeps the BSTR in-parameter, adds the BSTR* marked out and retval, and returns
  // the HRESULT.
  EXPECT_EQ(fd->cParams, 2);
  EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
  EXPECT_EQ(fd->lprgelemdescParam[1].tdesc.vt, VT_PTR);
  EXPECT_EQ(fd->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_BSTR);
  EXPECT_EQ(fd->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);

  // The interface views chain down to IUnknown.
  CComPtr<ITypeInfo> widget = BaseOf(itf);
  EXPECT_EQ(NameOf(widget), u"IWidget");
  ASSERT_EQ(widget->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  EXPECT_EQ(attr->cFuncs, 6);
  // IWidget's interface view inherits IDispatch's, which in turn inherits IUnknown's.
  CComPtr<ITypeInfo> dispatch = BaseOf(widget);
  EXPECT_EQ(NameOf(dispatch), u"IDispatch");
  EXPECT_EQ(NameOf(BaseOf(dispatch)), u"IUnknown");
}

TEST_F(TypeLibrary, ParametersDefaultsAndReferencedTypes) {
  CComPtr<ITypeInfo> disp = Info(IID_IGadget);
  MEMBERID describe = 0;
  LPOLESTR name = const_cast<LPOLESTR>(u"DESCRIBE");
  // GetIDsOfNames matches regardless of case, so the upper-case spelling finds Describe.
  ASSERT_EQ(disp->GetIDsOfNames(&name, 1, &describe), S_OK);
  EXPECT_EQ(describe, 0x60030010);

  BSTR names[8] = {};
  UINT count = 0;
  // GetNames fills at most 8 BSTRs, the function's name first and then its parameters' names; the
  // caller frees each one.
  ASSERT_EQ(disp->GetNames(describe, names, 8, &count), S_OK);
  std::vector<std::u16string> got;
  for (UINT i = 0; i < count; ++i) {
    got.emplace_back(names[i], SysStringLen(names[i]));
    SysFreeString(names[i]);
  }
  EXPECT_EQ(got, (std::vector<std::u16string>{u"Describe", u"a", u"b", u"c", u"d"}));

  FUNCDESC* fd = nullptr;
  // Index 29 is IGadget's 17th own function.
  ASSERT_EQ(disp->GetFuncDesc(7 + 6 + 16, &fd), S_OK);
  ASSERT_EQ(fd->memid, describe);
  ASSERT_EQ(fd->cParams, 4);
  EXPECT_EQ(fd->cParamsOpt, 1);  // d: optional without a default
  const PARAMDESC& b = fd->lprgelemdescParam[1].paramdesc;
  EXPECT_EQ(b.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT);
  // pparamdescex holds a default only with PARAMFLAG_FHASDEFAULT: b's default is the integer 7 and
  // c's is the string dflt.
  EXPECT_EQ(b.pparamdescex->varDefaultValue.vt, VT_I4);
  EXPECT_EQ(b.pparamdescex->varDefaultValue.lVal, 7);
  const VARIANT& c = fd->lprgelemdescParam[2].paramdesc.pparamdescex->varDefaultValue;
  EXPECT_EQ(c.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(c.bstrVal), u"dflt");
  EXPECT_EQ(fd->lprgelemdescParam[3].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOPT);

  // MakeWidget returns IWidget*: a pointer to a type of the library.
  ASSERT_EQ(disp->GetFuncDesc(7 + 6 + 19, &fd), S_OK);
  // A VT_PTR to VT_USERDEFINED: the inner TYPEDESC's hreftype names the pointee, which the same
  // ITypeInfo resolves.
  ASSERT_EQ(fd->elemdescFunc.tdesc.vt, VT_PTR);
  ASSERT_EQ(fd->elemdescFunc.tdesc.lptdesc->vt, VT_USERDEFINED);
  CComPtr<ITypeInfo> target;
  ASSERT_EQ(disp->GetRefTypeInfo(fd->elemdescFunc.tdesc.lptdesc->hreftype, &target), S_OK);
  EXPECT_EQ(NameOf(target), u"IWidget");

  CComBSTR doc;
  // MEMBERID_NIL asks for the type's own doc string; a member id the type lacks gives
  // TYPE_E_ELEMENTNOTFOUND.
  ASSERT_EQ(disp->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(doc), u"A widget that takes every type");
  EXPECT_EQ(disp->GetDocumentation(0x12345, nullptr, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(TypeLibrary, CoclassAndContainingLibrary) {
  CComPtr<ITypeInfo> coclass = Info(CLSID_Gadget);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  // FCANCREATE marks the coclass as creatable; its one implemented interface is flagged as its
  // default.
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
  EXPECT_EQ(attr->cImplTypes, 1);
  INT flags = 0;
  EXPECT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  EXPECT_EQ(NameOf(BaseOf(coclass)), u"IGadget");

  CComPtr<ITypeLib> container;
  UINT index = 99;
  // IGadget is the library's second type, so its index is 1, and its container is the very object
  // the fixture loaded.
  ASSERT_EQ(Info(IID_IGadget)->GetContainingTypeLib(&container, &index), S_OK);
  EXPECT_EQ(container.p, lib_.p);
  EXPECT_EQ(index, 1u);
}

TEST_F(TypeLibrary, TypeInformationHoldsItsLibrary) {
  // While it lives, an ITypeInfo holds one reference to its library, and it gives the reference
  // back when released at the end of the block.
  const ULONG before = ztest::RefCount(lib_);
  {
    CComPtr<ITypeInfo> info = Info(IID_IWidget);
    EXPECT_EQ(ztest::RefCount(lib_), before + 1);
  }
  EXPECT_EQ(ztest::RefCount(lib_), before);
}

// The data is read as outside input: damaged data is refused, never read past.
TEST(TypeLibraryData, DamagedDataIsRefused) {
  // A private copy of the embedded bytes, so the loops below can damage copies without touching
  // the data other tests load.
  const std::vector<unsigned char> good(ZDispatchTestLib_TypeLibData,
                                        ZDispatchTestLib_TypeLibData + ZDispatchTestLib_TypeLibSize);
  ITypeLib* lib = nullptr;
  std::vector<unsigned char> data = good;
  // A changed first byte is refused as an unknown format.
  data[0] = 'X';
  EXPECT_EQ(LoadTypeLibFromMemory(data.data(), data.size(), &lib), TYPE_E_UNSUPFORMAT);
  EXPECT_EQ(LoadTypeLibFromMemory(nullptr, 0, &lib), E_INVALIDARG);

  // Every prefix, from empty to one byte short, is refused, and the out pointer stays null.
  for (std::size_t size = 0; size < good.size(); ++size) {
    std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    ASSERT_NE(LoadTypeLibFromMemory(cut.data(), cut.size(), &lib), S_OK) << "accepted " << size << " bytes";
    ASSERT_EQ(lib, nullptr);
  }
  std::vector<unsigned char> longer = good;
  // A single trailing byte is refused too: the size must match what the data describes.
  longer.push_back(0);
  EXPECT_EQ(LoadTypeLibFromMemory(longer.data(), longer.size(), &lib), TYPE_E_INVDATAREAD);

  // Any single damaged byte: refused, or a library that can be walked whole.
  for (std::size_t i = 0; i < good.size(); ++i) {
    data = good;
    // XOR with a fixed mask changes several bits of byte i.
    data[i] ^= 0xA5;
    // A refused load is enough; a load that succeeds must survive every read below.
    if (LoadTypeLibFromMemory(data.data(), data.size(), &lib) != S_OK) continue;
    for (UINT t = 0; t < lib->GetTypeInfoCount(); ++t) {
      CComPtr<ITypeInfo> info;
      ASSERT_EQ(lib->GetTypeInfo(t, &info), S_OK);
      TYPEATTR* attr = nullptr;
      ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
      for (UINT f = 0; f < attr->cFuncs; ++f) {
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(info->GetFuncDesc(f, &fd), S_OK);
        for (SHORT p = 0; p < fd->cParams; ++p) {
          // Follows each parameter's pointer chain down to its first non-pointer TYPEDESC, reading
          // every nested descriptor on the way.
          for (const TYPEDESC* d = &fd->lprgelemdescParam[p].tdesc; d->vt == VT_PTR; d = d->lptdesc) {
          }
        }
      }
      // Every implemented or inherited type must resolve to an ITypeInfo.
      for (UINT k = 0; k < attr->cImplTypes; ++k) {
        HREFTYPE href;
        CComPtr<ITypeInfo> base;
        ASSERT_EQ(info->GetRefTypeOfImplType(k, &href), S_OK);
        EXPECT_EQ(info->GetRefTypeInfo(href, &base), S_OK);
      }
    }
    // lib is a raw pointer, so it is released by hand; resetting it lets the next load's result be
    // checked afresh.
    lib->Release();
    lib = nullptr;
  }
}

}  // namespace
