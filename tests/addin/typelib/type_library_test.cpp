/*
 * Checks the component's type library as loaded from its compiled data. It checks the library id
 * and version, and that each non-coclass type is a dispatch interface whose vtable counterpart
 * carries the dual, oleautomation and nonextensible flags. It also checks the exact set of types
 * marked hidden. Each test walks every type info by index, copies what it needs from TYPEATTR,
 * releases the block right away, and names a type by its documentation name for messages and set
 * comparisons.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

// The component's type library loads from its compiled data, version 1.0.
TEST(ComponentTypeLibrary, LoadsAsVersionOneZero) {
  ATL::CComPtr<ITypeLib> lib;
  ASSERT_EQ(AddInZendraAPILib_LoadTypeLib(&lib), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_AddInZendraAPILib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  // The block from GetLibAttr belongs to the library and must go back through ReleaseTLibAttr.
  lib->ReleaseTLibAttr(attr);
}

// Every interface is dual, oleautomation and nonextensible: the dispatch view
// and the vtable view behind it both carry the flags.
TEST(ComponentTypeLibrary, EveryInterfaceIsDualOleAutomationNonExtensible) {
  ATL::CComPtr<ITypeLib> lib;
  ASSERT_EQ(AddInZendraAPILib_LoadTypeLib(&lib), S_OK);
  int interfaces = 0;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ATL::CComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfo(i, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The kind and flags are copied out so the attribute block is released before any assertion
    // can return early.
    const TYPEKIND kind = attr->typekind;
    const WORD flags = attr->wTypeFlags;
    info->ReleaseTypeAttr(attr);
    // Coclasses are skipped, so every other type must be a dispatch interface.
    if (kind == TKIND_COCLASS) continue;
    ++interfaces;
    BSTR raw = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &raw, nullptr, nullptr, nullptr), S_OK);
    ATL::CComBSTR name;
    // Attach hands the BSTR from GetDocumentation to the CComBSTR, which then frees it.
    name.Attach(raw);
    const std::u16string label(name.m_str, name.Length());
    // Narrowed unit by unit only for gtest messages, which suits ASCII type names.
    const std::string shown(label.begin(), label.end());
    ASSERT_EQ(kind, TKIND_DISPATCH) << shown;
    EXPECT_EQ(flags & (TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE), TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE) << shown;

    HREFTYPE vtable = 0;
    // Index -1 on a dual dispatch interface refers to its vtable interface, which must carry all
    // three flags as well.
    ASSERT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable), S_OK) << shown;
    ATL::CComPtr<ITypeInfo> itf;
    ASSERT_EQ(info->GetRefTypeInfo(vtable, &itf), S_OK) << shown;
    ASSERT_EQ(itf->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE) << shown;
    constexpr WORD kAll = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FNONEXTENSIBLE;
    EXPECT_EQ(attr->wTypeFlags & kAll, kAll) << shown;
    itf->ReleaseTypeAttr(attr);
  }
  // A floor on the count, so the test cannot pass over a library that loaded only a few
  // interfaces.
  EXPECT_GE(interfaces, 15);
}

// Exactly the helper and diagnostic interfaces are hidden from the host's
// type browsers.
TEST(ComponentTypeLibrary, HidesTheHelperAndDiagnosticInterfaces) {
  ATL::CComPtr<ITypeLib> lib;
  ASSERT_EQ(AddInZendraAPILib_LoadTypeLib(&lib), S_OK);
  std::set<std::u16string> hidden;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ATL::CComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfo(i, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // Coclasses count as shown whatever their flags, so only hidden interfaces are collected.
    const bool shown = attr->typekind == TKIND_COCLASS || (attr->wTypeFlags & TYPEFLAG_FHIDDEN) == 0;
    info->ReleaseTypeAttr(attr);
    if (shown) continue;
    ATL::CComBSTR name;
    // &name on a CComBSTR serves as the out-parameter, and the set copies the name by its explicit
    // length.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    hidden.emplace(name.m_str, name.Length());
  }
  EXPECT_EQ(hidden, (std::set<std::u16string>{u"ICertificateVerificationTask", u"IHttpTransport", u"IHttpRequest",
                                              u"IHttpContentFactory", u"IHttpContent", u"IHttpResponse", u"IHttpHeader",
                                              u"IDebugTool", u"IDebugToolCreator", u"IVerifiedCertificateInfo",
                                              u"IVerificationInfo"}));
}
