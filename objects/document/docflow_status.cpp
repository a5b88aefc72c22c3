/*
 * Builds the host's views of a document's docflow status. CDocflowStatus::Wrap wraps the primary
 * status and each optional part once, so every read returns the same objects. The status, power of
 * attorney and roaming classes read their fields through shared helpers, which run each read under
 * its own context name, turn codes into names and build error collections. Error lists become
 * collections of CErrorCode objects, each holding copies of one code and its text.
 */
#include "objects/document/docflow_status.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/document/document_general_status.h"
#include "core/domain/status_model/docflow_status_model.h"
#include "core/domain/status_model/power_of_attorney_status.h"
#include "core/names/docflow_names.h"
#include "core/names/signer_names.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

namespace {

// The name of `code` in E's table, the empty text for a code without a row.
template <class E, class CX>
HRESULT CodeName(const char16_t* context, std::int32_t code, BSTR* value) {
  // The integer code is cast to E without a range check, and the text comes from EnumToString.
  return RunMember<CX>(context, [&] { return ReturnText(EnumToString(static_cast<E>(code)), value); });
}

template <class CX>
HRESULT Text(const char16_t* context, const std::string& text, BSTR* value) {
  return RunMember<CX>(context, [&] { return ReturnText(text, value); });
}

template <class CX>
HRESULT Errors(const char16_t* context, const std::vector<std::pair<std::string, std::string>>& errors,
               IValueCollection** value) {
  return RunMember<CX>(context, [&] {
    // A new collection is built on each read, so two reads of Errors give the host two distinct
    // collections.
    ATL::CComPtr<IValueCollection> collection = MakeErrorCodeCollection(errors);
    return ReturnObject(collection.p, value);
  });
}

template <class CX>
HRESULT OptionalPart(const char16_t* context, IDispatch* part, VARIANT* value) {
  // The part pointer is held in a new smart pointer for the conversion, and an absent part is
  // passed on as a null pointer.
  return RunMember<CX>(context, [&] { return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(part)), value); });
}

}  // namespace

ATL::CComPtr<IDocflowStatus> CDocflowStatus::Wrap(const core::zendra::document::DocumentGeneralStatus& status) {
  auto [itf, object] = CreateInstance();
  // The primary status is wrapped without a check, so for a status without one CStatusModel::Wrap
  // throws E_COM_CREATE_APP_DISPATCH and no object is returned.
  object->primary = CStatusModel::Wrap(status.GetPrimaryStatus());
  // Optional parts stay null when absent, and the VARIANT readers pass that null on.
  if (status.GetSecondaryStatus()) object->secondary = CStatusModel::Wrap(status.GetSecondaryStatus());
  if (status.GetPowerOfAttorneyStatus()) {
    object->powerOfAttorney = CPowerOfAttorneyStatus::Wrap(status.GetPowerOfAttorneyStatus());
  }
  if (status.GetRoamingSendingStatus()) object->roaming = CRoamingSendingStatus::Wrap(status.GetRoamingSendingStatus());
  return itf;
}

// Unlike the other readers, this one does not run through RunMember, and it relies on Wrap always
// setting primary.
STDMETHODIMP CDocflowStatus::get_PrimaryStatus(IStatusModel** value) { return ReturnObject(primary.p, value); }

STDMETHODIMP CDocflowStatus::get_SecondaryStatus(VARIANT* value) {
  return OptionalPart<CDocflowStatus>(u"DocflowStatus.SecondaryStatus", secondary.p, value);
}

STDMETHODIMP CDocflowStatus::get_PowerOfAttorneyStatus(VARIANT* value) {
  return OptionalPart<CDocflowStatus>(u"DocflowStatus.PowerOfAttorneyStatus", powerOfAttorney.p, value);
}

STDMETHODIMP CDocflowStatus::get_RoamingSendingStatus(VARIANT* value) {
  return OptionalPart<CDocflowStatus>(u"DocflowStatus.RoamingSendingStatus", roaming.p, value);
}

ATL::CComPtr<IStatusModel> CStatusModel::Wrap(std::shared_ptr<core::zendra::status_model::DocflowStatusModel> model) {
  // This check guards every later model-> read in the class.
  if (!model) throw core::utils::exception::Exception(addin::errors::E_COM_CREATE_APP_DISPATCH);
  auto [itf, object] = CreateInstance();
  object->model = std::move(model);
  return itf;
}

STDMETHODIMP CStatusModel::get_Severity(BSTR* value) {
  return CodeName<Severity, CStatusModel>(u"StatusModel.Severity", model->GetSeverity(), value);
}

STDMETHODIMP CStatusModel::get_Text(BSTR* value) {
  return Text<CStatusModel>(u"StatusModel.Text", model->GetText(), value);
}

ATL::CComPtr<IPowerOfAttorneyStatus> CPowerOfAttorneyStatus::Wrap(
    std::shared_ptr<core::zendra::status_model::PowerOfAttorneyStatus> status) {
  auto [itf, object] = CreateInstance();
  object->status = std::move(status);
  return itf;
}

STDMETHODIMP CPowerOfAttorneyStatus::get_Severity(BSTR* value) {
  return CodeName<Severity, CPowerOfAttorneyStatus>(u"PowerOfAttorneyStatus.Severity", status->Severity, value);
}

STDMETHODIMP CPowerOfAttorneyStatus::get_Id(BSTR* value) {
  // The Id is named through the power of attorney validation table, not the severity table used
  // just above.
  return CodeName<PowerOfAttorneyValidationStatus, CPowerOfAttorneyStatus>(u"PowerOfAttorneyStatus.Id", status->Id,
                                                                           value);
}

STDMETHODIMP CPowerOfAttorneyStatus::get_Text(BSTR* value) {
  return Text<CPowerOfAttorneyStatus>(u"PowerOfAttorneyStatus.Text", status->Text, value);
}

STDMETHODIMP CPowerOfAttorneyStatus::get_Errors(IValueCollection** value) {
  return Errors<CPowerOfAttorneyStatus>(u"PowerOfAttorneyStatus.Errors", status->Errors, value);
}

ATL::CComPtr<IRoamingSendingStatus> CRoamingSendingStatus::Wrap(
    std::shared_ptr<core::zendra::status_model::RoamingStatus> status) {
  auto [itf, object] = CreateInstance();
  object->status = std::move(status);
  return itf;
}

STDMETHODIMP CRoamingSendingStatus::get_Severity(BSTR* value) {
  return CodeName<Severity, CRoamingSendingStatus>(u"RoamingSendingStatus.Severity", status->Severity, value);
}

STDMETHODIMP CRoamingSendingStatus::get_Id(BSTR* value) {
  // The roaming Id is named through its own status code table.
  return CodeName<RoamingSendingStatusCode, CRoamingSendingStatus>(u"RoamingSendingStatus.Id", status->Id, value);
}

STDMETHODIMP CRoamingSendingStatus::get_Text(BSTR* value) {
  return Text<CRoamingSendingStatus>(u"RoamingSendingStatus.Text", status->Text, value);
}

STDMETHODIMP CRoamingSendingStatus::get_Errors(IValueCollection** value) {
  return Errors<CRoamingSendingStatus>(u"RoamingSendingStatus.Errors", status->Errors, value);
}

ATL::CComPtr<IErrorCode> CErrorCode::Wrap(const std::pair<std::string, std::string>& error) {
  auto [itf, object] = CreateInstance();
  // The code and text are copied, so the object stays valid after the source pair is gone.
  object->code = error.first;
  object->text = error.second;
  return itf;
}

STDMETHODIMP CErrorCode::get_Code(BSTR* value) { return Text<CErrorCode>(u"ErrorCode.Code", code, value); }

STDMETHODIMP CErrorCode::get_Text(BSTR* value) { return Text<CErrorCode>(u"ErrorCode.Text", text, value); }

ATL::CComPtr<IValueCollection> MakeErrorCodeCollection(
    const std::vector<std::pair<std::string, std::string>>& errors) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  // Errors keep their order, and no entry is skipped, since a pair cannot be null.
  for (const auto& error : errors) collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CErrorCode::Wrap(error).p)));
  return itf;
}
