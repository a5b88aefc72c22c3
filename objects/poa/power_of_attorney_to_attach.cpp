/*
 * Backs IPowerOfAttorneyToAttach. Each property reads or writes the shared PowerOfAttorneyToAttach
 * model directly, inside RunMember under the property's name. The object keeps nothing of its own
 * beyond that model and the context. The power-of-attorney getter wraps the model's current choice
 * anew, while the setter accepts only this add-in's CPowerOfAttorney objects. LoadFromBase64
 * decodes two base64 texts into bytes and stores them, with the context, as a signed attachment.
 */
#include "objects/poa/power_of_attorney_to_attach.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "core/api/box_context.h"
#include "core/names/signer_names.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/errors/errors.h"
#include "objects/document/power_of_attorney_query.h"
#include "objects/poa/power_of_attorney.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::posting::attachment::PowerOfAttorneyAttachment;

namespace {

// Converts the BSTR to a narrow string first, then decodes that string's bytes.
std::vector<std::byte> DecodeBase64(BSTR text) {
  const std::string decoded = FromBstr(text);
  return core::utils::string::FromBase64(decoded.data(), decoded.size());
}

}  // namespace

ATL::CComPtr<IPowerOfAttorneyToAttach> CPowerOfAttorneyToAttach::Wrap(
    std::shared_ptr<core::zendra::api::BoxContext> context,
    std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> model) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  object->model = std::move(model);
  return itf;
}

STDMETHODIMP CPowerOfAttorneyToAttach::get_UseDefault(BOOL* value) {
  return RunMember<CPowerOfAttorneyToAttach>(u"PowerOfAttorneyToAttach.UseDefault", [&] {
    // The model's flag is passed through ToVariantBool before being written into the BOOL.
    return ReturnValue<BOOL>(ToVariantBool(model->GetUseDefault()), value);
  });
}

STDMETHODIMP CPowerOfAttorneyToAttach::put_UseDefault(BOOL value) {
  return RunMember<CPowerOfAttorneyToAttach>(u"PowerOfAttorneyToAttach.UseDefault", [&] {
    // Compared as a whole BOOL: narrowed to a VARIANT_BOOL first, 0x10000 would read as false.
    model->SetUseDefault(value != 0);
    return S_OK;
  });
}

STDMETHODIMP CPowerOfAttorneyToAttach::get_PowerOfAttorney(VARIANT* value) {
  constexpr const char16_t* kContext = u"PowerOfAttorneyToAttach.PowerOfAttorney";
  return RunMember<CPowerOfAttorneyToAttach>(kContext, [&] {
    // Checked inside RunMember before any wrapping, so a null out-pointer gets E_POINTER and no
    // object is made.
    if (value == nullptr) return E_POINTER;
    // A new object at every read.
    ATL::CComPtr<IDispatch> chosen;
    // With no power of attorney chosen, chosen stays null and is returned as it is.
    if (auto powerOfAttorney = model->GetPowerOfAttorney())
      chosen = CPowerOfAttorney::Wrap(std::move(powerOfAttorney), context).p;
    return ReturnVariant(ToVariant(chosen), value);
  });
}

// Only a power-of-attorney object of ours carries a model to choose; there
// is no way to clear the choice here.
STDMETHODIMP CPowerOfAttorneyToAttach::put_PowerOfAttorney(VARIANT value) {
  return RunMember<CPowerOfAttorneyToAttach>(u"PowerOfAttorneyToAttach.PowerOfAttorney", [&] {
    const ATL::CComVariant argument = DerefVariant(value);
    const CPowerOfAttorney* object = nullptr;
    // Only a dispatch argument is examined; any other variant type leaves object null.
    if (argument.vt == VT_DISPATCH) object = OwnObject<CPowerOfAttorney>(QueryPowerOfAttorney(argument.pdispVal).p);
    // A null object means the argument was not one of ours, so the call fails with
    // E_INTERFACE_CAST and the model keeps its earlier choice.
    if (object == nullptr) throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
    model->SetPowerOfAttorney(object->GetModel());
    return S_OK;
  });
}

STDMETHODIMP CPowerOfAttorneyToAttach::get_SendingType(BSTR* value) {
  return RunMember<CPowerOfAttorneyToAttach>(u"PowerOfAttorneyToAttach.SendingType", [&] {
    return ReturnText(EnumToString<SendingType>(model->GetSendingType()), value);
  });
}

STDMETHODIMP CPowerOfAttorneyToAttach::put_SendingType(BSTR value) {
  return RunMember<CPowerOfAttorneyToAttach>(u"PowerOfAttorneyToAttach.SendingType", [&] {
    // An unknown name throws from EnumFromStringOrThrow before SetSendingType, so the model keeps
    // its earlier type.
    model->SetSendingType(static_cast<std::int32_t>(EnumFromStringOrThrow<SendingType>(FromBstr(value))));
    return S_OK;
  });
}

STDMETHODIMP CPowerOfAttorneyToAttach::LoadFromBase64(BSTR base64_poa_xml, BSTR base64_poa_sig) {
  return RunMember<CPowerOfAttorneyToAttach>(u"PowerOfAttorneyToAttach.LoadFromBase64", [&] {
    // Sent before decoding, so a call whose decoding throws is still reported.
    SendBoxContextEvent("PowerOfAttorneyToAttach", "LoadFromBase64", context);
    // Both texts are decoded before SetSignedContent, so if either decode throws, the model keeps
    // its earlier content.
    std::vector<std::byte> xml = DecodeBase64(base64_poa_xml);
    std::vector<std::byte> signature = DecodeBase64(base64_poa_sig);
    // The attachment takes both byte buffers by move, together with this object's context.
    model->SetSignedContent(std::make_shared<PowerOfAttorneyAttachment>(context, std::move(xml), std::move(signature)));
    return S_OK;
  });
}
