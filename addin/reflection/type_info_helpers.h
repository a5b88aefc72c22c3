#pragma once

// Walking the functions of a type through its ITypeInfo. Every step reports a
// failing call as a ComResult value, never as an exception.

#include <optional>
#include <string>

#include "addin/details/type_attr.h"
#include "platform/atl/atlcomcli.h"
#include "platform/oaidl.h"

namespace addin::details {

// One FUNCDESC and the ITypeInfo that lent it; the description is given back
// before the reference is dropped. Move-only.
class FuncDescHolder {
 public:
  FuncDescHolder() = default;
  FuncDescHolder(ATL::CComPtr<ITypeInfo> typeInfo, FUNCDESC* description) noexcept;
  FuncDescHolder(FuncDescHolder&& other) noexcept;
  FuncDescHolder& operator=(FuncDescHolder&& other) noexcept;
  FuncDescHolder(const FuncDescHolder&) = delete;
  FuncDescHolder& operator=(const FuncDescHolder&) = delete;
  ~FuncDescHolder();

  const FUNCDESC* get() const noexcept { return description_; }
  const FUNCDESC* operator->() const noexcept { return description_; }
  ITypeInfo* typeInfo() const noexcept { return typeInfo_; }

 private:
  void Reset() noexcept;

  ATL::CComPtr<ITypeInfo> typeInfo_;
  FUNCDESC* description_ = nullptr;
};

// A position {type, function index} over the functions of a type.
class FunctionIterator {
 public:
  FunctionIterator(ATL::CComPtr<ITypeInfo> typeInfo, UINT index) : typeInfo_(std::move(typeInfo)), index_(index) {}

  // Loads the description at the position (replacing the one loaded before).
  ComResult<FuncDescHolder>& operator*();
  FunctionIterator& operator++() {
    ++index_;
    return *this;
  }
  friend bool operator==(const FunctionIterator& a, const FunctionIterator& b) {
    return a.typeInfo_.p == b.typeInfo_.p && a.index_ == b.index_;
  }

 private:
  ATL::CComPtr<ITypeInfo> typeInfo_;
  UINT index_;
  ComResult<FuncDescHolder> current_;
};

// The functions of a type: index 0 to its cFuncs (none when its attributes
// cannot be read).
struct FunctionRange {
  explicit FunctionRange(const ATL::CComPtr<ITypeInfo>& typeInfo);
  FunctionIterator begin() const { return FunctionIterator(typeInfo, 0); }
  FunctionIterator end() const { return FunctionIterator(typeInfo, count); }

  ATL::CComPtr<ITypeInfo> typeInfo;
  UINT count = 0;
};

// The type information of an object: a failure of the calls, {E_FAIL, 50}
// when it has none, nothing for a hidden type.
ComResult<ATL::CComPtr<ITypeInfo>> GetObjectTypeInfo(IDispatch* object);

// The function's first name; any failure is {E_FAIL, the last system error}.
ComResult<ATL::CComBSTR> GetFirstName(const FuncDescHolder& function);

// The filters of the reflection objects.
bool IsPropertyGetter(const FUNCDESC& function);
bool IsMethod(const FUNCDESC& function);
bool IsVisible(const FUNCDESC& function);

// The first visible function of the kind whose name equals `name` under the
// user's locale, respecting case; nothing when there is none. Functions that
// fail to load or whose name cannot be read are passed over.
ComResult<FuncDescHolder> FindFunction(const ATL::CComPtr<ITypeInfo>& typeInfo, BSTR name,
                                       bool (*kind)(const FUNCDESC&));

// The VARENUM name of a type ("VT_BSTR"), or "" for one without a name.
std::u16string VarTypeName(VARTYPE vt);

}  // namespace addin::details
