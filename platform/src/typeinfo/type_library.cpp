/*
 * Turns a checked RawLibrary into ITypeLib and ITypeInfo objects, and loads such libraries from
 * memory. TypeLibrary::Build makes one Function per raw function, each holding a vtable FUNCDESC
 * and a dispatch FUNCDESC, then makes the TypeView objects. For type index i, slot 2i holds the
 * primary view (a coclass, an interface, or a dual's dispatch view) and slot 2i+1 holds a dual's
 * interface view. An HREFTYPE is such a slot number, and kSystemHref redirects it to the system
 * library. Views share the library's reference count and point into its storage.
 * LoadTypeLibFromMemory caches one library per data address, and SystemLibrary supplies IUnknown
 * and IDispatch.
 */
#include "type_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "platform/typeinfo.h"
#include "platform/typelib_format.h"

namespace zplatform::typeinfo {
namespace {

namespace fmt = typelib_format;

// Counts UTF-16 units up to the terminator. s must not be null, which the FoldName overload below
// guards against.
std::size_t Length(const OLECHAR* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// A copy of the text as a BSTR into *out when out is given; an empty text
// gives null when emptyIsNull. False when memory runs out.
bool Give(const std::u16string& text, BSTR* out, bool emptyIsNull = false) {
  // A null out means the caller did not ask for this value; that counts as success and nothing is
  // allocated.
  if (out == nullptr) return true;
  if (text.empty() && emptyIsNull) {
    *out = nullptr;
    return true;
  }
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr;
}

// Every requested string is allocated before any out pointer is written, so on E_OUTOFMEMORY the
// caller's outputs are untouched and nothing leaks. An empty name comes back as an empty BSTR,
// while an empty doc or help file comes back as null.
HRESULT GiveDocumentation(const std::u16string& name, const std::u16string& doc, DWORD helpContext,
                          const std::u16string& helpFile, BSTR* pName, BSTR* pDoc, DWORD* pHelpContext,
                          BSTR* pHelpFile) {
  BSTR n = nullptr;
  BSTR d = nullptr;
  BSTR h = nullptr;
  if (!Give(name, pName ? &n : nullptr) || !Give(doc, pDoc ? &d : nullptr, true) ||
      !Give(helpFile, pHelpFile ? &h : nullptr, true)) {
    SysFreeString(n);
    SysFreeString(d);
    SysFreeString(h);
    return E_OUTOFMEMORY;
  }
  if (pName) *pName = n;
  if (pDoc) *pDoc = d;
  if (pHelpFile) *pHelpFile = h;
  if (pHelpContext) *pHelpContext = helpContext;
  return S_OK;
}

// Counts the vtable slots inherited from base. IDispatch gives 7 (IUnknown's 3 plus its own 4),
// IUnknown gives 3, and no base gives 0. A type index gives that type's own functions plus what it
// inherits. For example, if base is type 2 with 5 functions deriving from the IDispatch marker, 7
// + 5 = 12, so the first own function takes slot 12. The recursion ends because CheckLibrary
// refuses base cycles.
std::int32_t SlotsBefore(const RawLibrary& raw, std::int32_t base) {
  if (base == fmt::kBaseIDispatch) return 7;
  if (base == fmt::kBaseIUnknown) return 3;
  if (base < 0) return 0;
  const RawType& b = raw.types[static_cast<std::size_t>(base)];
  return SlotsBefore(raw, b.base) + static_cast<std::int32_t>(b.funcs.size());
}

}  // namespace

// A null text folds to an empty string.
std::u16string FoldName(const OLECHAR* text) {
  return FoldName(std::u16string(text, text ? Length(text) : 0));
}

std::u16string FoldName(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) c = FoldUnit(c);
  return out;
}

// Folds and hashes in one pass, with the same steps as HashOfFolded, so the hash agrees with the
// name tables. Up to kInline units stay in inline_. On reaching kInline, the folded prefix is
// copied into long_ and the rest is appended there. text must not be null.
FoldedName::FoldedName(const OLECHAR* text) {
  std::size_t n = 0;
  std::uint64_t hash = kNameHashStart;
  for (; text[n] != 0; ++n) {
    if (n == kInline) {
      long_.assign(inline_, kInline);
      for (; text[n] != 0; ++n) {
        const char16_t folded = FoldUnit(text[n]);
        long_.push_back(folded);
        hash = NameHashStep(hash, folded);
      }
      data_ = long_.data();
      break;
    }
    const char16_t folded = FoldUnit(text[n]);
    inline_[n] = folded;
    hash = NameHashStep(hash, folded);
  }
  size_ = n;
  hash_ = hash;
}

// ---- TypeView ----

STDMETHODIMP TypeView::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
    *ppv = static_cast<ITypeInfo*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// A view has no count of its own and lives as long as its library, so each reference to a view
// keeps the whole library alive.
STDMETHODIMP_(ULONG) TypeView::AddRef() { return lib_->AddRef(); }
STDMETHODIMP_(ULONG) TypeView::Release() { return lib_->Release(); }

// Hands out the view's own TYPEATTR; ReleaseTypeAttr does nothing because the memory belongs to
// the view.
STDMETHODIMP TypeView::GetTypeAttr(TYPEATTR** ppTypeAttr) {
  if (ppTypeAttr == nullptr) return E_INVALIDARG;
  *ppTypeAttr = &attr_;
  return S_OK;
}

STDMETHODIMP TypeView::GetTypeComp(ITypeComp** ppTComp) {
  if (ppTComp) *ppTComp = nullptr;
  return E_NOTIMPL;
}

// The dispatch view returns the dispatch form, which hides a retval and replaces an HRESULT
// result. The interface view returns the vtable form. Both point into Function objects the library
// owns.
STDMETHODIMP TypeView::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) {
  if (ppFuncDesc == nullptr) return E_INVALIDARG;
  if (index >= funcs_.size()) return TYPE_E_ELEMENTNOTFOUND;
  const Function* f = funcs_[index];
  *ppFuncDesc = const_cast<FUNCDESC*>(dispatchForm_ ? &f->disp : &f->iface);
  return S_OK;
}

STDMETHODIMP TypeView::GetVarDesc(UINT, VARDESC** ppVarDesc) {
  if (ppVarDesc == nullptr) return E_INVALIDARG;
  return TYPE_E_ELEMENTNOTFOUND;
}

// Takes the first function in funcs_ order with this memid and returns its name, then its
// parameter names, up to cMaxNames. For example, a function with parameters a and b and cMaxNames
// 2 yields the function's name and a. The dispatch form's cParams leaves out a retval, so that
// name is never returned there.
STDMETHODIMP TypeView::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) {
  if (rgBstrNames == nullptr || pcNames == nullptr) return E_INVALIDARG;
  *pcNames = 0;
  for (const Function* f : funcs_) {
    if (f->iface.memid != memid) continue;
    const FUNCDESC& form = dispatchForm_ ? f->disp : f->iface;
    // A type built in memory may leave parameters unnamed: the names end there.
    std::size_t named = 0;
    while (named < static_cast<std::size_t>(form.cParams) && !f->paramNames[named].empty()) ++named;
    std::size_t count = std::min<std::size_t>(cMaxNames, 1 + named);
    for (std::size_t i = 0; i < count; ++i) {
      const std::u16string& text = i == 0 ? f->name : f->paramNames[i - 1];
      // If an allocation fails, the names already given are freed and cleared, and *pcNames stays
      // 0.
      if (!Give(text, &rgBstrNames[i])) {
        for (std::size_t k = 0; k < i; ++k) {
          SysFreeString(rgBstrNames[k]);
          rgBstrNames[k] = nullptr;
        }
        return E_OUTOFMEMORY;
      }
    }
    *pcNames = static_cast<UINT>(count);
    return S_OK;
  }
  return TYPE_E_ELEMENTNOTFOUND;
}

// Index -1 asks for the partner. Only a dual's dispatch view has one: its interface view at slot
// 2i+1.
STDMETHODIMP TypeView::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) {
  if (pRefType == nullptr) return E_INVALIDARG;
  if (index == static_cast<UINT>(-1)) {
    if (!hasPartner_) return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = partner_;
    return S_OK;
  }
  if (index >= impls_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *pRefType = impls_[index].first;
  return S_OK;
}

STDMETHODIMP TypeView::GetImplTypeFlags(UINT index, INT* pImplTypeFlags) {
  if (pImplTypeFlags == nullptr) return E_INVALIDARG;
  if (index >= impls_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *pImplTypeFlags = impls_[index].second;
  return S_OK;
}

// Every id starts as DISPID_UNKNOWN, so unmatched names keep it. The member name is matched
// case-folded through the name table, and when functions share a name the first one indexed wins.
STDMETHODIMP TypeView::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) {
  if (rgszNames == nullptr || pMemId == nullptr || cNames == 0) return E_INVALIDARG;
  for (UINT i = 0; i < cNames; ++i) pMemId[i] = DISPID_UNKNOWN;
  if (rgszNames[0] == nullptr) return DISP_E_UNKNOWNNAME;
  const Function* f = FindByName(FoldedName(rgszNames[0]).hashed());
  if (f == nullptr) return DISP_E_UNKNOWNNAME;
  pMemId[0] = f->iface.memid;
  HRESULT hr = S_OK;
  // The other names are the member's parameters; their ids are their positions.
  for (UINT i = 1; i < cNames; ++i) {
    bool found = false;
    if (rgszNames[i] != nullptr) {
      const FoldedName name(rgszNames[i]);
      for (std::size_t k = 0; k < f->foldedParams.size(); ++k) {
        // foldedParams omits a retval, so a retval cannot be named. For example, for f(a, b), the
        // names f and b give f's memid and 1.
        if (f->foldedParams[k] == name.view()) {
          pMemId[i] = static_cast<MEMBERID>(k);
          found = true;
          break;
        }
      }
    }
    // One unknown parameter name makes the result DISP_E_UNKNOWNNAME, while the ids that were
    // found stay filled in.
    if (!found) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP TypeView::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                              VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  return InvokeFunction(*this, pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

STDMETHODIMP TypeView::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                        BSTR* pBstrHelpFile) {
  // MEMBERID_NIL documents the type itself, and every member reports the library's help file.
  if (memid == MEMBERID_NIL) {
    return GiveDocumentation(name_, doc_, helpContext_, lib_->helpFile(), pBstrName, pBstrDocString, pdwHelpContext,
                             pBstrHelpFile);
  }
  // The first function with the memid answers, so a property get and put sharing an id both
  // document as that one.
  for (const Function* f : funcs_) {
    if (f->iface.memid == memid) {
      return GiveDocumentation(f->name, f->doc, f->helpContext, lib_->helpFile(), pBstrName, pBstrDocString,
                               pdwHelpContext, pBstrHelpFile);
    }
  }
  return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP TypeView::GetDllEntry(MEMBERID, INVOKEKIND, BSTR* pBstrDllName, BSTR* pBstrName, WORD* pwOrdinal) {
  if (pBstrDllName) *pBstrDllName = nullptr;
  if (pBstrName) *pBstrName = nullptr;
  if (pwOrdinal) *pwOrdinal = 0;
  // No type here is a module, so no member has a DLL entry or address.
  return TYPE_E_BADMODULEKIND;
}

STDMETHODIMP TypeView::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) {
  if (ppTInfo == nullptr) return E_INVALIDARG;
  *ppTInfo = nullptr;
  // Resolve also accepts system hrefs such as IDispatch and returns a view of the system library.
  // An empty or out-of-range slot gives null and this error.
  TypeView* view = lib_->Resolve(hRefType);
  if (view == nullptr) return TYPE_E_ELEMENTNOTFOUND;
  view->AddRef();
  *ppTInfo = view;
  return S_OK;
}

STDMETHODIMP TypeView::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) {
  if (ppv) *ppv = nullptr;
  return TYPE_E_BADMODULEKIND;
}

STDMETHODIMP TypeView::CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) {
  if (ppvObj == nullptr) return E_INVALIDARG;
  *ppvObj = nullptr;
  // Only a coclass can be instantiated; it is created in process, with its type GUID as the class
  // id.
  if (attr_.typekind != TKIND_COCLASS) return TYPE_E_WRONGTYPEKIND;
  return CoCreateInstance(attr_.guid, pUnkOuter, CLSCTX_INPROC_SERVER, riid, ppvObj);
}

STDMETHODIMP TypeView::GetMops(MEMBERID, BSTR* pBstrMops) {
  if (pBstrMops == nullptr) return E_INVALIDARG;
  *pBstrMops = nullptr;
  return S_OK;
}

STDMETHODIMP TypeView::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) {
  if (ppTLib) {
    lib_->AddRef();
    *ppTLib = lib_;
  }
  // index_ is the raw type index, which is the same for both views of a dual.
  if (pIndex) *pIndex = index_;
  return S_OK;
}

STDMETHODIMP_(void) TypeView::ReleaseTypeAttr(TYPEATTR*) {}
STDMETHODIMP_(void) TypeView::ReleaseFuncDesc(FUNCDESC*) {}
STDMETHODIMP_(void) TypeView::ReleaseVarDesc(VARDESC*) {}

// Uses the same hash steps as FoldedName, applied to text that is already folded.
static std::uint64_t HashOfFolded(std::u16string_view name) {
  std::uint64_t hash = kNameHashStart;
  for (const char16_t unit : name) hash = NameHashStep(hash, unit);
  return hash;
}

// Open addressing with linear probing over a power-of-two table. The table is built more than
// twice as large as the number of names, so a free entry always exists and the loop ends. The hash
// is compared first, then the folded text.
const Function* TypeView::FindByName(const HashedName& name) const {
  if (nameTable_.empty()) return nullptr;
  const std::size_t mask = nameTable_.size() - 1;
  for (std::size_t h = static_cast<std::size_t>(name.hash) & mask;; h = (h + 1) & mask) {
    const NameEntry& e = nameTable_[h];
    if (e.index == kNoFunction) return nullptr;
    if (e.hash != name.hash) continue;
    const std::u16string& folded = funcs_[e.index]->folded;
    if (folded.size() == name.text.size() &&
        std::memcmp(folded.data(), name.text.data(), folded.size() * sizeof(char16_t)) == 0) {
      return funcs_[e.index];
    }
  }
}

// Builds the view's two lookup tables after funcs_ is complete: a name table for FindByName and a
// memid table over memidFunctions_. memidFunctions_ is only appended to, so this runs once per
// view.
void TypeView::IndexFunctions() {
  std::vector<std::pair<MEMBERID, UINT>> byMemid;
  byMemid.reserve(funcs_.size());
  if (!funcs_.empty()) {
    // The size is the smallest power of two that is at least 4 and at least twice the count: 2
    // functions give 4, and 3 give 8.
    std::size_t size = 4;
    while (size < 2 * funcs_.size()) size *= 2;
    nameTable_.assign(size, NameEntry{});
  }
  for (UINT k = 0; k < funcs_.size(); ++k) {
    // The first function of a name keeps it.
    const std::u16string& folded = funcs_[k]->folded;
    const HashedName name{folded, HashOfFolded(folded)};
    // FindByName on the partly filled table tells whether an earlier function already holds the
    // name; a later duplicate stays out of the table.
    if (FindByName(name) == nullptr) {
      std::size_t h = static_cast<std::size_t>(name.hash) & (nameTable_.size() - 1);
      while (nameTable_[h].index != kNoFunction) h = (h + 1) & (nameTable_.size() - 1);
      nameTable_[h] = NameEntry{name.hash, k};
    }
    byMemid.emplace_back(funcs_[k]->iface.memid, k);
  }
  if (byMemid.empty()) return;
  // Sorting the pairs by memid and then by position groups all functions with one memid, such as a
  // property get and put, in their original order.
  std::sort(byMemid.begin(), byMemid.end());
  // At most half full, so that a probe ends soon at a free entry.
  UINT bits = 2;
  while ((std::size_t{1} << bits) < 2 * byMemid.size()) ++bits;
  // For example, 3 functions need 2^bits of at least 6, so bits is 3, the table has 8 entries, the
  // shift is 29 and the mask is 7.
  memidShift_ = 32 - bits;
  memidMask_ = (UINT{1} << bits) - 1;
  memidTable_.assign(std::size_t{1} << bits, MemidEntry{});
  for (std::size_t i = 0; i < byMemid.size(); ++i) {
    const auto [memid, k] = byMemid[i];
    // One entry is added per function in sorted order, so index i here matches byMemid[i], and an
    // entry's first and count describe a contiguous run.
    memidFunctions_.emplace_back(static_cast<WORD>(funcs_[k]->iface.invkind), funcs_[k]);
    // Only the first function of a run makes a table entry, and its count covers the rest of the
    // run.
    if (i > 0 && byMemid[i - 1].first == memid) continue;
    UINT h = MemidHash(memid);
    while (memidTable_[h].count != 0) h = (h + 1) & memidMask_;
    MemidEntry& e = memidTable_[h];
    e.memid = memid;
    e.first = static_cast<UINT>(i);
    std::size_t end = i;
    while (end < byMemid.size() && byMemid[end].first == memid) ++end;
    e.count = static_cast<UINT>(end - i);
  }
}

// ---- TypeLibrary ----

HRESULT TypeLibrary::Create(const RawLibrary& raw, TypeLibrary* system, TypeLibrary** out) {
  *out = nullptr;
  // Build may throw std::bad_alloc from its containers or from MakeFunction when a default string
  // cannot be allocated. That becomes E_OUTOFMEMORY and the half-built library is deleted, so *out
  // is set only on success.
  auto* lib = new (std::nothrow) TypeLibrary();
  if (lib == nullptr) return E_OUTOFMEMORY;
  lib->system_ = system;
  HRESULT hr;
  try {
    hr = lib->Build(raw);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    delete lib;
    return hr;
  }
  *out = lib;
  return S_OK;
}

TypeLibrary::~TypeLibrary() {
  // Clearing frees any BSTR default allocated in MakeFunction.
  for (auto& d : defaults_) VariantClear(&d.varDefaultValue);
}

// Nested descriptors live in typeDescs_, and lptdesc points at the element just added, so growing
// typeDescs_ must leave earlier elements in place. A user-defined type becomes href 2*index, the
// type's primary slot: index 3 gives 6, which for a dual is its dispatch view.
TYPEDESC TypeLibrary::Intern(const RawTypeDesc& t) {
  TYPEDESC d{};
  d.vt = t.vt;
  if (t.vt == VT_PTR || t.vt == VT_SAFEARRAY) {
    typeDescs_.push_back(Intern(t.inner[0]));
    d.lptdesc = &typeDescs_.back();
  } else if (t.vt == VT_USERDEFINED) {
    d.hreftype = 2 * t.userType;
  }
  return d;
}

// Builds both forms of a function. The interface form keeps every parameter and the raw result at
// byte offset slot * pointer size, so slot 9 gives 72 with 8-byte pointers. The dispatch form
// hides a trailing retval and returns its pointee, or turns an HRESULT result into void. For
// example, HRESULT Get([out, retval] long* v) becomes a function with no parameters returning
// VT_I4.
std::unique_ptr<Function> TypeLibrary::MakeFunction(const RawFunc& raw, SHORT slot, bool dispatchOnly) {
  auto f = std::make_unique<Function>();
  f->name = raw.name;
  f->doc = raw.doc;
  f->helpContext = raw.helpContext;
  f->folded = FoldName(raw.name);
  f->params.resize(raw.params.size());
  SHORT optional = 0;
  for (std::size_t i = 0; i < raw.params.size(); ++i) {
    const RawParam& p = raw.params[i];
    ELEMDESC& e = f->params[i];
    e.tdesc = Intern(p.type);
    e.paramdesc.wParamFlags = p.flags;
    if (p.flags & PARAMFLAG_FHASDEFAULT) {
      // The ELEMDESC keeps a pointer to this PARAMDESCEX, so defaults_ must also keep its elements
      // in place as it grows.
      PARAMDESCEX& ex = defaults_.emplace_back();
      ex.cBytes = sizeof(PARAMDESCEX);
      VARIANT& v = ex.varDefaultValue;
      VariantInit(&v);
      if (p.defaultValue.vt == VT_BSTR) {
        v.bstrVal = SysAllocStringLen(p.defaultValue.text.data(), static_cast<UINT>(p.defaultValue.text.size()));
        if (v.bstrVal == nullptr) throw std::bad_alloc();
      } else {
        // Non-string defaults copy all 8 stored bytes into the union. vt is set only afterwards,
        // so a failed allocation above leaves the VARIANT empty for the destructor.
        std::memcpy(&v.llVal, &p.defaultValue.bits, sizeof(std::uint64_t));
      }
      v.vt = p.defaultValue.vt;
      e.paramdesc.pparamdescex = &ex;
    } else if (p.flags & PARAMFLAG_FOPT) {
      ++optional;
    }
    if (p.flags & PARAMFLAG_FRETVAL) f->hasRetval = true;
    f->paramNames.push_back(p.name);
  }
  const SHORT total = static_cast<SHORT>(raw.params.size());
  const SHORT visible = static_cast<SHORT>(total - (f->hasRetval ? 1 : 0));
  // A retval is always the last parameter (CheckFunc), so stopping one short of the total leaves
  // its name out of GetIDsOfNames.
  for (SHORT i = 0; i < visible; ++i) f->foldedParams.push_back(FoldName(raw.params[static_cast<std::size_t>(i)].name));

  FUNCDESC& d = f->iface;
  d.memid = raw.memid;
  d.lprgelemdescParam = f->params.empty() ? nullptr : f->params.data();
  d.funckind = FUNC_PUREVIRTUAL;
  d.invkind = static_cast<INVOKEKIND>(raw.invkind);
  d.callconv = CC_STDCALL;
  d.cParams = total;
  d.cParamsOpt = optional;
  d.oVft = static_cast<SHORT>(slot * static_cast<SHORT>(sizeof(void*)));
  d.elemdescFunc.tdesc = Intern(raw.result);
  d.wFuncFlags = raw.flags;

  if (dispatchOnly) {
    // A member of a dispatch interface: no slot, and both forms alike.
    d.funckind = FUNC_DISPATCH;
    d.oVft = 0;
    f->disp = d;
    return f;
  }
  FUNCDESC& x = f->disp;
  x = d;
  x.funckind = FUNC_DISPATCH;
  x.cParams = visible;
  if (f->hasRetval) {
    // CheckFunc makes the retval a pointer, so lptdesc holds the type it points to.
    x.elemdescFunc.tdesc = *f->params.back().tdesc.lptdesc;
  } else if (raw.result.vt == VT_HRESULT) {
    x.elemdescFunc.tdesc = TYPEDESC{};
    x.elemdescFunc.tdesc.vt = VT_VOID;
  }
  return f;
}

// Fills the library attributes, then the functions of every type, then the views. The views come
// last because a dual's dispatch view collects functions from its whole base chain. Coclasses get
// no functions.
HRESULT TypeLibrary::Build(const RawLibrary& raw) {
  attr_.guid = raw.libid;
  attr_.lcid = raw.lcid;
  attr_.syskind = raw.syskind;
  attr_.wMajorVerNum = raw.major;
  attr_.wMinorVerNum = raw.minor;
  attr_.wLibFlags = raw.flags;
  name_ = raw.name;
  doc_ = raw.doc;
  helpContext_ = raw.helpContext;
  helpFile_ = raw.helpFile;

  const std::size_t count = raw.types.size();
  functions_.resize(count);
  views_.resize(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const RawType& t = raw.types[i];
    // An in-memory dispatch interface has no vtable, so its functions take no slots and have only
    // the dispatch form.
    if (t.kind == kDispatchInterface) {
      if (t.funcs.size() > 0xFFFF) return TYPE_E_SIZETOOBIG;
      for (const RawFunc& f : t.funcs) functions_[i].push_back(MakeFunction(f, 0, true));
      continue;
    }
    std::int32_t first = SlotsBefore(raw, t.base);
    // Keeps the byte offset of the last slot within SHORT. With 8-byte pointers that allows at
    // most 4095 slots, inherited ones included.
    if (first + static_cast<std::int32_t>(t.funcs.size()) > 0x7FFF / static_cast<std::int32_t>(sizeof(void*))) {
      return TYPE_E_INVDATAREAD;
    }
    for (std::size_t k = 0; k < t.funcs.size(); ++k) {
      functions_[i].push_back(
          MakeFunction(t.funcs[k], static_cast<SHORT>(first + static_cast<std::int32_t>(k)), false));
    }
  }

  auto makeView = [&](std::size_t i, bool dispatchForm) {
    const RawType& t = raw.types[i];
    auto view = std::make_unique<TypeView>();
    view->lib_ = this;
    view->index_ = static_cast<UINT>(i);
    view->name_ = t.name;
    view->doc_ = t.doc;
    view->helpContext_ = t.helpContext;
    view->dispatchForm_ = dispatchForm;
    view->dispatchable_ = t.kind == fmt::kDualInterface;
    TYPEATTR& a = view->attr_;
    a.guid = t.guid;
    a.lcid = raw.lcid;
    a.memidConstructor = MEMBERID_NIL;
    a.memidDestructor = MEMBERID_NIL;
    a.cbSizeInstance = sizeof(void*);
    a.cbAlignment = alignof(void*);
    a.wMajorVerNum = t.major;
    a.wMinorVerNum = t.minor;
    a.wTypeFlags = t.flags;
    return view;
  };

  for (std::size_t i = 0; i < count; ++i) {
    const RawType& t = raw.types[i];
    if (t.kind == fmt::kCoclass) {
      auto view = makeView(i, false);
      view->attr_.typekind = TKIND_COCLASS;
      // Implemented types are referred to by their primary slot 2*index, which for a dual is its
      // dispatch view.
      for (const auto& impl : t.impls) view->impls_.push_back({2 * impl.type, impl.flags});
      view->attr_.cImplTypes = static_cast<WORD>(view->impls_.size());
      views_[2 * i] = std::move(view);
      continue;
    }
    if (t.kind == kDispatchInterface) {
      // One view, the type's own functions; IDispatch's come with its implemented type.
      auto disp = makeView(i, true);
      disp->attr_.typekind = TKIND_DISPATCH;
      disp->attr_.wTypeFlags |= TYPEFLAG_FDISPATCHABLE;
      disp->attr_.cbSizeVft = 7 * sizeof(void*);
      disp->dispatchable_ = true;
      // Only the IDispatch marker produces an implemented-type entry; an IUnknown base or no base
      // leaves cImplTypes at 0.
      if (t.base == fmt::kBaseIDispatch) disp->impls_.push_back({kHrefIDispatch, 0});
      disp->attr_.cImplTypes = static_cast<WORD>(disp->impls_.size());
      for (const auto& f : functions_[i]) disp->funcs_.push_back(f.get());
      disp->attr_.cFuncs = static_cast<WORD>(disp->funcs_.size());
      disp->IndexFunctions();
      views_[2 * i] = std::move(disp);
      continue;
    }
    // The interface (vtable) view: the interface's own functions.
    auto itf = makeView(i, false);
    itf->attr_.typekind = TKIND_INTERFACE;
    itf->attr_.wTypeFlags |= TYPEFLAG_FOLEAUTOMATION;
    if (t.kind == fmt::kDualInterface) itf->attr_.wTypeFlags |= TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
    for (const auto& f : functions_[i]) itf->funcs_.push_back(f.get());
    // A dual base is referred to through its interface view, 2b+1, because this view is a vtable
    // interface. Any other base is referred to through its only view, 2b.
    HREFTYPE base = 0;
    bool hasBase = true;
    if (t.base == fmt::kBaseIDispatch) {
      base = kHrefIDispatch;
    } else if (t.base == fmt::kBaseIUnknown) {
      base = kHrefIUnknown;
    } else if (t.base >= 0) {
      base = raw.types[static_cast<std::size_t>(t.base)].kind == fmt::kDualInterface
                 ? 2 * static_cast<HREFTYPE>(t.base) + 1
                 : 2 * static_cast<HREFTYPE>(t.base);
    } else {
      hasBase = false;
    }
    if (hasBase) itf->impls_.push_back({base, 0});
    itf->attr_.cImplTypes = static_cast<WORD>(itf->impls_.size());
    // The whole vtable: inherited slots plus the type's own functions, times the pointer size.
    itf->attr_.cbSizeVft =
        static_cast<WORD>((SlotsBefore(raw, t.base) + static_cast<std::int32_t>(t.funcs.size())) * sizeof(void*));
    itf->attr_.cFuncs = static_cast<WORD>(itf->funcs_.size());
    itf->IndexFunctions();

    // A non-dual interface keeps only this view at 2i, and slot 2i+1 stays empty.
    if (t.kind != fmt::kDualInterface) {
      views_[2 * i] = std::move(itf);
      continue;
    }
    // The dispatch view: every function from IUnknown's down.
    auto disp = makeView(i, true);
    disp->attr_.typekind = TKIND_DISPATCH;
    disp->attr_.wTypeFlags |= TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
    disp->attr_.cbSizeVft = 7 * sizeof(void*);
    disp->impls_.push_back({kHrefIDispatch, 0});
    disp->attr_.cImplTypes = 1;
    disp->hasPartner_ = true;
    // The partner is this type's interface view, which is stored at 2i+1 below.
    disp->partner_ = 2 * static_cast<HREFTYPE>(i) + 1;
    std::vector<std::size_t> chain;
    // Walks from this type to its root, inserting at the front, so chain lists the root first and
    // this type last. CheckLibrary's cycle test guarantees the walk ends.
    for (std::int32_t b = static_cast<std::int32_t>(i); b >= 0; b = raw.types[static_cast<std::size_t>(b)].base) {
      chain.insert(chain.begin(), static_cast<std::size_t>(b));
    }
    if (system_ != nullptr) {
      // System types 0 and 1 are IUnknown and IDispatch (see SystemRaw), so the dispatch view
      // starts with their seven functions. The system library itself is built without a system
      // library and skips this.
      for (std::size_t s = 0; s < 2 && s < system_->functions_.size(); ++s) {
        for (const auto& f : system_->functions_[s]) disp->funcs_.push_back(f.get());
      }
    }
    for (std::size_t b : chain) {
      for (const auto& f : functions_[b]) disp->funcs_.push_back(f.get());
    }
    // The dispatch view counts every inherited function, so it can exceed 16 bits even when each
    // type's own count does not.
    if (disp->funcs_.size() > 0xFFFF) return TYPE_E_INVDATAREAD;
    disp->attr_.cFuncs = static_cast<WORD>(disp->funcs_.size());
    disp->IndexFunctions();
    views_[2 * i] = std::move(disp);
    views_[2 * i + 1] = std::move(itf);
  }
  return S_OK;
}

TypeView* TypeLibrary::Resolve(HREFTYPE href) const {
  const TypeLibrary* lib = this;
  // With kSystemHref set, the rest of href indexes the system library's views. Inside the system
  // library, where system_ is null, it indexes the library's own views.
  if (href & kSystemHref) {
    if (system_ != nullptr) lib = system_;
    href &= ~kSystemHref;
  }
  if (href >= lib->views_.size()) return nullptr;
  return lib->views_[href].get();
}

STDMETHODIMP TypeLibrary::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ITypeLib) {
    *ppv = static_cast<ITypeLib*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// refs_ is atomic, so references may be taken and dropped on any thread.
STDMETHODIMP_(ULONG) TypeLibrary::AddRef() { return ++refs_; }

namespace {

// The libraries loaded from data, by the data's address. A library leaves
// the cache when its last reference goes, so the data may then change.
struct LoadedLibraries {
  std::mutex mutex;
  std::unordered_map<const void*, TypeLibrary*> byData;
};

LoadedLibraries& Loaded() {
  // Allocated once and never freed, so the cache stays usable however late a library is released.
  static auto* loaded = new LoadedLibraries();
  return *loaded;
}

}  // namespace

// Takes a reference only while the count is nonzero. A cached library whose count has reached zero
// is being destroyed in Release and must not be handed out again. compare_exchange_weak reloads
// count when it fails, and a spurious failure simply retries.
bool TypeLibrary::TryAddRef() {
  ULONG count = refs_.load();
  while (count != 0) {
    if (refs_.compare_exchange_weak(count, count + 1)) return true;
  }
  return false;
}

STDMETHODIMP_(ULONG) TypeLibrary::Release() {
  // The count drops before the cache lock is taken, so the loader can meet an entry at zero.
  // TryAddRef refuses it and the loader stores a new library. Erasing only when the entry still
  // points here keeps that replacement in the map.
  ULONG left = --refs_;
  if (left == 0) {
    if (cacheKey_ != nullptr) {
      LoadedLibraries& loaded = Loaded();
      std::lock_guard<std::mutex> lock(loaded.mutex);
      auto it = loaded.byData.find(cacheKey_);
      if (it != loaded.byData.end() && it->second == this) loaded.byData.erase(it);
    }
    delete this;
  }
  return left;
}

// Reports one type info per raw type, even though a dual has two views.
STDMETHODIMP_(UINT) TypeLibrary::GetTypeInfoCount() { return static_cast<UINT>(functions_.size()); }

STDMETHODIMP TypeLibrary::GetTypeInfo(UINT index, ITypeInfo** ppTInfo) {
  if (ppTInfo == nullptr) return E_INVALIDARG;
  *ppTInfo = nullptr;
  if (index >= functions_.size()) return TYPE_E_ELEMENTNOTFOUND;
  // Returns the primary view, which for a dual is the dispatch view; its interface view is reached
  // through GetRefTypeOfImplType(-1).
  TypeView* view = views_[2 * index].get();
  view->AddRef();
  *ppTInfo = view;
  return S_OK;
}

STDMETHODIMP TypeLibrary::GetTypeInfoType(UINT index, TYPEKIND* pTKind) {
  if (pTKind == nullptr) return E_INVALIDARG;
  if (index >= functions_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *pTKind = views_[2 * index]->attr_.typekind;
  return S_OK;
}

STDMETHODIMP TypeLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) {
  if (ppTinfo == nullptr) return E_INVALIDARG;
  *ppTinfo = nullptr;
  for (std::size_t i = 0; i < functions_.size(); ++i) {
    TypeView* view = views_[2 * i].get();
    // Only primary views are searched, and the first type with the GUID wins.
    if (view->attr_.guid == guid) {
      view->AddRef();
      *ppTinfo = view;
      return S_OK;
    }
  }
  return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP TypeLibrary::GetLibAttr(TLIBATTR** ppTLibAttr) {
  if (ppTLibAttr == nullptr) return E_INVALIDARG;
  *ppTLibAttr = &attr_;
  return S_OK;
}

STDMETHODIMP TypeLibrary::GetTypeComp(ITypeComp** ppTComp) {
  if (ppTComp) *ppTComp = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP TypeLibrary::GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                           BSTR* pBstrHelpFile) {
  // Index -1 documents the library itself.
  if (index == -1) {
    return GiveDocumentation(name_, doc_, helpContext_, helpFile_, pBstrName, pBstrDocString, pdwHelpContext,
                             pBstrHelpFile);
  }
  if (index < 0 || static_cast<std::size_t>(index) >= functions_.size()) return TYPE_E_ELEMENTNOTFOUND;
  const TypeView& view = *views_[2 * static_cast<std::size_t>(index)];
  return GiveDocumentation(view.name_, view.doc_, view.helpContext_, helpFile_, pBstrName, pBstrDocString,
                           pdwHelpContext, pBstrHelpFile);
}

// Searches type names, then each type's function and parameter names, in library order, and stops
// at the first match. The buffer is overwritten in place, which works because folding maps unit to
// unit and keeps the spelling the same length. The buffer length argument is not consulted.
STDMETHODIMP TypeLibrary::IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) {
  if (szNameBuf == nullptr || pfName == nullptr) return E_INVALIDARG;
  *pfName = FALSE;
  const std::u16string wanted = FoldName(szNameBuf);
  // On a match the buffer receives the library's own spelling (same length).
  auto match = [&](const std::u16string& name) {
    if (FoldName(name) != wanted) return false;
    std::memcpy(szNameBuf, name.data(), name.size() * sizeof(OLECHAR));
    *pfName = TRUE;
    return true;
  };
  for (std::size_t i = 0; i < functions_.size(); ++i) {
    if (match(views_[2 * i]->name_)) return S_OK;
    for (const auto& f : functions_[i]) {
      if (match(f->name)) return S_OK;
      for (const auto& p : f->paramNames) {
        if (match(p)) return S_OK;
      }
    }
  }
  return S_OK;
}

STDMETHODIMP TypeLibrary::FindName(LPOLESTR szNameBuf, ULONG, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                                   USHORT* pcFound) {
  // On entry *pcFound is the capacity of ppTInfo and rgMemId; on return it is the number of hits.
  if (szNameBuf == nullptr || ppTInfo == nullptr || rgMemId == nullptr || pcFound == nullptr || *pcFound == 0) {
    return E_INVALIDARG;
  }
  const std::u16string wanted = FoldName(szNameBuf);
  USHORT found = 0;
  // Each type gives at most one hit: its name, with memid MEMBERID_NIL, or else its first function
  // with the name. Parameter names are not searched. Each hit carries a reference that the caller
  // must release.
  for (std::size_t i = 0; i < functions_.size() && found < *pcFound; ++i) {
    TypeView* view = views_[2 * i].get();
    MEMBERID memid = 0;
    bool hit = false;
    if (FoldName(view->name_) == wanted) {
      memid = MEMBERID_NIL;
      hit = true;
    } else {
      for (const auto& f : functions_[i]) {
        if (f->folded == wanted) {
          memid = f->iface.memid;
          hit = true;
          break;
        }
      }
    }
    if (!hit) continue;
    view->AddRef();
    ppTInfo[found] = view;
    rgMemId[found] = memid;
    ++found;
  }
  *pcFound = found;
  return S_OK;
}

STDMETHODIMP_(void) TypeLibrary::ReleaseTLibAttr(TLIBATTR*) {}

// ---- the system library and the loader ----

namespace {

RawTypeDesc Simple(VARTYPE vt) {
  RawTypeDesc t;
  t.vt = vt;
  return t;
}

RawTypeDesc PointerTo(RawTypeDesc inner) {
  RawTypeDesc t;
  t.vt = VT_PTR;
  t.inner.push_back(std::move(inner));
  return t;
}

RawParam Param(const char16_t* name, USHORT flags, RawTypeDesc type) {
  RawParam p;
  p.name = name;
  p.flags = flags;
  p.type = std::move(type);
  return p;
}

RawFunc Restricted(MEMBERID memid, const char16_t* name, VARTYPE result, std::vector<RawParam> params) {
  RawFunc f;
  f.memid = memid;
  f.flags = FUNCFLAG_FRESTRICTED;
  f.name = name;
  f.result = Simple(result);
  f.params = std::move(params);
  return f;
}

// Describes the system library with IUnknown at index 0 and IDispatch at index 1, whose base is 0.
// Build relies on these indexes when it gives every dual's dispatch view these seven functions. It
// is checked with system set, so both chains must end at kNoBase.
RawLibrary SystemRaw() {
  RawLibrary lib;
  lib.libid = {0x00020430u, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  lib.major = 2;
  lib.minor = 0;
  lib.name = u"stdole";
  lib.doc = u"OLE Automation";

  const USHORT in = PARAMFLAG_FIN;
  const USHORT out = PARAMFLAG_FOUT;
  // Stands for void* arguments such as riid and pdispparams.
  RawTypeDesc anyPtr = PointerTo(Simple(VT_VOID));

  RawType unknown;
  unknown.kind = fmt::kUnknownInterface;
  unknown.guid = IID_IUnknown;
  unknown.name = u"IUnknown";
  unknown.flags = TYPEFLAG_FHIDDEN;
  unknown.base = kNoBase;
  unknown.funcs.push_back(Restricted(0x60000000, u"QueryInterface", VT_HRESULT,
                                     {Param(u"riid", in, anyPtr), Param(u"ppvObj", out, PointerTo(anyPtr))}));
  unknown.funcs.push_back(Restricted(0x60000001, u"AddRef", VT_UI4, {}));
  unknown.funcs.push_back(Restricted(0x60000002, u"Release", VT_UI4, {}));

  RawType dispatch;
  // IDispatch is a plain interface deriving from IUnknown, so it has a single view at slot 2, and
  // its functions take slots 3 to 6.
  dispatch.kind = fmt::kUnknownInterface;
  dispatch.guid = IID_IDispatch;
  dispatch.name = u"IDispatch";
  dispatch.base = 0;
  dispatch.funcs.push_back(
      Restricted(0x60010000, u"GetTypeInfoCount", VT_HRESULT, {Param(u"pctinfo", out, PointerTo(Simple(VT_UINT)))}));
  dispatch.funcs.push_back(Restricted(0x60010001, u"GetTypeInfo", VT_HRESULT,
                                      {Param(u"itinfo", in, Simple(VT_UINT)), Param(u"lcid", in, Simple(VT_UI4)),
                                       Param(u"pptinfo", out, PointerTo(anyPtr))}));
  dispatch.funcs.push_back(Restricted(
      0x60010002, u"GetIDsOfNames", VT_HRESULT,
      {Param(u"riid", in, anyPtr), Param(u"rgszNames", in, PointerTo(PointerTo(Simple(VT_I1)))),
       Param(u"cNames", in, Simple(VT_UINT)), Param(u"lcid", in, Simple(VT_UI4)),
       Param(u"rgdispid", out, PointerTo(Simple(VT_I4)))}));
  dispatch.funcs.push_back(Restricted(
      0x60010003, u"Invoke", VT_HRESULT,
      {Param(u"dispidMember", in, Simple(VT_I4)), Param(u"riid", in, anyPtr), Param(u"lcid", in, Simple(VT_UI4)),
       Param(u"wFlags", in, Simple(VT_UI2)), Param(u"pdispparams", in, anyPtr),
       Param(u"pvarResult", out, PointerTo(Simple(VT_VARIANT))), Param(u"pexcepinfo", out, anyPtr),
       Param(u"puArgErr", out, PointerTo(Simple(VT_UINT)))}));

  lib.types.push_back(std::move(unknown));
  lib.types.push_back(std::move(dispatch));
  return lib;
}

}  // namespace

TypeLibrary* SystemLibrary() {
  // Built once and kept for the process: every library refers to it.
  static TypeLibrary* const system = [] {
    // Static local initialisation runs once even with concurrent callers, and the library is never
    // released here. A failed check or build aborts the process.
    TypeLibrary* lib = nullptr;
    RawLibrary raw = SystemRaw();
    if (FAILED(CheckLibrary(raw, true)) || FAILED(TypeLibrary::Create(raw, nullptr, &lib))) std::abort();
    return lib;
  }();
  return system;
}

}  // namespace zplatform::typeinfo

using zplatform::typeinfo::TypeLibrary;

ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE LoadTypeLibFromMemory(const void* pvData, SIZE_T cbData,
                                                                              ITypeLib** pptlib) {
  if (pptlib == nullptr) return E_INVALIDARG;
  *pptlib = nullptr;
  // *pptlib is cleared before the other checks, so every failure leaves it null.
  if (pvData == nullptr) return E_INVALIDARG;
  // One library per data address while anyone holds it: the data is a
  // component's resource, and every interface of the component asks for it.
  zplatform::typeinfo::LoadedLibraries& loaded = zplatform::typeinfo::Loaded();
  // The lock is held through reading and building, so two callers with the same address never
  // build it twice at once.
  std::lock_guard<std::mutex> lock(loaded.mutex);
  auto it = loaded.byData.find(pvData);
  // A cached library already at zero references is being destroyed; it is rebuilt below and its
  // entry overwritten.
  if (it != loaded.byData.end() && it->second->TryAddRef()) {
    *pptlib = it->second;
    return S_OK;
  }
  zplatform::typeinfo::RawLibrary raw;
  HRESULT hr;
  try {
    hr = zplatform::typeinfo::ReadLibrary(pvData, cbData, raw);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // raw is local, so a failed read just discards the partial result.
  if (FAILED(hr)) return hr;
  TypeLibrary* lib = nullptr;
  hr = TypeLibrary::Create(raw, zplatform::typeinfo::SystemLibrary(), &lib);
  if (FAILED(hr)) return hr;
  try {
    loaded.byData[pvData] = lib;
  } catch (const std::bad_alloc&) {
    // SetCacheKey runs only after the entry is stored, so this failure releases a library not yet
    // tied to the cache.
    lib->Release();
    return E_OUTOFMEMORY;
  }
  lib->SetCacheKey(pvData);
  *pptlib = lib;
  return S_OK;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
  if (pptlib == nullptr) return E_INVALIDARG;
  *pptlib = nullptr;
  if (szFile == nullptr) return E_INVALIDARG;
  // Only the system library is known, by its file name, with or without a directory.
  std::u16string name = zplatform::typeinfo::FoldName(szFile);
  // Strips any directory at the last backslash or slash, so dir/stdole32.tlb leaves stdole32.tlb.
  // The comparison below is made on the folded name.
  const std::size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name.erase(0, slash + 1);
  if (name != u"stdole32.tlb") return TYPE_E_CANTLOADLIBRARY;
  TypeLibrary* system = zplatform::typeinfo::SystemLibrary();
  // Each caller gets its own reference to the shared system library.
  system->AddRef();
  *pptlib = system;
  return S_OK;
}
