#pragma once

// Reading a type's attribute block without leaking it: the block is always
// given back to the ITypeInfo that lent it, before that reference is dropped.

#include "foundation/zn1cutils/result.h"
#include "platform/atl/atlcomcli.h"
#include "platform/oaidl.h"

namespace addin::details {

// The reflection code's call result: a value, a failure {HRESULT, system
// error code}, or nothing at all.
using ComFailure = zn1cutils::ResultError;
template <class T>
using ComResult = zn1cutils::Result<T>;

class TypeAttrHolder {
 public:
  TypeAttrHolder() = default;
  // Takes a reference of its own to `typeInfo`, and `attributes`, which it lent.
  TypeAttrHolder(ITypeInfo* typeInfo, TYPEATTR* attributes) noexcept;
  TypeAttrHolder(TypeAttrHolder&& other) noexcept;
  TypeAttrHolder& operator=(TypeAttrHolder&& other) noexcept;
  TypeAttrHolder(const TypeAttrHolder&) = delete;
  TypeAttrHolder& operator=(const TypeAttrHolder&) = delete;
  ~TypeAttrHolder();

  // Valid while the holder lives.
  const TYPEATTR* get() const noexcept { return attributes_; }
  const TYPEATTR* operator->() const noexcept { return attributes_; }

 private:
  void Reset() noexcept;

  ITypeInfo* typeInfo_ = nullptr;
  TYPEATTR* attributes_ = nullptr;
};

// The attribute block of `typeInfo`, or {hr, 0} when GetTypeAttr fails (the
// result then holds no reference).
ComResult<TypeAttrHolder> GetTypeAttr(const ATL::CComPtr<ITypeInfo>& typeInfo);

}  // namespace addin::details
