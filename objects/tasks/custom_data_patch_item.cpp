/*
 * Property accessors over one CustomDataAttachment shared with the patch task. Every getter and
 * setter reads or writes the attachment's data or operation directly, so a change is visible to
 * everything holding the same attachment. Each member goes through Run, which forwards to
 * RunMember with this class for error reporting. Wrap must receive a non-null attachment, because
 * no member checks it.
 */
#include "objects/tasks/custom_data_patch_item.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/custom_data_attachment.h"

using addin::details::ReturnText;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CCustomDataPatchItem>(context, std::forward<Work>(work));
}

}  // namespace

CCustomDataPatchItem::CCustomDataPatchItem() = default;
CCustomDataPatchItem::~CCustomDataPatchItem() = default;

ATL::CComPtr<ICustomDataPatchItem> CCustomDataPatchItem::Wrap(
    std::shared_ptr<core::zendra::posting::attachment::CustomDataAttachment> attachment) {
  auto [itf, object] = CreateInstance();
  object->attachment = std::move(attachment);
  return itf;
}

STDMETHODIMP CCustomDataPatchItem::get_Key(BSTR* value) {
  return Run(u"CustomDataPatchItem.Key", [&] { return ReturnText(attachment->GetData()->GetKey(), value); });
}

STDMETHODIMP CCustomDataPatchItem::put_Key(BSTR value) {
  return Run(u"CustomDataPatchItem.Key", [&] {
    attachment->GetData()->SetKey(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CCustomDataPatchItem::get_Value(BSTR* value) {
  return Run(u"CustomDataPatchItem.Value", [&] {
    const auto& stored = attachment->GetData()->GetValue();
    // An unset value reads as an empty string. Only the attachment itself can tell "unset" apart
    // from "set to empty".
    return ReturnText(stored ? *stored : std::string(), value);
  });
}

STDMETHODIMP CCustomDataPatchItem::put_Value(BSTR value) {
  return Run(u"CustomDataPatchItem.Value", [&] {
    attachment->GetData()->SetValue(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CCustomDataPatchItem::get_Operation(BSTR* value) {
  return Run(u"CustomDataPatchItem.Operation", [&] {
    return ReturnText(EnumToString<CustomDataPatchOperation>(attachment->GetOperation()), value);
  });
}

STDMETHODIMP CCustomDataPatchItem::put_Operation(BSTR value) {
  return Run(u"CustomDataPatchItem.Operation", [&] {
    // The text is parsed before SetOperation, so refused text throws before the attachment is
    // touched; the enum is stored as its int32 value.
    const auto operation = EnumFromStringOrThrow<CustomDataPatchOperation>(FromBstr(value));
    attachment->SetOperation(static_cast<std::int32_t>(operation));
    return S_OK;
  });
}
