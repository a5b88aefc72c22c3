// CreateTypeLib2: a type library built in memory, out of dispatch interfaces.
//
// The library keeps what the calls describe as a RawLibrary and answers the
// reads through a TypeLibrary made from it (the one implementation of
// ITypeLib and ITypeInfo): made when first asked (QueryInterface for ITypeInfo
// or ITypeLib, LayOut) and made afresh after any change, so a description
// handed out earlier keeps what it had. An ICreateTypeInfo is a handle on one
// type of its library and keeps the library alive.

#include <atomic>
#include <mutex>
#include <new>

#include "platform/oleauto.h"
#include "platform/typelib_format.h"
#include "raw_library.h"
#include "type_library.h"

namespace zplatform::typeinfo {
namespace {

namespace fmt = typelib_format;

// Nesting of pointer types accepted in a FUNCDESC.
constexpr int kMaxDepth = 8;

// Copies a type description into out, following pointer and safe-array element types recursively.
// depth counts the levels already walked, so with kMaxDepth 8, depths 0 through 8 pass and the
// level at depth 9 fails.
bool ToRawType(const TYPEDESC& t, RawTypeDesc& out, int depth) {
  if (depth > kMaxDepth) return false;
  out.vt = t.vt;
  if (t.vt == VT_PTR || t.vt == VT_SAFEARRAY) {
    if (t.lptdesc == nullptr) return false;
    // Exactly one inner description is kept, for the pointed-to or element type.
    out.inner.resize(1);
    return ToRawType(*t.lptdesc, out.inner[0], depth + 1);
  }
  // References to other types are not kept: AddRefTypeInfo knows only the system's.
  return t.vt != VT_USERDEFINED && t.vt != VT_CARRAY;
}

// The function a FUNCDESC describes, or a failing HRESULT.
HRESULT ToRawFunc(const FUNCDESC& d, const RawLibrary& lib, RawFunc& out) {
  // Only dispatch functions are accepted, matching the one kind of type CreateTypeInfo makes.
  if (d.funckind != FUNC_DISPATCH) return TYPE_E_BADMODULEKIND;
  // A negative count is refused here, before the cast to size_t below would turn -1 into a huge
  // size.
  if (d.cParams < 0 || (d.cParams > 0 && d.lprgelemdescParam == nullptr)) return E_INVALIDARG;
  out.memid = d.memid;
  out.invkind = static_cast<WORD>(d.invkind);
  out.flags = d.wFuncFlags;
  // On any failure the partly filled out is discarded by AddFuncDesc, which inserts only after a
  // success.
  if (!ToRawType(d.elemdescFunc.tdesc, out.result, 0)) return E_INVALIDARG;
  out.params.resize(static_cast<std::size_t>(d.cParams));
  for (std::size_t i = 0; i < out.params.size(); ++i) {
    const ELEMDESC& e = d.lprgelemdescParam[i];
    // Default values are not kept.
    if (e.paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT) return E_INVALIDARG;
    out.params[i].flags = e.paramdesc.wParamFlags;
    if (!ToRawType(e.tdesc, out.params[i].type, 0)) return E_INVALIDARG;
  }
  // A description that converts cleanly can still be refused by CheckFunction, which also sees the
  // whole library.
  return CheckFunction(out, lib) ? S_OK : E_INVALIDARG;
}

// s must not be null; every caller checks that first. The terminator is not copied.
std::u16string Text(const OLECHAR* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return std::u16string(s, n);
}

class CreatedType;

// Holds the raw description under mutex_, plus a cached TypeLibrary snapshot built from it on
// demand. Every successful change drops the cache, so the next read builds a new snapshot, while
// holders of an earlier one keep it through their own references.
class CreatedLibrary final : public ICreateTypeLib2 {
 public:
  explicit CreatedLibrary(SYSKIND syskind) { raw_.syskind = syskind; }

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_ICreateTypeLib || riid == IID_ICreateTypeLib2) {
      AddRef();
      *ppv = static_cast<ICreateTypeLib2*>(this);
      return S_OK;
    }
    // ITypeLib is answered by another object, the snapshot, carrying the reference Snapshot added,
    // so the caller releases the snapshot and not this library.
    if (riid == IID_ITypeLib) {
      TypeLibrary* lib = nullptr;
      HRESULT hr = Snapshot(&lib);
      if (FAILED(hr)) return hr;
      *ppv = static_cast<ITypeLib*>(lib);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
  STDMETHOD_(ULONG, Release)() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  STDMETHOD(CreateTypeInfo)(LPOLESTR szName, TYPEKIND tkind, ICreateTypeInfo** ppCTInfo) override;
  // Library-wide attributes are not kept: each of these setters reports E_NOTIMPL and changes
  // nothing.
  STDMETHOD(SetName)(LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetVersion)(WORD, WORD) override { return E_NOTIMPL; }
  STDMETHOD(SetGuid)(REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(SetDocString)(LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetHelpFileName)(LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetHelpContext)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetLcid)(LCID) override { return E_NOTIMPL; }
  STDMETHOD(SetLibFlags)(UINT) override { return E_NOTIMPL; }
  STDMETHOD(SaveAllChanges)() override { return E_NOTIMPL; }
  STDMETHOD(DeleteTypeInfo)(LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetCustData)(REFGUID, VARIANT*) override { return E_NOTIMPL; }
  STDMETHOD(SetHelpStringContext)(ULONG) override { return E_NOTIMPL; }
  STDMETHOD(SetHelpStringDll)(LPOLESTR) override { return E_NOTIMPL; }

  // Runs `change` on type `index` under the lock; a success drops the snapshot.
  template <class Fn>
  HRESULT Change(UINT index, Fn&& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    HRESULT hr;
    try {
      // The whole library is passed too, so a change can check itself against it, as AddFuncDesc
      // does.
      hr = change(raw_.types[index], raw_);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    // A failed change leaves the cached snapshot in place.
    if (SUCCEEDED(hr)) DropSnapshot();
    return hr;
  }

  // The library as it stands, with one new reference.
  HRESULT Snapshot(TypeLibrary** out) {
    std::lock_guard<std::mutex> lock(mutex_);
    *out = nullptr;
    // One snapshot is built per state of raw_ and reused until a change drops it.
    if (snapshot_ == nullptr) {
      HRESULT hr;
      try {
        // SystemLibrary is passed alongside: it holds the only types AddRefTypeInfo can reference.
        hr = TypeLibrary::Create(raw_, SystemLibrary(), &snapshot_);
      } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
      }
      if (FAILED(hr)) return hr;
    }
    // The cache keeps its own reference; the caller gets a second one to release.
    snapshot_->AddRef();
    *out = snapshot_;
    return S_OK;
  }

 private:
  // Only Release reaches this. A snapshot already handed out survives on its holders' references.
  ~CreatedLibrary() { DropSnapshot(); }
  void DropSnapshot() {
    if (snapshot_ != nullptr) snapshot_->Release();
    snapshot_ = nullptr;
  }

  // Starts at 1 for the pointer CreateTypeLib2 returns.
  std::atomic<ULONG> refs_{1};
  std::mutex mutex_;
  RawLibrary raw_;
  TypeLibrary* snapshot_ = nullptr;
};

// A handle on type index_ of its library. Every edit goes through the library's Change under its
// lock, and the reference taken on the library keeps it alive as long as the handle.
class CreatedType final : public ICreateTypeInfo {
 public:
  CreatedType(CreatedLibrary* lib, UINT index) : lib_(lib), index_(index) { lib_->AddRef(); }

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_ICreateTypeInfo) {
      AddRef();
      *ppv = static_cast<ICreateTypeInfo*>(this);
      return S_OK;
    }
    if (riid == IID_ITypeInfo) {
      // The description is another object (a view of the snapshot library):
      // it does not answer QueryInterface for ICreateTypeInfo.
      TypeLibrary* lib = nullptr;
      HRESULT hr = lib_->Snapshot(&lib);
      if (FAILED(hr)) return hr;
      // The view shares the library's count: the snapshot's reference is the view's.
      TypeView* view = lib->Resolve(2 * index_);
      if (view == nullptr) {
        lib->Release();
        return E_UNEXPECTED;
      }
      *ppv = static_cast<ITypeInfo*>(view);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
  STDMETHOD_(ULONG, Release)() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Even a GUID counts as a change, so the next read builds a fresh snapshot.
  STDMETHOD(SetGuid)(REFGUID guid) override {
    return lib_->Change(index_, [&](RawType& t, RawLibrary&) -> HRESULT {
      t.guid = guid;
      return S_OK;
    });
  }
  // Type attributes other than the GUID, the base and the functions are not kept.
  STDMETHOD(SetTypeFlags)(UINT) override { return E_NOTIMPL; }
  STDMETHOD(SetDocString)(LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetHelpContext)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetVersion)(WORD, WORD) override { return E_NOTIMPL; }

  STDMETHOD(AddRefTypeInfo)(ITypeInfo* pTInfo, HREFTYPE* phRefType) override {
    if (pTInfo == nullptr || phRefType == nullptr) return E_INVALIDARG;
    // Compared by address: a foreign object is never cast.
    for (HREFTYPE href : {kHrefIUnknown, kHrefIDispatch}) {
      if (static_cast<ITypeInfo*>(SystemLibrary()->Resolve(href)) == pTInfo) {
        *phRefType = href;
        return S_OK;
      }
    }
    return E_NOTIMPL;  // types of other libraries are not referenced
  }

  STDMETHOD(AddFuncDesc)(UINT index, FUNCDESC* pFuncDesc) override {
    if (pFuncDesc == nullptr) return E_INVALIDARG;
    return lib_->Change(index_, [&](RawType& t, RawLibrary& lib) -> HRESULT {
      // index may equal the count, which appends. With 3 functions, index 3 appends and index 4
      // fails.
      if (index > t.funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
      // At most 0xFFFF functions per type, checked before any conversion work.
      if (t.funcs.size() >= 0xFFFF) return TYPE_E_SIZETOOBIG;
      RawFunc f;
      // Conversion happens before insertion, so a refused description leaves the function list
      // untouched.
      HRESULT hr = ToRawFunc(*pFuncDesc, lib, f);
      if (FAILED(hr)) return hr;
      t.funcs.insert(t.funcs.begin() + index, std::move(f));
      return S_OK;
    });
  }

  STDMETHOD(AddImplType)(UINT index, HREFTYPE hRefType) override {
    return lib_->Change(index_, [&](RawType& t, RawLibrary&) -> HRESULT {
      // A dispatch interface implements one type, IDispatch.
      if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
      // The base can be set once: a second call finds base no longer kNoBase and fails. The stored
      // value is the format's base constant, not the href.
      if (t.base != kNoBase || hRefType != kHrefIDispatch) return E_INVALIDARG;
      t.base = fmt::kBaseIDispatch;
      return S_OK;
    });
  }
  STDMETHOD(SetImplTypeFlags)(UINT, INT) override { return E_NOTIMPL; }
  STDMETHOD(SetAlignment)(WORD) override { return E_NOTIMPL; }
  STDMETHOD(SetSchema)(LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(AddVarDesc)(UINT, VARDESC*) override { return E_NOTIMPL; }

  STDMETHOD(SetFuncAndParamNames)(UINT index, LPOLESTR* rgszNames, UINT cNames) override {
    // The names are checked before the lock is taken, so a null entry fails without touching the
    // library.
    if (rgszNames == nullptr || cNames == 0) return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i) {
      if (rgszNames[i] == nullptr) return E_INVALIDARG;
    }
    return lib_->Change(index_, [&](RawType& t, RawLibrary&) -> HRESULT {
      // Unlike AddFuncDesc, index must name an existing function.
      if (index >= t.funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
      RawFunc& f = t.funcs[index];
      // The first name is the function's and the rest are its parameters', in order. A function
      // with two parameters takes one to three names, and fewer names leave the remaining
      // parameters' names as they were.
      if (cNames > f.params.size() + 1) return E_INVALIDARG;
      f.name = Text(rgszNames[0]);
      for (UINT i = 1; i < cNames; ++i) f.params[i - 1].name = Text(rgszNames[i]);
      return S_OK;
    });
  }
  STDMETHOD(SetVarName)(UINT, LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetTypeDescAlias)(TYPEDESC*) override { return E_NOTIMPL; }
  STDMETHOD(DefineFuncAsDllEntry)(UINT, LPOLESTR, LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetFuncDocString)(UINT, LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetVarDocString)(UINT, LPOLESTR) override { return E_NOTIMPL; }
  STDMETHOD(SetFuncHelpContext)(UINT, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetVarHelpContext)(UINT, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetMops)(UINT, BSTR) override { return E_NOTIMPL; }
  STDMETHOD(SetTypeIdldesc)(IDLDESC*) override { return E_NOTIMPL; }

  // Builds the description; calling it again, or not at all, is fine.
  STDMETHOD(LayOut)() override {
    // Building the snapshot is the whole layout. Its reference is released at once, leaving only
    // the library's cached one.
    TypeLibrary* lib = nullptr;
    HRESULT hr = lib_->Snapshot(&lib);
    if (SUCCEEDED(hr)) lib->Release();
    return hr;
  }

 private:
  // This may free the library if the handle held its last reference.
  ~CreatedType() { lib_->Release(); }

  std::atomic<ULONG> refs_{1};
  CreatedLibrary* lib_;
  UINT index_;
};

STDMETHODIMP CreatedLibrary::CreateTypeInfo(LPOLESTR szName, TYPEKIND tkind, ICreateTypeInfo** ppCTInfo) {
  if (ppCTInfo == nullptr) return E_POINTER;
  *ppCTInfo = nullptr;
  if (szName == nullptr) return E_INVALIDARG;
  if (tkind != TKIND_DISPATCH) return E_NOTIMPL;
  UINT index = 0;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // Names are compared after FoldName, so two names that fold alike conflict. The new name is
    // stored as given.
    const std::u16string folded = FoldName(szName);
    for (const RawType& t : raw_.types) {
      if (FoldName(t.name) == folded) return TYPE_E_NAMECONFLICT;
    }
    // At most 0xFFFF types per library, matching the per-type function limit.
    if (raw_.types.size() >= 0xFFFF) return TYPE_E_SIZETOOBIG;
    RawType& t = raw_.types.emplace_back();
    t.kind = kDispatchInterface;
    t.name = Text(szName);
    t.base = kNoBase;
    index = static_cast<UINT>(raw_.types.size() - 1);
    // A new type changes the library, so any cached snapshot is dropped.
    DropSnapshot();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The handle's constructor takes a reference on this library, so the library lives as long as
  // the handle.
  auto* type = new (std::nothrow) CreatedType(this, index);
  if (type == nullptr) return E_OUTOFMEMORY;
  *ppCTInfo = type;
  return S_OK;
}

}  // namespace
}  // namespace zplatform::typeinfo

// szFile must be non-null but is not read further here. Only the 32-bit and 64-bit Windows system
// kinds are accepted, and the new library starts with the one reference handed to the caller.
ZPLATFORM_EXTERN_C ZPLATFORM_API HRESULT STDAPICALLTYPE CreateTypeLib2(SYSKIND syskind, LPCOLESTR szFile,
                                                                       ICreateTypeLib2** ppctlib) {
  if (ppctlib == nullptr) return E_POINTER;
  *ppctlib = nullptr;
  if (szFile == nullptr || (syskind != SYS_WIN32 && syskind != SYS_WIN64)) return E_INVALIDARG;
  auto* lib = new (std::nothrow) zplatform::typeinfo::CreatedLibrary(syskind);
  if (lib == nullptr) return E_OUTOFMEMORY;
  *ppctlib = lib;
  return S_OK;
}
