// SAFEARRAY: the descriptor is preceded by 16 bytes that hold the element
// type (the 4 bytes just before it, FADF_HAVEVARTYPE) or the element
// interface id (the 16 bytes before it, FADF_HAVEIID), as on the platform.
// Bounds are stored in reverse order (rgsabound[0] is the last dimension)
// and the first index varies fastest.

#include <cstdlib>
#include <cstring>

#include "platform/oleauto.h"
#include "variant_types.h"

using platform::com::ArrayElementSize;

namespace {

// Bytes reserved in front of every descriptor. AllocateDescriptor allocates them in one block
// together with the descriptor, and BlockOf steps back over them, so both must use this value.
constexpr std::size_t kPrefix = 16;

// SAFEARRAY already holds one SAFEARRAYBOUND, so only dims - 1 more are added: three dimensions
// take sizeof(SAFEARRAY) plus two bounds. Callers pass at least 1, and SafeArrayCreate rejects 0.
std::size_t DescriptorSize(UINT dims) { return sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND); }

// Inverse of AllocateDescriptor's block + kPrefix. The pointer passed to free must be this one,
// never the descriptor itself.
char* BlockOf(SAFEARRAY* psa) { return reinterpret_cast<char*>(psa) - kPrefix; }

// Multiplies the element counts of all dimensions in 64 bits and stops as soon as the product
// passes 32 bits, so no intermediate product can overflow. Two dimensions of 65536 give 2^32,
// which reports overflow with a count of 0. Any dimension with 0 elements makes the count 0.
ULONG ElementCount(const SAFEARRAY* psa, bool* overflow) {
  unsigned long long count = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) {
    count *= psa->rgsabound[i].cElements;
    if (count > 0xFFFFFFFFull) {
      *overflow = true;
      return 0;
    }
  }
  *overflow = false;
  return static_cast<ULONG>(count);
}

// Reads the element type from the tag AllocateDescriptor wrote, and the memcpy makes no alignment
// assumption. Without a tag the feature flags decide, and VT_EMPTY means the type cannot be known,
// which SafeArrayGetVartype turns into E_INVALIDARG.
VARTYPE StoredVartype(SAFEARRAY* psa) {
  VARTYPE vt;
  if (psa->fFeatures & FADF_HAVEVARTYPE) {
    DWORD stored;
    std::memcpy(&stored, reinterpret_cast<char*>(psa) - sizeof(DWORD), sizeof stored);
    return static_cast<VARTYPE>(stored);
  }
  if (psa->fFeatures & FADF_BSTR)
    vt = VT_BSTR;
  else if (psa->fFeatures & FADF_UNKNOWN)
    vt = VT_UNKNOWN;
  else if (psa->fFeatures & FADF_DISPATCH)
    vt = VT_DISPATCH;
  else if (psa->fFeatures & FADF_VARIANT)
    vt = VT_VARIANT;
  else
    vt = VT_EMPTY;
  return vt;
}

// Frees what each element owns, chosen by feature flag: BSTRs are freed, interfaces released and
// VARIANTs cleared, while plain number types need nothing. Slots are reset to null so a second
// pass over the same memory does nothing. A null data pointer is ignored.
void ReleaseElements(SAFEARRAY* psa, void* data, ULONG count) {
  if (data == nullptr) return;
  if (psa->fFeatures & FADF_BSTR) {
    auto* items = static_cast<BSTR*>(data);
    for (ULONG i = 0; i < count; ++i) SysFreeString(items[i]), items[i] = nullptr;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* items = static_cast<IUnknown**>(data);
    for (ULONG i = 0; i < count; ++i)
      if (items[i] != nullptr) items[i]->Release(), items[i] = nullptr;
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* items = static_cast<VARIANT*>(data);
    for (ULONG i = 0; i < count; ++i) VariantClear(&items[i]);
  }
}

// Turns caller indices into a byte offset with the first index varying fastest. Take dimensions of
// 3 (lower bound 0) and 4 (lower bound 1): indices {2, 3} give 2 + (3 - 1) * 3 = 8 elements, times
// cbElements. An index outside its dimension fails with DISP_E_BADINDEX before anything is
// written.
HRESULT OffsetOf(SAFEARRAY* psa, const LONG* indices, std::size_t* offset) {
  // indices[0] is the first dimension, which is rgsabound[cDims - 1].
  std::size_t index = 0;
  std::size_t stride = 1;
  for (USHORT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - 1 - d];
    // Subtracting in long long keeps an index far below a large lower bound from wrapping around.
    const long long i = static_cast<long long>(indices[d]) - bound.lLbound;
    if (i < 0 || i >= static_cast<long long>(bound.cElements)) return DISP_E_BADINDEX;
    index += static_cast<std::size_t>(i) * stride;
    stride *= bound.cElements;
  }
  *offset = index * psa->cbElements;
  return S_OK;
}

// calloc zeroes the prefix, cLocks and pvData, so a fresh descriptor is unlocked and has no data
// until AllocateData runs.
SAFEARRAY* AllocateDescriptor(VARTYPE vt, UINT cDims) {
  auto* block = static_cast<char*>(std::calloc(1, kPrefix + DescriptorSize(cDims)));
  if (block == nullptr) return nullptr;
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
  psa->cDims = static_cast<USHORT>(cDims);
  psa->cbElements = ArrayElementSize(vt);
  switch (vt) {
    case VT_BSTR: psa->fFeatures = FADF_BSTR; break;
    case VT_VARIANT: psa->fFeatures = FADF_VARIANT; break;
    case VT_UNKNOWN: psa->fFeatures = FADF_UNKNOWN | FADF_HAVEIID; break;
    case VT_DISPATCH: psa->fFeatures = FADF_DISPATCH | FADF_HAVEIID; break;
    default: psa->fFeatures = FADF_HAVEVARTYPE; break;
  }
  // Interface arrays record an IID in the first bytes of the prefix. Every other type, BSTR and
  // VARIANT included, also gets FADF_HAVEVARTYPE and a tag.
  if (psa->fFeatures & FADF_HAVEIID) {
    const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    std::memcpy(block, &iid, sizeof iid);
  } else {
    psa->fFeatures |= FADF_HAVEVARTYPE;
    const DWORD stored = vt;
    // The tag sits in the last four bytes of the prefix, directly before the descriptor, which is
    // where StoredVartype reads it.
    std::memcpy(block + kPrefix - sizeof stored, &stored, sizeof stored);
  }
  return psa;
}

// Sizes the element block from the bounds: three by four VT_I4 elements take 12 * 4 = 48 bytes. A
// count past 32 bits or a size past 0x7FFFFFFF fails as E_OUTOFMEMORY without allocating anything.
HRESULT AllocateData(SAFEARRAY* psa) {
  bool overflow;
  const ULONG count = ElementCount(psa, &overflow);
  const unsigned long long bytes = static_cast<unsigned long long>(count) * psa->cbElements;
  if (overflow || bytes > 0x7FFFFFFFull) return E_OUTOFMEMORY;
  // Zeroed memory is a null BSTR, a null interface and a VT_EMPTY VARIANT.
  psa->pvData = std::calloc(bytes == 0 ? 1 : static_cast<std::size_t>(bytes), 1);
  // An empty array still gets one byte, so pvData is non-null and a null result can only mean
  // allocation failure.
  return psa->pvData == nullptr ? E_OUTOFMEMORY : S_OK;
}

// Copies one element into `dst` the way the element's owner copies it.
HRESULT CopyElement(SAFEARRAY* psa, const void* src, void* dst) {
  // A BSTR is duplicated by its byte length, so odd lengths and embedded NULs survive. A null BSTR
  // stays null, and an interface gets its own reference.
  if (psa->fFeatures & FADF_BSTR) {
    BSTR from = *static_cast<const BSTR*>(src);
    BSTR copy = nullptr;
    if (from != nullptr) {
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(from), SysStringByteLen(from));
      if (copy == nullptr) return E_OUTOFMEMORY;
    }
    *static_cast<BSTR*>(dst) = copy;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* from = *static_cast<IUnknown* const*>(src);
    if (from != nullptr) from->AddRef();
    *static_cast<IUnknown**>(dst) = from;
  } else if (psa->fFeatures & FADF_VARIANT) {
    // dst is caller memory that may hold anything, and VariantCopy clears its destination first,
    // so it is set to VT_EMPTY before the copy.
    VariantInit(static_cast<VARIANT*>(dst));
    return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
  } else {
    std::memcpy(dst, src, psa->cbElements);
  }
  return S_OK;
}

}  // namespace

// Caller bounds come first dimension first and are stored reversed. cDims above 0xFFFF cannot fit
// the USHORT field. When the element block fails, only the descriptor block is freed, since no
// elements exist yet.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  if (cDims == 0 || cDims > 0xFFFF || rgsabound == nullptr || !platform::com::IsArrayElementType(vt)) return nullptr;
  SAFEARRAY* psa = AllocateDescriptor(vt, cDims);
  if (psa == nullptr) return nullptr;
  for (UINT i = 0; i < cDims; ++i) psa->rgsabound[cDims - 1 - i] = rgsabound[i];
  if (FAILED(AllocateData(psa))) {
    std::free(BlockOf(psa));
    return nullptr;
  }
  return psa;
}

// The bound lives on the stack only for this call; SafeArrayCreate copies it into the descriptor.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound = {cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

// A null array is not an error. A locked array is left untouched and the call returns
// DISP_E_ARRAYISLOCKED. Elements must be released before the block that holds them is freed.
HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (psa == nullptr) return S_OK;
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  bool overflow;
  ReleaseElements(psa, psa->pvData, ElementCount(psa, &overflow));
  std::free(psa->pvData);
  std::free(BlockOf(psa));
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa == nullptr ? 0 : psa->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa == nullptr ? 0 : psa->cbElements; }

// nDim counts from 1 in caller order, so in a three-dimensional array nDim 1 reads rgsabound[2].
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (psa == nullptr || plLbound == nullptr) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

// Computed in 64 bits and then narrowed. A lower bound of 1 with 4 elements gives 4, and an empty
// dimension with lower bound 0 gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (psa == nullptr || plUbound == nullptr) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - nDim];
  *plUbound = static_cast<LONG>(static_cast<long long>(bound.lLbound) + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
  // Only IID_IDispatch maps to VT_DISPATCH; any other stored IID reports VT_UNKNOWN.
  if (psa->fFeatures & FADF_HAVEIID) {
    GUID iid;
    std::memcpy(&iid, BlockOf(psa), sizeof iid);
    *pvt = IsEqualIID(iid, IID_IDispatch) ? VT_DISPATCH : VT_UNKNOWN;
    return S_OK;
  }
  const VARTYPE vt = StoredVartype(psa);
  if (vt == VT_EMPTY) return E_INVALIDARG;
  *pvt = vt;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  // cLocks is a USHORT, so the 65536th nested lock is refused instead of wrapping the count to
  // zero.
  if (psa->cLocks == 0xFFFF) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

// The lock taken here makes SafeArrayDestroy refuse to free the data until SafeArrayUnaccessData
// releases it.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (psa == nullptr || ppvData == nullptr) return E_INVALIDARG;
  const HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// Returns an address inside pvData. Nothing is copied and the element stays owned by the array.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
  if (psa == nullptr || rgIndices == nullptr || ppvData == nullptr) return E_INVALIDARG;
  std::size_t offset;
  const HRESULT hr = OffsetOf(psa, rgIndices, &offset);
  if (FAILED(hr)) return hr;
  *ppvData = static_cast<char*>(psa->pvData) + offset;
  return S_OK;
}

// Indices are checked before locking, so a bad index returns without touching the lock count. The
// lock spans only the copy, and pv receives a copy that the caller must free or release.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (psa == nullptr || rgIndices == nullptr || pv == nullptr) return E_INVALIDARG;
  std::size_t offset;
  HRESULT hr = OffsetOf(psa, rgIndices, &offset);
  if (FAILED(hr)) return hr;
  SafeArrayLock(psa);
  hr = CopyElement(psa, static_cast<char*>(psa->pvData) + offset, pv);
  SafeArrayUnlock(psa);
  return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (psa == nullptr || rgIndices == nullptr) return E_INVALIDARG;
  std::size_t offset;
  HRESULT hr = OffsetOf(psa, rgIndices, &offset);
  if (FAILED(hr)) return hr;
  void* slot = static_cast<char*>(psa->pvData) + offset;
  SafeArrayLock(psa);
  // A BSTR and an interface come as the value itself, everything else by address.
  if (psa->fFeatures & FADF_BSTR) {
    BSTR from = static_cast<BSTR>(pv);
    BSTR copy = nullptr;
    if (from != nullptr) {
      // The new string is built before the old one is freed, so a failed allocation leaves the
      // slot holding its previous value.
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(from), SysStringByteLen(from));
      if (copy == nullptr) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
      SysFreeString(*static_cast<BSTR*>(slot));
      *static_cast<BSTR*>(slot) = copy;
    }
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* from = static_cast<IUnknown*>(pv);
    // The new interface is AddRef'd before the old one is released, so storing the pointer the
    // slot already holds never drops its count to zero.
    if (from != nullptr) from->AddRef();
    IUnknown* old = *static_cast<IUnknown**>(slot);
    *static_cast<IUnknown**>(slot) = from;
    if (old != nullptr) old->Release();
  } else if (psa->fFeatures & FADF_VARIANT) {
    // VariantCopy clears the slot's previous value itself. A null source is rejected for VARIANTs
    // and for plain types, while a null BSTR or interface simply stores null.
    if (pv == nullptr)
      hr = E_INVALIDARG;
    else
      hr = VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(pv));
  } else if (pv == nullptr) {
    hr = E_INVALIDARG;
  } else {
    std::memcpy(slot, pv, psa->cbElements);
  }
  SafeArrayUnlock(psa);
  return hr;
}

// *ppsaOut is nulled first so every failure leaves it null. A null source copies to a null array
// with S_OK.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (ppsaOut == nullptr) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (psa == nullptr) return S_OK;
  VARTYPE vt;
  HRESULT hr = SafeArrayGetVartype(psa, &vt);
  if (FAILED(hr)) return hr;
  // The new descriptor takes its features and tag from the source's type rather than copying them,
  // and it starts unlocked.
  SAFEARRAY* copy = AllocateDescriptor(vt, psa->cDims);
  if (copy == nullptr) return E_OUTOFMEMORY;
  // Both arrays keep their bounds in stored order, so the bounds are copied as they are, without
  // reversal.
  std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
  hr = AllocateData(copy);
  if (FAILED(hr)) {
    std::free(BlockOf(copy));
    return hr;
  }
  bool overflow;
  const ULONG count = ElementCount(psa, &overflow);
  // Elements are copied in memory order, and the loop stops at the first failure.
  for (ULONG i = 0; i < count && SUCCEEDED(hr); ++i) {
    const std::size_t offset = static_cast<std::size_t>(i) * psa->cbElements;
    hr = CopyElement(psa, static_cast<char*>(psa->pvData) + offset, static_cast<char*>(copy->pvData) + offset);
  }
  if (FAILED(hr)) {
    // Slots not yet reached are still zero from AllocateData, so SafeArrayDestroy releases only
    // what was copied.
    SafeArrayDestroy(copy);
    return hr;
  }
  *ppsaOut = copy;
  return S_OK;
}
