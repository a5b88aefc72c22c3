/*
 * Wraps a box's receipt generation process for the host. Create makes one power-of-attorney holder
 * and wraps it once as child, so what the host sets through PowerOfAttorneyToAttach is the very
 * object Start hands to the process. IsRun and Errors ask the process on each read, and Errors
 * builds a new collection of CMagicError objects that each keep their own copy of the context and
 * error text.
 */
#include "objects/tasks/receipt_generation_process.h"

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "core/posting/receipt_worker.h"
#include "objects/poa/power_of_attorney_to_attach.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;

ATL::CComPtr<IMagic> CMagic::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // The process is built from the context before the context is moved into the child wrapper two
  // lines below.
  object->process = std::make_unique<core::zendra::patch::ReceiptGenerationProcess>(context);
  object->powerOfAttorney = std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>();
  object->child = CPowerOfAttorneyToAttach::Wrap(std::move(context), object->powerOfAttorney);
  return itf;
}

// Out of line: the process is complete only here.
CMagic::~CMagic() = default;

// The process's running flag reaches the host through ToVariantBool.
STDMETHODIMP CMagic::get_IsRun(BOOL* value) {
  return RunMember<CMagic>(u"Magic.IsRun",
                           [&] { return ReturnValue<BOOL>(ToVariantBool(process->IsRunning()), value); });
}

STDMETHODIMP CMagic::get_Errors(IValueCollection** value) {
  return RunMember<CMagic>(u"Magic.Errors", [&] {
    auto [itf, collection] = CValueCollection::CreateInstance();
    // A snapshot: errors the process records later show only in a later read.
    for (const auto& error : process->GetErrors())
      collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CMagicError::Wrap(error).p)));
    return ReturnObject(itf.p, value);
  });
}

STDMETHODIMP CMagic::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return ReturnObject(child.p, value);
}

STDMETHODIMP CMagic::Start() {
  return RunMember<CMagic>(u"Magic.Start", [&] {
    // The process gets the same shared holder that child exposes.
    process->Start(powerOfAttorney);
    return S_OK;
  });
}

STDMETHODIMP CMagic::Stop() {
  return RunMember<CMagic>(u"Magic.Stop", [&] {
    process->Stop();
    return S_OK;
  });
}

ATL::CComPtr<IMagicError> CMagicError::Wrap(const std::pair<const std::string, std::string>& error) {
  auto [itf, object] = CreateInstance();
  object->context = error.first;
  object->errorText = error.second;
  return itf;
}

STDMETHODIMP CMagicError::get_Context(BSTR* value) {
  return RunMember<CMagicError>(u"MagicError.Context", [&] { return ReturnText(context, value); });
}

STDMETHODIMP CMagicError::get_ErrorText(BSTR* value) {
  return RunMember<CMagicError>(u"MagicError.ErrorText", [&] { return ReturnText(errorText, value); });
}
