/*
 * Wraps COM reference counting and automation memory in owner classes. CComPtr holds one reference
 * on an interface pointer, and CComQIPtr gets that reference through QueryInterface. CComBSTR owns
 * one BSTR from the SysAlloc functions, and CComVariant owns one VARIANT that VariantClear frees.
 * Each owner gives up what it holds in its destructor. Attach and Detach pass ownership in and out
 * without touching reference counts or copying. Members that can fail either return an HRESULT or
 * raise CAtlException through AtlThrow, and most assignments build the new value before freeing
 * the old one.
 */
#pragma once

// The client-side classes of ATL: smart interface pointers, BSTR and VARIANT
// owners, and the exception ATL raises for a failed HRESULT.

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/oleauto.h"

namespace ATL {

// The exception ATL raises (AtlThrow) for a failed HRESULT. Like the
// platform's, it is not a std::exception.
class CAtlException {
 public:
  explicit CAtlException(HRESULT hr = E_FAIL) noexcept : m_hr(hr) {}
  // The conversion lets a catch handler return the caught exception directly as the HRESULT.
  operator HRESULT() const noexcept { return m_hr; }
  HRESULT m_hr;
};

[[noreturn]] inline void AtlThrow(HRESULT hr) { throw CAtlException(hr); }

template <class T>
class CComPtr {
 public:
  CComPtr() noexcept = default;
  // Takes a reference of its own, so the caller keeps the reference it already had.
  CComPtr(T* p) noexcept : p(p) {  // NOLINT: implicit, as ATL's
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  // The source is left empty, so its destructor releases nothing and the reference count is
  // unchanged.
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() {
    if (p) p->Release();
  }

  // The AddRef comes before the Release. When other is the object already held and it has one
  // reference, the count goes 1 to 2 to 1 instead of reaching 0 and destroying the object.
  CComPtr& operator=(T* other) noexcept {
    if (other) other->AddRef();
    T* old = p;
    p = other;
    if (old) old->Release();
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
  // The self check matters: without it, p would be nulled through other.p and then the old object
  // released, losing the object.
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      T* old = p;
      p = other.p;
      other.p = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  operator T*() const noexcept { return p; }
  T& operator*() const noexcept { return *p; }
  T* operator->() const noexcept { return p; }
  // The address of the pointer, for an out-parameter; the pointer must be empty.
  T** operator&() noexcept { return &p; }
  bool operator!() const noexcept { return p == nullptr; }

  // p is emptied before the Release, so code run during the object's destruction finds this
  // pointer already empty.
  void Release() noexcept {
    T* old = p;
    p = nullptr;
    if (old) old->Release();
  }
  // Takes over the caller's reference without an AddRef, and releases the one held before.
  void Attach(T* other) noexcept {
    T* old = p;
    p = other;
    if (old) old->Release();
  }
  // Hands the held reference to the caller, who must release it; nothing is released here.
  T* Detach() noexcept {
    T* old = p;
    p = nullptr;
    return old;
  }
  // The caller gets its own reference. An empty pointer gives null in *out and still returns S_OK.
  HRESULT CopyTo(T** out) const noexcept {
    if (out == nullptr) return E_POINTER;
    *out = p;
    if (p) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** out) const noexcept {
    // *out is nulled before the empty check, so the caller never sees an uninitialised
    // out-parameter, even on E_POINTER.
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (p == nullptr) return E_POINTER;
    return p->QueryInterface(platform::interface_id<Q>::get(), reinterpret_cast<void**>(out));
  }
  // Whether both point to the same object (compares the IUnknown identities).
  bool IsEqualObject(IUnknown* other) const noexcept {
    // Two nulls are the same object, and one null is never equal to a pointer. Interface pointers
    // of one object can differ, so only the IUnknown pointers are compared.
    if (p == nullptr || other == nullptr) return p == nullptr && other == nullptr;
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    bool same = a != nullptr && a == b;
    if (a) a->Release();
    if (b) b->Release();
    return same;
  }

  T* p = nullptr;
};

// A CComPtr that queries what it is given for its interface.
template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(T* p) noexcept : CComPtr<T>(p) {}  // NOLINT
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
  CComQIPtr(IUnknown* unknown) noexcept {  // NOLINT
    // QueryInterface writes its new reference straight into p. If the interface is unsupported, p
    // stays null.
    if (unknown) unknown->QueryInterface(platform::interface_id<T>::get(), reinterpret_cast<void**>(&this->p));
  }
  CComQIPtr& operator=(T* other) noexcept {
    CComPtr<T>::operator=(other);
    return *this;
  }
  CComQIPtr& operator=(const CComQIPtr& other) noexcept {
    CComPtr<T>::operator=(other.p);
    return *this;
  }
  CComQIPtr& operator=(IUnknown* unknown) noexcept {
    T* q = nullptr;
    // Querying into a local and then calling Attach keeps the reference that QueryInterface added
    // without adding another. A failed query leaves q null, so the pointer ends up empty.
    if (unknown) unknown->QueryInterface(platform::interface_id<T>::get(), reinterpret_cast<void**>(&q));
    this->Attach(q);
    return *this;
  }
};

// CComQIPtr<IUnknown> would be ambiguous; ATL specialises it to a plain copy.
template <>
class CComQIPtr<IUnknown> : public CComPtr<IUnknown> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(IUnknown* p) noexcept : CComPtr<IUnknown>(p) {}  // NOLINT
};

// The owner of one BSTR. A null BSTR is the empty text.
class CComBSTR {
 public:
  CComBSTR() noexcept = default;
  // Allocates nSize characters plus a terminator. The characters are left unset for the caller to
  // fill.
  explicit CComBSTR(int nSize) {
    if (nSize < 0) AtlThrow(E_INVALIDARG);
    m_str = SysAllocStringLen(nullptr, static_cast<UINT>(nSize));
    if (m_str == nullptr) AtlThrow(E_OUTOFMEMORY);
  }
  CComBSTR(int nSize, LPCOLESTR sz) {
    if (nSize < 0) AtlThrow(E_INVALIDARG);
    // Zero length with no source keeps the null BSTR, which is the empty text. Otherwise nSize
    // characters are copied from sz.
    if (nSize == 0 && sz == nullptr) return;
    m_str = SysAllocStringLen(sz, static_cast<UINT>(nSize));
    if (m_str == nullptr) AtlThrow(E_OUTOFMEMORY);
  }
  CComBSTR(LPCOLESTR pSrc) {  // NOLINT
    if (pSrc == nullptr) return;
    m_str = SysAllocString(pSrc);
    if (m_str == nullptr) AtlThrow(E_OUTOFMEMORY);
  }
  CComBSTR(const CComBSTR& src) {
    m_str = src.Copy();
    // Copy returns null for a null source, so null counts as out of memory only when the source
    // held text.
    if (m_str == nullptr && src.m_str != nullptr) AtlThrow(E_OUTOFMEMORY);
  }
  CComBSTR(CComBSTR&& src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
  ~CComBSTR() { SysFreeString(m_str); }

  CComBSTR& operator=(const CComBSTR& src) {
    if (this != std::addressof(src)) {
      // The copy is made before the old text is freed, so a throw leaves this string unchanged.
      BSTR copy = src.Copy();
      if (copy == nullptr && src.m_str != nullptr) AtlThrow(E_OUTOFMEMORY);
      SysFreeString(m_str);
      m_str = copy;
    }
    return *this;
  }
  CComBSTR& operator=(CComBSTR&& src) noexcept {
    if (this != std::addressof(src)) {
      SysFreeString(m_str);
      m_str = src.m_str;
      src.m_str = nullptr;
    }
    return *this;
  }
  CComBSTR& operator=(LPCOLESTR pSrc) {
    // Assigning a string its own BSTR does nothing. The new copy exists before the old one is
    // freed.
    if (pSrc != m_str) {
      BSTR copy = nullptr;
      if (pSrc != nullptr) {
        copy = SysAllocString(pSrc);
        if (copy == nullptr) AtlThrow(E_OUTOFMEMORY);
      }
      SysFreeString(m_str);
      m_str = copy;
    }
    return *this;
  }

  operator BSTR() const noexcept { return m_str; }
  // The address of the BSTR, for an out-parameter; the BSTR must be empty.
  BSTR* operator&() noexcept { return &m_str; }
  bool operator!() const noexcept { return m_str == nullptr; }

  unsigned int Length() const noexcept { return SysStringLen(m_str); }
  unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }

  // A new BSTR with the same bytes (embedded NULs included); null for null.
  BSTR Copy() const noexcept {
    if (m_str == nullptr) return nullptr;
    // Copying by byte length keeps an odd byte count that a character count would round off.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
  }
  HRESULT CopyTo(BSTR* pbstr) const noexcept {
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = Copy();
    return (*pbstr == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
  }
  // Sets the VARIANT to VT_BSTR with a new copy. A null text gives VT_BSTR with a null bstrVal.
  HRESULT CopyTo(VARIANT* pvarDest) const noexcept {
    if (pvarDest == nullptr) return E_POINTER;
    BSTR copy = Copy();
    if (copy == nullptr && m_str != nullptr) return E_OUTOFMEMORY;
    pvarDest->vt = VT_BSTR;
    pvarDest->bstrVal = copy;
    return S_OK;
  }
  void Attach(BSTR src) noexcept {
    // Attaching the BSTR already held must not free it.
    if (m_str != src) {
      SysFreeString(m_str);
      m_str = src;
    }
  }
  BSTR Detach() noexcept {
    BSTR s = m_str;
    m_str = nullptr;
    return s;
  }
  void Empty() noexcept {
    SysFreeString(m_str);
    m_str = nullptr;
  }

  HRESULT Append(LPCOLESTR lpsz, int nLen) noexcept {
    // A null source or a zero length leaves the text unchanged with S_OK. A negative length is
    // E_INVALIDARG.
    if (lpsz == nullptr || nLen <= 0) return (nLen < 0) ? E_INVALIDARG : S_OK;
    const UINT n1 = Length();
    // For example, "ab" plus nLen 2 of "cd" makes n1 = 2 and allocates 4 characters. The copies
    // fill indexes 0 to 3, and the terminator goes at index 4. The old text is freed only after
    // both copies, so lpsz may point into this string.
    BSTR joined = SysAllocStringLen(nullptr, n1 + static_cast<UINT>(nLen));
    if (joined == nullptr) return E_OUTOFMEMORY;
    if (n1) std::memcpy(joined, m_str, n1 * sizeof(OLECHAR));
    std::memcpy(joined + n1, lpsz, static_cast<std::size_t>(nLen) * sizeof(OLECHAR));
    joined[n1 + static_cast<UINT>(nLen)] = 0;
    SysFreeString(m_str);
    m_str = joined;
    return S_OK;
  }
  HRESULT Append(LPCOLESTR lpsz) noexcept {
    if (lpsz == nullptr) return S_OK;
    int n = 0;
    while (lpsz[n] != 0) ++n;
    return Append(lpsz, n);
  }
  HRESULT Append(const CComBSTR& other) noexcept {
    // Uses Length rather than a scan for NUL, so the other text's embedded NULs are appended too.
    return Append(other.m_str, static_cast<int>(other.Length()));
  }
  CComBSTR& operator+=(const CComBSTR& other) {
    HRESULT hr = Append(other);
    if (FAILED(hr)) AtlThrow(hr);
    return *this;
  }
  CComBSTR& operator+=(LPCOLESTR other) {
    HRESULT hr = Append(other);
    if (FAILED(hr)) AtlThrow(hr);
    return *this;
  }

  // Equal texts by their lengths and characters; null equals the empty text.
  bool operator==(const CComBSTR& other) const noexcept {
    const UINT n = Length();
    // SysStringLen returns 0 for null, so a null and an allocated empty BSTR are both length 0 and
    // compare equal without memcmp.
    return n == other.Length() && (n == 0 || std::memcmp(m_str, other.m_str, n * sizeof(OLECHAR)) == 0);
  }
  bool operator!=(const CComBSTR& other) const noexcept { return !(*this == other); }

  BSTR m_str = nullptr;
};

// The owner of one VARIANT. Construction from another VARIANT copies it; a
// failing copy leaves VT_ERROR holding the HRESULT and raises CAtlException.
class CComVariant : public tagVARIANT {
 public:
  CComVariant() noexcept { VariantInit(this); }
  // VariantClear frees what the held type owns: a BSTR, an interface reference or an array.
  ~CComVariant() { Clear(); }

  CComVariant(const VARIANT& src) {  // NOLINT
    VariantInit(this);
    InternalCopy(&src);
  }
  CComVariant(const CComVariant& src) {
    VariantInit(this);
    InternalCopy(&src);
  }
  CComVariant(CComVariant&& src) noexcept {
    // A bitwise move. VariantInit then sets the source to VT_EMPTY, so clearing it later frees
    // nothing this object now owns.
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&src), sizeof(VARIANT));
    VariantInit(&src);
  }
  CComVariant(LPCOLESTR text) {  // NOLINT
    VariantInit(this);
    *this = text;
  }
  // Our text where the system's wide characters are another type (Windows):
  // without these, a char16_t pointer would silently become a VT_BOOL.
  template <class C>
    requires(std::is_same_v<C, char16_t> && !std::is_same_v<OLECHAR, char16_t>)
  CComVariant(const C* text) : CComVariant(platform::as_wide(text)) {}  // NOLINT
  template <class C>
    requires(std::is_same_v<C, char16_t> && !std::is_same_v<OLECHAR, char16_t>)
  CComVariant& operator=(const C* text) {
    return *this = platform::as_wide(text);
  }
  // A VT_BOOL of VARIANT_TRUE or VARIANT_FALSE.
  CComVariant(bool value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  CComVariant(int value, VARTYPE vtSrc = VT_I4) noexcept {  // NOLINT
    VariantInit(this);
    // Only VT_INT and VT_ERROR are kept as asked, and any other type becomes VT_I4. For example,
    // (5, VT_UI2) gives VT_I4 holding 5. For VT_ERROR the value is read as scode, which shares the
    // union with lVal.
    vt = (vtSrc == VT_INT || vtSrc == VT_ERROR) ? vtSrc : static_cast<VARTYPE>(VT_I4);
    lVal = value;
  }
  CComVariant(unsigned int value, VARTYPE vtSrc = VT_UI4) noexcept {  // NOLINT
    VariantInit(this);
    // Any vtSrc other than VT_UINT gives VT_UI4.
    vt = static_cast<VARTYPE>(vtSrc == VT_UINT ? VT_UINT : VT_UI4);
    ulVal = value;
  }
  CComVariant(BYTE value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_UI1;
    bVal = value;
  }
  CComVariant(short value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_I2;
    iVal = value;
  }
  CComVariant(LONGLONG value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_I8;
    llVal = value;
  }
  CComVariant(ULONGLONG value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_UI8;
    ullVal = value;
  }
  CComVariant(float value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_R4;
    fltVal = value;
  }
  // VT_R8, or VT_DATE when asked.
  CComVariant(double value, VARTYPE vtSrc = VT_R8) noexcept {  // NOLINT
    VariantInit(this);
    vt = static_cast<VARTYPE>(vtSrc == VT_DATE ? VT_DATE : VT_R8);
    dblVal = value;
  }
  CComVariant(CY value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_CY;
    cyVal = value;
  }
  // The VARIANT takes a reference of its own, which Clear later releases.
  CComVariant(IDispatch* value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = value;
    if (value) value->AddRef();
  }
  CComVariant(IUnknown* value) noexcept {  // NOLINT
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = value;
    if (value) value->AddRef();
  }

  CComVariant& operator=(const CComVariant& src) {
    // VariantCopy frees the destination's old value before copying. On failure InternalCopy leaves
    // VT_ERROR and throws.
    if (this != &src) InternalCopy(&src);
    return *this;
  }
  CComVariant& operator=(const VARIANT& src) {
    if (static_cast<const VARIANT*>(this) != &src) InternalCopy(&src);
    return *this;
  }
  CComVariant& operator=(CComVariant&& src) noexcept {
    if (this != &src) {
      Clear();
      std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&src), sizeof(VARIANT));
      VariantInit(&src);
    }
    return *this;
  }
  CComVariant& operator=(LPCOLESTR text) {
    // The BSTR is allocated before Clear, so text may point into this VARIANT's own bstrVal. A
    // null text gives VT_BSTR with a null bstrVal.
    BSTR copy = nullptr;
    if (text != nullptr) {
      copy = SysAllocString(text);
      if (copy == nullptr) {
        // On failure, the old value is still cleared and VT_ERROR holds the code, the same state a
        // failed copy leaves.
        Clear();
        vt = VT_ERROR;
        scode = E_OUTOFMEMORY;
        AtlThrow(E_OUTOFMEMORY);
      }
    }
    Clear();
    vt = VT_BSTR;
    bstrVal = copy;
    return *this;
  }

  HRESULT Clear() noexcept { return VariantClear(this); }
  HRESULT Copy(const VARIANT* src) noexcept { return VariantCopy(this, src); }
  // Moves the value into *dest, which is cleared first; this becomes VT_EMPTY.
  HRESULT Detach(VARIANT* dest) noexcept {
    if (dest == nullptr) return E_POINTER;
    // The destination is cleared first because memcpy overwrites it without freeing. If that clear
    // fails, nothing moves and this VARIANT keeps its value.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) return hr;
    std::memcpy(dest, static_cast<VARIANT*>(this), sizeof(VARIANT));
    VariantInit(this);
    return S_OK;
  }
  // Takes the value of *src, which becomes VT_EMPTY.
  HRESULT Attach(VARIANT* src) noexcept {
    if (src == nullptr) return E_INVALIDARG;
    // If this VARIANT cannot be cleared, *src is left untouched and still owns its value.
    HRESULT hr = Clear();
    if (FAILED(hr)) return hr;
    std::memcpy(static_cast<VARIANT*>(this), src, sizeof(VARIANT));
    // Emptying the source keeps the caller's later VariantClear from freeing the value now owned
    // here.
    VariantInit(src);
    return S_OK;
  }
  HRESULT CopyTo(BSTR* pstrDest) const noexcept {
    if (pstrDest == nullptr) return E_POINTER;
    *pstrDest = nullptr;
    // Only a VT_BSTR converts. Any other type leaves *pstrDest null with DISP_E_TYPEMISMATCH.
    if (vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    *pstrDest = SysAllocStringByteLen(reinterpret_cast<const char*>(bstrVal), SysStringByteLen(bstrVal));
    return (*pstrDest == nullptr && bstrVal != nullptr) ? E_OUTOFMEMORY : S_OK;
  }
  HRESULT ChangeType(VARTYPE vtNew, const VARIANT* src = nullptr) noexcept {
    VARIANT* self = this;
    // With no src, the conversion is done in place on this VARIANT.
    return VariantChangeType(self, src ? src : self, 0, vtNew);
  }

 private:
  // Shared by the copy constructors and copy assignments. On failure it leaves the same VT_ERROR
  // state with the failing HRESULT in scode.
  void InternalCopy(const VARIANT* src) {
    HRESULT hr = VariantCopy(this, src);
    if (FAILED(hr)) {
      vt = VT_ERROR;
      scode = hr;
      AtlThrow(hr);
    }
  }
};

}  // namespace ATL
