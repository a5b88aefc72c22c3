/*
 * Wraps the TYPEATTR block lent by an ITypeInfo in a move-only holder that owns both the block and
 * its own reference to that ITypeInfo. GetTypeAttr builds the holder, and Reset gives the block
 * back and then drops the reference; Reset runs on destruction and before a move-assignment takes
 * over another holder's pair.
 */
#include "addin/details/type_attr.h"

#include <utility>

namespace addin::details {

TypeAttrHolder::TypeAttrHolder(ITypeInfo* typeInfo, TYPEATTR* attributes) noexcept
    : typeInfo_(typeInfo), attributes_(attributes) {
  if (typeInfo_ != nullptr) typeInfo_->AddRef();
}

TypeAttrHolder::TypeAttrHolder(TypeAttrHolder&& other) noexcept
    : typeInfo_(std::exchange(other.typeInfo_, nullptr)), attributes_(std::exchange(other.attributes_, nullptr)) {}

TypeAttrHolder& TypeAttrHolder::operator=(TypeAttrHolder&& other) noexcept {
  if (this != &other) {
    Reset();
    typeInfo_ = std::exchange(other.typeInfo_, nullptr);
    attributes_ = std::exchange(other.attributes_, nullptr);
  }
  return *this;
}

TypeAttrHolder::~TypeAttrHolder() { Reset(); }

void TypeAttrHolder::Reset() noexcept {
  // The block belongs to typeInfo_, so it must be returned before the reference that keeps
  // typeInfo_ alive is released.
  if (attributes_ != nullptr && typeInfo_ != nullptr) typeInfo_->ReleaseTypeAttr(attributes_);
  attributes_ = nullptr;
  if (typeInfo_ != nullptr) typeInfo_->Release();
  typeInfo_ = nullptr;
}

ComResult<TypeAttrHolder> GetTypeAttr(const ATL::CComPtr<ITypeInfo>& typeInfo) {
  TYPEATTR* attributes = nullptr;
  HRESULT hr = typeInfo->GetTypeAttr(&attributes);
  if (FAILED(hr)) return ComFailure{hr, 0};
  return TypeAttrHolder(typeInfo, attributes);
}

}  // namespace addin::details
