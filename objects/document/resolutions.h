#pragma once

// The resolution side of a document: its resolutions, the requests for
// approval or signature (which the host can cancel or deny), the denials
// (which it can cancel) and its current resolution status. The people and
// departments an entry points to are looked up once, when it is wrapped;
// those lookups may reload the box's users from the service. Nothing changes
// afterwards: a successful Cancel or Deny leaves the object as it was.

#include <cstdint>
#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class ResolutionStatus;
}
namespace core::zendra::document::message {
class TimelineEvent;
class ResolutionRequestEvent;
class ResolutionRequestDenialEvent;
}  // namespace core::zendra::document::message

// Who and what an entry is addressed to. Absent ones stay null and read as
// VT_EMPTY.
struct ResolutionTargets {
  ATL::CComPtr<IDepartment> department;   // the head department left out
  ATL::CComPtr<IDepartment> department2;  // the head department kept
  ATL::CComPtr<IOrganizationUser> user;
  ATL::CComPtr<IEmployeeInfo> toEmployee;
};

class CResolution : public ComClassBase<CResolution, IResolution> {
 public:
  // Failures of the lookups leave here for the caller to report.
  static ATL::CComPtr<IResolution> Wrap(std::shared_ptr<core::zendra::document::message::TimelineEvent> event,
                                        const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_Author)(BSTR* value) override;
  STDMETHOD(get_CreationDate)(DATE* value) override;
  STDMETHOD(get_ResolutionType)(BSTR* value) override;
  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(get_TargetDepartment)(VARIANT* value) override;
  STDMETHOD(get_ToEmployee)(VARIANT* value) override;
  STDMETHOD(get_AuthorEmployee)(VARIANT* value) override;
  STDMETHOD(get_TargetUser)(VARIANT* value) override;
  STDMETHOD(get_TargetDepartment2)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::document::message::TimelineEvent> event;
  ResolutionTargets targets;
  ATL::CComPtr<IEmployeeInfo> authorEmployee;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

class CResolutionRequest : public ComClassBase<CResolutionRequest, IResolutionRequest> {
 public:
  static ATL::CComPtr<IResolutionRequest> Wrap(
      std::shared_ptr<core::zendra::document::message::ResolutionRequestEvent> event,
      const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_Author)(BSTR* value) override;
  STDMETHOD(get_CreationDate)(DATE* value) override;
  STDMETHOD(get_ResolutionType)(BSTR* value) override;
  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(get_TargetDepartment)(VARIANT* value) override;
  STDMETHOD(get_ToEmployee)(VARIANT* value) override;
  STDMETHOD(get_AuthorEmployee)(VARIANT* value) override;
  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_AvaliableActions)(IValueCollection** value) override;
  // Both post a patch of the request's message at once, under a new
  // operation id per call, without checking anything first.
  STDMETHOD(Deny)(BSTR comment) override;
  STDMETHOD(Cancel)() override;
  STDMETHOD(get_TargetUser)(VARIANT* value) override;
  STDMETHOD(get_TargetDepartment2)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::document::message::ResolutionRequestEvent> event;
  ResolutionTargets targets;
  ATL::CComPtr<IValueCollection> actions;  // the action names, in the service's order
  ATL::CComPtr<IEmployeeInfo> authorEmployee;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

class CResolutionRequestDenial : public ComClassBase<CResolutionRequestDenial, IResolutionRequestDenial> {
 public:
  static ATL::CComPtr<IResolutionRequestDenial> Wrap(
      std::shared_ptr<core::zendra::document::message::ResolutionRequestDenialEvent> event,
      const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_InitialRequestId)(BSTR* value) override;
  STDMETHOD(get_AuthorEmployee)(VARIANT* value) override;
  STDMETHOD(get_Author)(BSTR* value) override;
  // Cancels this entry itself (not the request it answers).
  STDMETHOD(Cancel)() override;

 private:
  std::shared_ptr<core::zendra::document::message::ResolutionRequestDenialEvent> event;
  ATL::CComPtr<IEmployeeInfo> authorEmployee;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

class CResolutionStatus : public ComClassBase<CResolutionStatus, IResolutionStatus> {
 public:
  static ATL::CComPtr<IResolutionStatus> Wrap(std::shared_ptr<core::zendra::document::ResolutionStatus> status,
                                              const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_ByEmployee)(VARIANT* value) override;
  STDMETHOD(get_TargetDepartment)(VARIANT* value) override;
  STDMETHOD(get_ToEmployee)(VARIANT* value) override;
  STDMETHOD(get_Author)(VARIANT* value) override;
  STDMETHOD(get_TargetUser)(VARIANT* value) override;
  STDMETHOD(get_TargetDepartment2)(VARIANT* value) override;

 private:
  ATL::CComPtr<IOrganizationUser> author;
  ATL::CComPtr<IEmployeeInfo> byEmployee;
  ResolutionTargets targets;
  std::int32_t type = 0;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};
