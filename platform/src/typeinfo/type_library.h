#pragma once

// ITypeLib and ITypeInfo over a library read from compiled type information.
//
// A dual interface has two views, as on the platform: the dispatch view
// (TKIND_DISPATCH, what the library lists and GetTypeInfoOfGuid gives) holds
// every function from IUnknown's down, in their dispatch form (no [retval]
// parameter; its type is the result), and the interface view (TKIND_INTERFACE,
// reached with GetRefTypeOfImplType(-1)) holds the interface's own functions
// as the vtable has them. The views belong to their library: their reference
// counts are the library's, and the descriptions they hand out live as long
// as the library does (ReleaseTypeAttr and ReleaseFuncDesc have nothing to free).

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oaidl.h"
#include "raw_library.h"

namespace zplatform::typeinfo {

class TypeLibrary;
struct CallPlan;

struct Function {
  Function() = default;
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;
  ~Function();

  FUNCDESC iface{};  // the vtable form
  FUNCDESC disp{};   // the dispatch form
  std::vector<ELEMDESC> params;  // every parameter; the dispatch form uses all but the [retval]
  std::u16string name;
  std::u16string doc;
  DWORD helpContext = 0;
  std::vector<std::u16string> paramNames;
  std::u16string folded;
  std::vector<std::u16string> foldedParams;
  bool hasRetval = false;
  // What Invoke works out once for the function (invoke.cpp); null until its
  // first call, then immutable.
  mutable std::atomic<const CallPlan*> plan{nullptr};
};

// Letter case folded for the comparisons of names, which ignore it: ASCII,
// Latin-1 and the basic Cyrillic letters, each unit below U+0460 by a table.
inline constexpr char16_t kFoldLimit = 0x460;
inline constexpr auto kFoldTable = [] {
  struct Table {
    char16_t to[kFoldLimit];
  } table{};
  for (char16_t c = 0; c < kFoldLimit; ++c) {
    char16_t folded = c;
    if (c >= u'A' && c <= u'Z') folded = static_cast<char16_t>(c + 0x20);
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) folded = static_cast<char16_t>(c + 0x20);
    else if (c >= 0x410 && c <= 0x42F) folded = static_cast<char16_t>(c + 0x20);
    else if (c >= 0x400 && c <= 0x40F) folded = static_cast<char16_t>(c + 0x50);
    table.to[c] = folded;
  }
  return table;
}();
constexpr char16_t FoldUnit(char16_t c) { return c < kFoldLimit ? kFoldTable.to[c] : c; }
std::u16string FoldName(const OLECHAR* text);
std::u16string FoldName(const std::u16string& text);

// FNV-1a over the units of a folded name.
constexpr std::uint64_t kNameHashStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t NameHashStep(std::uint64_t hash, char16_t unit) { return (hash ^ unit) * 0x100000001B3ull; }

// A folded name with its hash, as a lookup makes it.
struct HashedName {
  std::u16string_view text;
  std::uint64_t hash;
};

// The folded form of a NUL-terminated name and its hash, made in one pass
// and without an allocation when the name is short: what a name lookup does
// on every call.
class FoldedName {
 public:
  explicit FoldedName(const OLECHAR* text);
  FoldedName(const FoldedName&) = delete;
  FoldedName& operator=(const FoldedName&) = delete;
  std::u16string_view view() const { return {data_, size_}; }
  HashedName hashed() const { return {view(), hash_}; }

 private:
  static constexpr std::size_t kInline = 64;
  char16_t inline_[kInline];
  std::u16string long_;
  const char16_t* data_ = inline_;
  std::size_t size_ = 0;
  std::uint64_t hash_ = kNameHashStart;
};

class TypeView final : public ITypeInfo {
 public:
  // IUnknown: the library's reference count.
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) override;
  STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) override;
  STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) override;
  STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) override;
  STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
  STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) override;
  STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) override;
  STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
  STDMETHOD(Invoke)(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                    EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
  STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                              BSTR* pBstrHelpFile) override;
  STDMETHOD(GetDllEntry)(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                         WORD* pwOrdinal) override;
  STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
  STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) override;
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) override;
  STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) override;
  STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) override;
  STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) override;
  STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) override;
  STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) override;

  TypeLibrary* library() const { return lib_; }
  const TYPEATTR& attr() const { return attr_; }
  const std::u16string& name() const { return name_; }
  const std::vector<const Function*>& functions() const { return funcs_; }
  bool dispatchable() const { return dispatchable_; }
  // The first function of a member id whose invocation kind is one of
  // `flags`, in the view's order, or null. Inline: Invoke's first step.
  const Function* Find(MEMBERID memid, WORD flags) const {
    if (memidTable_.empty()) return nullptr;
    for (UINT h = MemidHash(memid);; h = (h + 1) & memidMask_) {
      const MemidEntry& e = memidTable_[h];
      if (e.count == 0) return nullptr;
      if (e.memid != memid) continue;
      for (UINT k = e.first; k < e.first + e.count; ++k) {
        if (memidFunctions_[k].first & flags) return memidFunctions_[k].second;
      }
      return nullptr;
    }
  }

 private:
  friend class TypeLibrary;
  // Fills the name and member-id indexes from funcs_.
  void IndexFunctions();
  // Fibonacci hashing: the top bits of the id times 2^32 / phi.
  UINT MemidHash(MEMBERID memid) const { return (static_cast<std::uint32_t>(memid) * 0x9E3779B9u) >> memidShift_; }

  TypeLibrary* lib_ = nullptr;
  UINT index_ = 0;
  TYPEATTR attr_{};
  std::u16string name_;
  std::u16string doc_;
  DWORD helpContext_ = 0;
  std::vector<const Function*> funcs_;
  std::vector<std::pair<HREFTYPE, INT>> impls_;
  bool hasPartner_ = false;
  HREFTYPE partner_ = 0;
  bool dispatchForm_ = false;
  bool dispatchable_ = false;
  // The first function of each folded name, found through an open-addressed
  // table of the names' hashes (a power of two long, at most half full;
  // `index` kNoFunction marks a free entry).
  struct NameEntry {
    std::uint64_t hash = 0;
    UINT index = kNoFunction;
  };
  static constexpr UINT kNoFunction = ~UINT{0};
  const Function* FindByName(const HashedName& name) const;
  std::vector<NameEntry> nameTable_;
  // The functions by member id, for Invoke: each id's functions in the view's
  // order with their invocation kinds, found through an open-addressed table
  // of the ids (a power of two long; `count` 0 marks a free entry).
  struct MemidEntry {
    MEMBERID memid = 0;
    UINT first = 0;
    UINT count = 0;
  };
  std::vector<std::pair<WORD, const Function*>> memidFunctions_;
  std::vector<MemidEntry> memidTable_;
  UINT memidMask_ = 0;
  UINT memidShift_ = 32;
};

class TypeLibrary final : public ITypeLib {
 public:
  // Builds the library; `system` is the library of IUnknown and IDispatch
  // (null while building that one). The result holds one reference.
  static HRESULT Create(const RawLibrary& raw, TypeLibrary* system, TypeLibrary** out);

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  STDMETHOD_(UINT, GetTypeInfoCount)() override;
  STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** ppTInfo) override;
  STDMETHOD(GetTypeInfoType)(UINT index, TYPEKIND* pTKind) override;
  STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** ppTinfo) override;
  STDMETHOD(GetLibAttr)(TLIBATTR** ppTLibAttr) override;
  STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) override;
  STDMETHOD(GetDocumentation)(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                              BSTR* pBstrHelpFile) override;
  STDMETHOD(IsName)(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) override;
  STDMETHOD(FindName)(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                      USHORT* pcFound) override;
  STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* pTLibAttr) override;

  // The view a reference names, or null.
  TypeView* Resolve(HREFTYPE href) const;
  // A new reference unless the library is already being destroyed.
  bool TryAddRef();
  // Makes the library leave the loader's cache when its last reference goes.
  void SetCacheKey(const void* key) { cacheKey_ = key; }
  const std::u16string& helpFile() const { return helpFile_; }

 private:
  TypeLibrary() = default;
  ~TypeLibrary();
  HRESULT Build(const RawLibrary& raw);
  TYPEDESC Intern(const RawTypeDesc& t);
  std::unique_ptr<Function> MakeFunction(const RawFunc& f, SHORT slot, bool dispatchOnly);

  std::atomic<ULONG> refs_{1};
  const void* cacheKey_ = nullptr;
  TypeLibrary* system_ = nullptr;
  TLIBATTR attr_{};
  std::u16string name_;
  std::u16string doc_;
  DWORD helpContext_ = 0;
  std::u16string helpFile_;
  std::deque<TYPEDESC> typeDescs_;
  std::deque<PARAMDESCEX> defaults_;
  std::vector<std::vector<std::unique_ptr<Function>>> functions_;  // per type, vtable form order
  std::vector<std::unique_ptr<TypeView>> views_;  // per type: [2i] the listed view, [2i+1] the interface view of a dual
};

// References to types: the listed view of type i is 2i, the interface view of
// a dual interface 2i + 1; references with kSystemHref name a type of the
// system library (IUnknown 0, IDispatch 2).
inline constexpr HREFTYPE kSystemHref = 0x80000000u;
inline constexpr HREFTYPE kHrefIUnknown = kSystemHref | 0;
inline constexpr HREFTYPE kHrefIDispatch = kSystemHref | 2;

// The library of IUnknown and IDispatch, built once and kept for the process.
TypeLibrary* SystemLibrary();

// ITypeInfo::Invoke over a view (invoke.cpp).
HRESULT InvokeFunction(const TypeView& view, void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

}  // namespace zplatform::typeinfo
