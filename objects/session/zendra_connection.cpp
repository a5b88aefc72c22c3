/*
 * Wraps one authorized context as the host's connection object. Wrap stores the context and builds
 * the session info from its info record at once. The organization list and the current user are
 * built on first request and cached. Box lookups, the certificate view and HTTP transports are
 * made fresh on every call. The direct credential getters send a usage event before reading the
 * context's info, and the destructor drops the cached children before the context.
 */
#include "objects/session/zendra_connection.h"

#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/authorized_context.h"
#include "core/api/box_context.h"
#include "core/domain/id/fns_participant_id.h"
#include "core/domain/id/zendra_id.h"
#include "core/names/settings_names.h"
#include "objects/http/http_transport.h"
#include "objects/session/box.h"
#include "objects/session/certificate_info.h"
#include "objects/session/session_info.h"
#include "objects/session/user.h"
#include "telemetry/metrics/connection_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<IZendraConnection> CZendraConnection::Wrap(std::shared_ptr<core::zendra::api::AuthorizedContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  // CSessionInfo::Wrap takes the info by value, so later changes to the context's info do not
  // reach this session info.
  object->sessionInfo = CSessionInfo::Wrap(object->context->GetInfo());
  return itf;
}

// The children go first, the context last: a box made from this connection
// keeps its own share of the context.
CZendraConnection::~CZendraConnection() {
  myUser.Release();
  organizationList.Release();
  sessionInfo.Release();
  context.reset();
}

void CZendraConnection::SendUsageEvent(const char* action) const {
  // The event carries a fixed category and source text together with the context's info, and goes
  // out through the same statistics client as box-context events.
  const core::metrics::ConnectionEvent event("ZendraConnection", action, context->GetInfo(), "AddIn");
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

STDMETHODIMP CZendraConnection::get_SessionInfo(ISessionInfo** value) { return ReturnObject(sessionInfo.p, value); }

STDMETHODIMP CZendraConnection::GetOrganizationList(IValueCollection** result) {
  return RunMember<CZendraConnection>(u"ZendraConnection.GetOrganizationList", [&] {
    // Built on the first call only; later calls return the same collection and do not ask the
    // context again.
    if (!organizationList) {
      const std::vector<std::shared_ptr<core::zendra::box::Box>> boxes = context->GetMyOrganizations();
      std::vector<std::shared_ptr<core::zendra::api::BoxContext>> contexts;
      contexts.reserve(boxes.size());
      // Every box gets its own box context from this session, with 0 as the second argument, as in
      // the single-box lookups below.
      for (const auto& box : boxes) contexts.push_back(context->MakeBoxContext(box, 0));
      auto [collection, items] = CValueCollection::CreateInstance();
      for (const auto& boxContext : contexts) {
        items->Add(ToVariant(ATL::CComPtr<IDispatch>(CBox::Wrap(boxContext).p)));
      }
      // organizationList is assigned only after the whole collection is filled, so a throw
      // anywhere above leaves it null and the next call starts over.
      organizationList = collection;
    }
    return ReturnObject(organizationList.p, result);
  });
}

STDMETHODIMP CZendraConnection::GetOrganizationById(BSTR BoxId, IBox** result) {
  return RunMember<CZendraConnection>(u"ZendraConnection.GetOrganizationById", [&] {
    // The BSTR is converted and parsed into a BoxId; each call asks the context for the box again
    // and makes a new box view, with nothing cached.
    const core::zendra::id::BoxId id(FromBstr(BoxId));
    ATL::CComPtr<IBox> box = CBox::Wrap(context->GetBoxContext(id, 0));
    return ReturnObject(box.p, result);
  });
}

STDMETHODIMP CZendraConnection::GetOrganizationByFNSParticipantId(BSTR BoxId, IBox** result) {
  return RunMember<CZendraConnection>(u"ZendraConnection.GetOrganizationByFNSParticipantId", [&] {
    // The argument is parsed as a FnsParticipantId, and the box is found through that id rather
    // than by box id.
    const core::zendra::id::FnsParticipantId id(FromBstr(BoxId));
    ATL::CComPtr<IBox> box = CBox::Wrap(context->GetBoxContextByFnsParticipantId(id, 0));
    return ReturnObject(box.p, result);
  });
}

STDMETHODIMP CZendraConnection::GetMyUser(IUser** result) {
  return RunMember<CZendraConnection>(u"ZendraConnection.GetMyUser", [&] {
    // Cached once set; if GetMyUser throws, myUser stays null and the next call asks again.
    if (!myUser) myUser = CUser::Wrap(context->GetMyUser());
    return ReturnObject(myUser.p, result);
  });
}

STDMETHODIMP CZendraConnection::get_Certificate(VARIANT* value) {
  return RunMember<CZendraConnection>(u"ZendraConnection.Certificate", [&] {
    // The event goes out before the read, so it is sent even when the read itself fails.
    SendUsageEvent("Certificate");
    ATL::CComPtr<ICertificateInfo> certificate;
    // Unlike the session info, this builds a new certificate view on every call; without a
    // certificate, the null pointer goes into the VARIANT.
    if (const auto& record = context->GetInfo().GetCertificate()) certificate = CCertificateInfo::Wrap(record);
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(certificate.p)), value);
  });
}

STDMETHODIMP CZendraConnection::get_Login(BSTR* value) {
  return RunMember<CZendraConnection>(u"ZendraConnection.Login", [&] {
    SendUsageEvent("Login");
    return ReturnText(context->GetInfo().GetCredentials().Login, value);
  });
}

STDMETHODIMP CZendraConnection::get_AuthenticateType(BSTR* value) {
  return RunMember<CZendraConnection>(u"ZendraConnection.AuthenticateType", [&] {
    SendUsageEvent("AuthenticateType");
    // Reads the same field as CSessionInfo, but from the context's info at the time of each call
    // rather than from a snapshot.
    return ReturnText(EnumToString<AuthenticateType>(context->GetInfo().AuthenticateType), value);
  });
}

STDMETHODIMP CZendraConnection::get_Token(BSTR* value) {
  return RunMember<CZendraConnection>(u"ZendraConnection.Token", [&] {
    SendUsageEvent("Token");
    return ReturnText(context->GetInfo().Token, value);
  });
}

STDMETHODIMP CZendraConnection::CreateHttpTransport(IHttpTransport** result) {
  return RunMember<CZendraConnection>(u"ZendraConnection.CreateHttpTransport", [&] {
    // Each call makes a new transport from the context's settings as they are at that moment.
    ATL::CComPtr<IHttpTransport> transport = CHttpTransport::Wrap(context->GetSettings());
    return ReturnObject(transport.p, result);
  });
}

void STDMETHODCALLTYPE
CZendraConnection::UpdateHttpSettings(const core::utils::http_transport::HttpSettings& settings) {
  // Reached through IZendraConnectionSettings rather than the host's interface. It is called
  // directly, not through RunMember, and returns nothing through which a failure could be
  // reported.
  context->UpdateHttpSettings(settings);
}
