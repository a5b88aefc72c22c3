/*
 * Wraps a shared core external status and answers its system name and its type, reading each from
 * the status on every call. The object keeps nothing else.
 */
#include "objects/document/external_status_lite.h"

#include <utility>

#include "addin/details/member_result.h"
#include "core/domain/status_model/external_status.h"
#include "core/names/docflow_names.h"

using addin::details::ReturnText;
using addin::details::RunMember;

ATL::CComPtr<IExternalStatusLite> CExternalStatusLite::Wrap(
    std::shared_ptr<core::zendra::status_model::ExternalStatus> status) {
  auto [itf, object] = CreateInstance();
  object->status = std::move(status);
  return itf;
}

STDMETHODIMP CExternalStatusLite::get_SystemName(BSTR* value) {
  return RunMember<CExternalStatusLite>(u"ExternalStatusLite.SystemName",
                                        [&] { return ReturnText(status->GetSystemName(), value); });
}

STDMETHODIMP CExternalStatusLite::get_Type(BSTR* value) {
  return RunMember<CExternalStatusLite>(u"ExternalStatusLite.Type", [&] {
    // The status's numeric type is cast to ExternalStatusType so EnumToString can name it, the
    // same way the full external status does.
    return ReturnText(EnumToString(static_cast<ExternalStatusType>(status->GetType())), value);
  });
}
