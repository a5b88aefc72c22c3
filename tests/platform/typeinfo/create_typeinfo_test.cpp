// Type descriptions built in memory (CreateTypeLib2, ICreateTypeInfo), read
// back as the reflection objects read the component's own type library, and
// the system library of IDispatch that they derive from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

namespace {

using ATL::CComBSTR;
using ATL::CComPtr;

// Uses the stored length rather than the terminator, so embedded nulls survive. A null BSTR
// becomes an empty string.
std::u16string Str(const CComBSTR& b) { return b.m_str ? std::u16string(b.m_str, b.Length()) : std::u16string(); }

const GUID kNodeGuid = {0x1B2C3D4E, 0x5F60, 0x4718, {0x89, 0x9A, 0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0x01}};

// Failures here are recorded as non-fatal expectations, and a library that does not load yields a
// null pointer. Callers must check the result before they use it.
CComPtr<ITypeInfo> SystemDispatch() {
  CComPtr<ITypeLib> stdole;
  EXPECT_EQ(LoadTypeLib(u"stdole32.tlb", &stdole), S_OK);
  CComPtr<ITypeInfo> dispatch;
  if (stdole) {
    EXPECT_EQ(stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatch), S_OK);
  }
  return dispatch;
}

// One function as a test describes it.
struct Member {
  std::u16string name;
  MEMBERID memid;
  INVOKEKIND invkind;
  VARTYPE result;
  std::vector<VARTYPE> params;
  // The function's name, then one name for each parameter. AddNote, for example, has one parameter
  // and two names.
  std::vector<std::u16string> names;  // what SetFuncAndParamNames gets
};

// Every parameter is marked as input and every member is a dispatch member with stdcall. The
// params vector must outlive AddFuncDesc; an empty one is passed as a null array. If adding fails,
// no names are set.
HRESULT AddMember(ICreateTypeInfo* type, UINT index, const Member& m) {
  std::vector<ELEMDESC> params(m.params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    params[i].tdesc.vt = m.params[i];
    params[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
  }
  FUNCDESC desc{};
  desc.memid = m.memid;
  desc.funckind = FUNC_DISPATCH;
  desc.invkind = m.invkind;
  desc.callconv = CC_STDCALL;
  desc.cParams = static_cast<SHORT>(params.size());
  desc.lprgelemdescParam = params.empty() ? nullptr : params.data();
  desc.elemdescFunc.tdesc.vt = m.result;
  HRESULT hr = type->AddFuncDesc(index, &desc);
  if (FAILED(hr)) return hr;
  std::vector<LPOLESTR> names;
  // The pointers point into m.names, which outlives the call. The const_cast only fits the
  // non-const LPOLESTR type.
  for (const auto& n : m.names) names.push_back(const_cast<LPOLESTR>(n.c_str()));
  return type->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size()));
}

// A name longer than lookups fold in place.
std::u16string Repeated(std::u16string_view part, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}
// 18 characters repeated 5 times gives 90 non-ASCII characters, so case folding has to go beyond
// ASCII and beyond any small buffer that a lookup folds into.
const std::u16string kLongName = Repeated(u"СведенияОбОтгрузке", 5);

const std::vector<Member>& NodeMembers() {
  // The order of the members is their function index. The first two share member id 0, as a
  // property get and its put do.
  static const std::vector<Member> members = {
      {u"Number", 0, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Number"}},
      {u"Number", 0, INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}, {u"Number"}},
      {u"Seller", 2000, INVOKE_PROPERTYGET, VT_DISPATCH, {}, {u"Seller"}},
      {u"AddLine", 6000, INVOKE_FUNC, VT_DISPATCH, {}, {u"AddLine"}},
      {u"AddNote", 5000, INVOKE_FUNC, VT_VOID, {VT_BSTR}, {u"AddNote", u"val"}},
      {u"HasProperty", 8001, INVOKE_FUNC, VT_BOOL, {VT_VARIANT}, {u"HasProperty", u"val"}},
      {kLongName, 1001, INVOKE_PROPERTYGET, VT_BSTR, {}, {kLongName}},
  };
  return members;
}

// A library with the dispatch type "Node": its creators are released before
// the description is returned, which must hold on its own.
CComPtr<ITypeInfo> BuildNode(const std::vector<Member>& members) {
  CComPtr<ICreateTypeLib2> lib;
  EXPECT_EQ(CreateTypeLib2(SYS_WIN32, u"", &lib), S_OK);
  CComPtr<ICreateTypeInfo> type;
  EXPECT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"Node"), TKIND_DISPATCH, &type), S_OK);
  EXPECT_EQ(type->SetGuid(kNodeGuid), S_OK);
  CComPtr<ITypeInfo> dispatch = SystemDispatch();
  HREFTYPE href = 0;
  EXPECT_EQ(type->AddRefTypeInfo(dispatch, &href), S_OK);
  EXPECT_EQ(type->AddImplType(0, href), S_OK);
  // Index i always equals the number of functions added so far, so each member is appended at the
  // end.
  for (UINT i = 0; i < members.size(); ++i) EXPECT_EQ(AddMember(type, i, members[i]), S_OK) << i;
  EXPECT_EQ(type->LayOut(), S_OK);
  // A second LayOut on the same type must also succeed.
  EXPECT_EQ(type->LayOut(), S_OK);
  CComPtr<ITypeInfo> info;
  // When the function returns, the creator pointers lib and type are released, so info alone must
  // keep everything the reads below need.
  EXPECT_EQ(type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info)), S_OK);
  return info;
}

TEST(CreateTypeInfo, ADispatchTypeReadsBackAsDescribed) {
  CComPtr<ITypeInfo> info = BuildNode(NodeMembers());
  ASSERT_TRUE(info);

  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->guid, kNodeGuid);
  // Seven members gives seven functions: a get and its put count separately even though they share
  // a member id.
  EXPECT_EQ(attr->cFuncs, NodeMembers().size());
  EXPECT_EQ(attr->cImplTypes, 1);
  EXPECT_EQ(attr->wTypeFlags & TYPEFLAG_FHIDDEN, 0);
  EXPECT_NE(attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE, 0);
  info->ReleaseTypeAttr(attr);

  CComBSTR typeName;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(typeName), u"Node");

  for (UINT i = 0; i < NodeMembers().size(); ++i) {
    const Member& m = NodeMembers()[i];
    SCOPED_TRACE(testing::Message() << "function " << i);
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->memid, m.memid);
    EXPECT_EQ(f->funckind, FUNC_DISPATCH);
    EXPECT_EQ(f->invkind, m.invkind);
    EXPECT_EQ(f->callconv, CC_STDCALL);
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, m.result);
    ASSERT_EQ(f->cParams, static_cast<SHORT>(m.params.size()));
    for (std::size_t k = 0; k < m.params.size(); ++k) {
      EXPECT_EQ(f->lprgelemdescParam[k].tdesc.vt, m.params[k]);
      EXPECT_EQ(f->lprgelemdescParam[k].paramdesc.wParamFlags, PARAMFLAG_FIN);
    }
    info->ReleaseFuncDesc(f);

    // A get and its put share a member id: the names are the first's.
    CComBSTR names[3];
    UINT count = 0;
    // A buffer of three holds more names than any member has; the most here is two. For the put at
    // index 1, member id 0 returns the get's names, which are the same.
    ASSERT_EQ(info->GetNames(m.memid, &names[0].m_str, 3, &count), S_OK);
    ASSERT_EQ(count, m.names.size());
    for (UINT k = 0; k < count; ++k) EXPECT_EQ(Str(names[k]), m.names[k]);
    CComBSTR name;
    ASSERT_EQ(info->GetDocumentation(m.memid, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Str(name), m.name);
  }
  FUNCDESC* none = nullptr;
  // An index equal to the count is one past the end.
  EXPECT_EQ(info->GetFuncDesc(static_cast<UINT>(NodeMembers().size()), &none), TYPE_E_ELEMENTNOTFOUND);

  // Names resolve without regard to case, as for the component's own library.
  struct Lookup {
    const char16_t* name;
    HRESULT hr;
    MEMBERID memid;
  };
  // The 90 uppercase characters match kLongName without regard to case. The 108-character name,
  // six repetitions, starts with the full long name and must still not match.
  const std::u16string longUpper = Repeated(u"СВЕДЕНИЯОБОТГРУЗКЕ", 5);
  const std::u16string longMissing = Repeated(u"СВЕДЕНИЯОБОТГРУЗКЕ", 6);
  const Lookup lookups[] = {{u"number", S_OK, 0},
                            {u"ADDNOTE", S_OK, 5000},
                            {u"HasProperty", S_OK, 8001},
                            {longUpper.c_str(), S_OK, 1001},
                            {longMissing.c_str(), DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
                            {u"Missing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
  for (const Lookup& l : lookups) {
    LPOLESTR name = const_cast<LPOLESTR>(l.name);
    // Preset so the test can see that a failed lookup writes DISPID_UNKNOWN instead of leaving the
    // old value.
    MEMBERID memid = 12345;
    EXPECT_EQ(info->GetIDsOfNames(&name, 1, &memid), l.hr) << "expected member " << l.memid;
    EXPECT_EQ(memid, l.memid);
  }
  // Further names are the member's parameters, by position.
  LPOLESTR withParameter[] = {const_cast<LPOLESTR>(u"addnote"), const_cast<LPOLESTR>(u"VAL")};
  MEMBERID memids[2] = {};
  // The second name resolves to the parameter's position in AddNote, so "VAL" gives 0.
  EXPECT_EQ(info->GetIDsOfNames(withParameter, 2, memids), S_OK);
  EXPECT_EQ(memids[0], 5000);
  EXPECT_EQ(memids[1], 0);

  // The implemented type is the system's IDispatch.
  HREFTYPE href = 0;
  // Implemented type 0 leads, through its reference handle, back to IDispatch in the system
  // library. Index 1 does not exist.
  ASSERT_EQ(info->GetRefTypeOfImplType(0, &href), S_OK);
  CComPtr<ITypeInfo> base;
  ASSERT_EQ(info->GetRefTypeInfo(href, &base), S_OK);
  TYPEATTR* baseAttr = nullptr;
  ASSERT_EQ(base->GetTypeAttr(&baseAttr), S_OK);
  EXPECT_EQ(baseAttr->guid, IID_IDispatch);
  base->ReleaseTypeAttr(baseAttr);
  CComBSTR baseName;
  ASSERT_EQ(base->GetDocumentation(MEMBERID_NIL, &baseName, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(baseName), u"IDispatch");
  EXPECT_EQ(info->GetRefTypeOfImplType(1, &href), TYPE_E_ELEMENTNOTFOUND);

  CComPtr<ITypeLib> containing;
  UINT index = 99;
  // The library from which the type was built holds only that type, at index 0.
  ASSERT_EQ(info->GetContainingTypeLib(&containing, &index), S_OK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(containing->GetTypeInfoCount(), 1u);
  TLIBATTR* libAttr = nullptr;
  ASSERT_EQ(containing->GetLibAttr(&libAttr), S_OK);
  EXPECT_EQ(libAttr->syskind, SYS_WIN32);
  containing->ReleaseTLibAttr(libAttr);

  // Its members have no vtable slots: Invoke through it never calls the instance.
  int notAnObject = 0;
  // The address of an int stands in for the instance. Invoke must fail with DISP_E_MEMBERNOTFOUND
  // before it uses that address in any way.
  DISPPARAMS none_args{};
  ATL::CComVariant result;
  EXPECT_EQ(info->Invoke(&notAnObject, 0, DISPATCH_PROPERTYGET, &none_args, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

TEST(CreateTypeInfo, ADescriptionKeepsWhatItHadWhenTaken) {
  CComPtr<ICreateTypeLib2> lib;
  ASSERT_EQ(CreateTypeLib2(SYS_WIN32, u"", &lib), S_OK);
  CComPtr<ICreateTypeInfo> type;
  ASSERT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"Node"), TKIND_DISPATCH, &type), S_OK);
  ASSERT_EQ(AddMember(type, 0, NodeMembers()[0]), S_OK);
  CComPtr<ITypeInfo> before;
  ASSERT_EQ(type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&before)), S_OK);
  // Inserted ahead of the first: indexes are positions.
  ASSERT_EQ(AddMember(type, 0, NodeMembers()[2]), S_OK);
  // before was taken when there was one function. Inserting Seller at index 0 moves Number to
  // index 1 in later descriptions only.
  CComPtr<ITypeInfo> after;
  ASSERT_EQ(type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&after)), S_OK);

  TYPEATTR* attr = nullptr;
  ASSERT_EQ(before->GetTypeAttr(&attr), S_OK);
  // The earlier description still reports one function and no implemented types, because it keeps
  // the state it had when it was taken.
  EXPECT_EQ(attr->cFuncs, 1);
  EXPECT_EQ(attr->cImplTypes, 0);  // no AddImplType
  before->ReleaseTypeAttr(attr);
  FUNCDESC* first = nullptr;
  ASSERT_EQ(after->GetFuncDesc(0, &first), S_OK);
  EXPECT_EQ(first->memid, 2000);
  after->ReleaseFuncDesc(first);

  // The library answers for the same types.
  CComPtr<ITypeLib> asLib;
  // The library creator also answers ITypeLib, and it reports the same type by index.
  ASSERT_EQ(lib->QueryInterface(IID_ITypeLib, reinterpret_cast<void**>(&asLib)), S_OK);
  CComBSTR name;
  ASSERT_EQ(asLib->GetDocumentation(0, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(name), u"Node");
}

TEST(CreateTypeInfo, Stdole32DescribesIDispatch) {
  CComPtr<ITypeLib> stdole;
  // The name is matched without regard to case, so the uppercase spelling loads the same library.
  ASSERT_EQ(LoadTypeLib(u"STDOLE32.TLB", &stdole), S_OK);
  CComPtr<ITypeInfo> dispatch;
  ASSERT_EQ(stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatch), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IDispatch);
  // Four functions: IDispatch's own methods.
  EXPECT_EQ(attr->cFuncs, 4);
  dispatch->ReleaseTypeAttr(attr);
  CComBSTR name;
  ASSERT_EQ(dispatch->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(name), u"IDispatch");
  // Loaded again (a path may name it): the same library, each load a reference of its own.
  CComPtr<ITypeLib> again;
  // A full path that ends in the same file name gives the same library object, so the pointers are
  // equal. Each load holds its own reference, which each CComPtr releases.
  ASSERT_EQ(LoadTypeLib(u"C:\\Windows\\System32\\stdole32.tlb", &again), S_OK);
  EXPECT_EQ(again.p, stdole.p);

  // Preset to a non-null value so the test can see a failed load clear it.
  ITypeLib* other = reinterpret_cast<ITypeLib*>(1);
  EXPECT_EQ(LoadTypeLib(u"other.tlb", &other), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(LoadTypeLib(nullptr, &other), E_INVALIDARG);
  EXPECT_EQ(LoadTypeLib(u"stdole32.tlb", nullptr), E_INVALIDARG);
}

TEST(CreateTypeInfo, BadInputFailsWithoutHarm) {
  ICreateTypeLib2* noLib = nullptr;
  EXPECT_EQ(CreateTypeLib2(SYS_WIN32, u"", nullptr), E_POINTER);
  EXPECT_EQ(CreateTypeLib2(SYS_WIN32, nullptr, &noLib), E_INVALIDARG);
  // A SYSKIND of 7 is outside the values that are accepted.
  EXPECT_EQ(CreateTypeLib2(static_cast<SYSKIND>(7), u"", &noLib), E_INVALIDARG);
  EXPECT_EQ(noLib, nullptr);

  CComPtr<ICreateTypeLib2> lib;
  // A file name is accepted even though saving is not implemented.
  ASSERT_EQ(CreateTypeLib2(SYS_WIN32, u"unused.tlb", &lib), S_OK);
  CComPtr<ICreateTypeInfo> type;
  ASSERT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"Node"), TKIND_DISPATCH, &type), S_OK);
  ICreateTypeInfo* other = nullptr;
  // "node" conflicts with the existing "Node" because type names are compared without regard to
  // case.
  EXPECT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"node"), TKIND_DISPATCH, &other), TYPE_E_NAMECONFLICT);
  EXPECT_EQ(lib->CreateTypeInfo(nullptr, TKIND_DISPATCH, &other), E_INVALIDARG);
  EXPECT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"X"), TKIND_DISPATCH, nullptr), E_POINTER);
  // Only dispatch types can be created. Record types give E_NOTIMPL and leave the output null.
  EXPECT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"X"), TKIND_RECORD, &other), E_NOTIMPL);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(lib->SaveAllChanges(), E_NOTIMPL);

  // This is the only good function, at index 0. Each failure below must leave it and its names
  // unchanged.
  ASSERT_EQ(AddMember(type, 0, NodeMembers()[4]), S_OK);  // "AddNote", one parameter

  // A valid dispatch function with no parameters. with() copies it and changes a single field, so
  // each case below is wrong in one way only.
  FUNCDESC good{};
  good.funckind = FUNC_DISPATCH;
  good.invkind = INVOKE_FUNC;
  good.callconv = CC_STDCALL;
  good.elemdescFunc.tdesc.vt = VT_VOID;
  auto with = [&](auto change) {
    FUNCDESC d = good;
    change(d);
    return d;
  };
  ELEMDESC voidParam{};
  voidParam.tdesc.vt = VT_VOID;
  // A VT_PTR parameter whose pointed-to type is a null TYPEDESC pointer.
  TYPEDESC* dangling = nullptr;
  ELEMDESC nullPointer{};
  nullPointer.tdesc.vt = VT_PTR;
  nullPointer.tdesc.lptdesc = dangling;
  struct AddCase {
    const char* what;
    UINT index;
    FUNCDESC desc;
    HRESULT hr;
  };
  // With one function present, index 1 is a valid place to append, so the cases at index 1 fail
  // only because of their description. Index 2 is past the end.
  const AddCase adds[] = {
      {"index past the end", 2, good, TYPE_E_ELEMENTNOTFOUND},
      {"not a dispatch member", 1, with([](FUNCDESC& d) { d.funckind = FUNC_PUREVIRTUAL; }), TYPE_E_BADMODULEKIND},
      {"unknown invocation kind", 1, with([](FUNCDESC& d) { d.invkind = static_cast<INVOKEKIND>(3); }), E_INVALIDARG},
      {"negative parameter count", 1, with([](FUNCDESC& d) { d.cParams = -1; }), E_INVALIDARG},
      {"parameters without their array", 1, with([](FUNCDESC& d) { d.cParams = 2; }), E_INVALIDARG},
      {"a void parameter", 1, with([&](FUNCDESC& d) { d.cParams = 1;
         d.lprgelemdescParam = &voidParam; }),
       E_INVALIDARG},
      {"a pointer to nothing", 1, with([&](FUNCDESC& d) { d.cParams = 1;
         d.lprgelemdescParam = &nullPointer; }),
       E_INVALIDARG},
      {"a result of no type", 1, with([](FUNCDESC& d) { d.elemdescFunc.tdesc.vt = 0x7F; }), E_INVALIDARG},
  };
  for (const AddCase& c : adds) {
    FUNCDESC d = c.desc;
    EXPECT_EQ(type->AddFuncDesc(c.index, &d), c.hr) << c.what;
  }
  EXPECT_EQ(type->AddFuncDesc(0, nullptr), E_INVALIDARG);

  LPOLESTR three[] = {const_cast<LPOLESTR>(u"AddNote"), const_cast<LPOLESTR>(u"val"),
                      const_cast<LPOLESTR>(u"extra")};
  LPOLESTR withNull[] = {const_cast<LPOLESTR>(u"AddNote"), nullptr};
  // Only function 0 exists. With one parameter, AddNote accepts from 1 to 2 names; zero names,
  // three names, a null entry or a null array are all refused.
  EXPECT_EQ(type->SetFuncAndParamNames(1, three, 1), TYPE_E_ELEMENTNOTFOUND);  // no function 1
  EXPECT_EQ(type->SetFuncAndParamNames(0, three, 3), E_INVALIDARG);           // more names than params + 1
  EXPECT_EQ(type->SetFuncAndParamNames(0, withNull, 2), E_INVALIDARG);
  EXPECT_EQ(type->SetFuncAndParamNames(0, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(type->SetFuncAndParamNames(0, three, 0), E_INVALIDARG);

  HREFTYPE href = 0;
  EXPECT_EQ(type->AddRefTypeInfo(nullptr, &href), E_INVALIDARG);
  CComPtr<ITypeInfo> dispatch = SystemDispatch();
  EXPECT_EQ(type->AddRefTypeInfo(dispatch, nullptr), E_INVALIDARG);
  CComPtr<ITypeInfo> own;
  ASSERT_EQ(type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&own)), S_OK);
  // Only types from the system library can be referenced; the type's own description is refused.
  EXPECT_EQ(type->AddRefTypeInfo(own, &href), E_NOTIMPL);  // only the system's types
  ASSERT_EQ(type->AddRefTypeInfo(dispatch, &href), S_OK);
  EXPECT_EQ(type->AddImplType(1, href), TYPE_E_ELEMENTNOTFOUND);
  // A handle that AddRefTypeInfo did not return is refused, and a second implemented type is
  // refused as well.
  EXPECT_EQ(type->AddImplType(0, href + 12345), E_INVALIDARG);
  ASSERT_EQ(type->AddImplType(0, href), S_OK);
  EXPECT_EQ(type->AddImplType(0, href), E_INVALIDARG);  // one implemented type

  // Type flags and variables are not implemented.
  EXPECT_EQ(type->SetTypeFlags(0), E_NOTIMPL);
  EXPECT_EQ(type->AddVarDesc(0, nullptr), E_NOTIMPL);
  EXPECT_EQ(type->QueryInterface(IID_ITypeInfo, nullptr), E_POINTER);

  // What failed left nothing behind: the one good function stands, named.
  CComPtr<ITypeInfo> info;
  // LayOut still succeeds after all the refused calls, and the read-back shows one function, one
  // implemented type and AddNote's parameter name.
  ASSERT_EQ(type->LayOut(), S_OK);
  ASSERT_EQ(type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info)), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, 1);
  EXPECT_EQ(attr->cImplTypes, 1);
  info->ReleaseTypeAttr(attr);
  CComBSTR names[2];
  UINT count = 0;
  ASSERT_EQ(info->GetNames(5000, &names[0].m_str, 2, &count), S_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Str(names[1]), u"val");
}

// A get and a put share a DISPID and a name, and two members may share a
// name: the first in order answers, as with any library.
TEST(CreateTypeInfo, SharedNamesResolveToTheFirst) {
  // Members 0 and 1 share id 0, and members 2 and 3 share id 1000. All four have the same name.
  CComPtr<ITypeInfo> info = BuildNode({
      {u"Name", 0, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Name"}},
      {u"Name", 0, INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}, {u"Name"}},
      {u"Name", 1000, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Name"}},
      {u"Name", 1000, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Name"}},
  });
  ASSERT_TRUE(info);
  LPOLESTR name = const_cast<LPOLESTR>(u"NAME");
  MEMBERID memid = -1;
  // "NAME" matches all four names without regard to case, and the first in order answers with 0.
  EXPECT_EQ(info->GetIDsOfNames(&name, 1, &memid), S_OK);
  EXPECT_EQ(memid, 0);
  CComBSTR doc;
  EXPECT_EQ(info->GetDocumentation(1000, &doc, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(doc), u"Name");
}

}  // namespace
