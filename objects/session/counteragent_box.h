#pragma once

// One counteragent as one of the user's boxes sees it: the other
// organization's box, the state of the relation, and the two actions on it.
// The relation record is the only state that changes, and only through this
// object's own actions; other views of the same counteragent keep theirs.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::box {
class Counteragent;
}

class CCounteragentBox : public ComClassBase<CCounteragentBox, ICounteragentBox> {
 public:
  // `counteragent` is never empty. The roaming operator and head department
  // children are made here, once.
  static ATL::CComPtr<ICounteragentBox> Wrap(const std::shared_ptr<core::zendra::box::Counteragent>& counteragent,
                                             const std::shared_ptr<core::zendra::api::BoxContext>& context);

  ~CCounteragentBox();

  STDMETHOD(get_Guid)(BSTR* value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_MessageFromCounteragent)(BSTR* value) override;
  STDMETHOD(get_MessageToCounteragent)(BSTR* value) override;
  STDMETHOD(get_FnsParticipantId)(BSTR* value) override;
  STDMETHOD(get_IsTest)(BOOL* value) override;
  STDMETHOD(get_IsActive)(BOOL* value) override;
  STDMETHOD(get_IsPilot)(BOOL* value) override;
  STDMETHOD(get_Organization)(IBox** value) override;
  STDMETHOD(get_Departments)(IValueCollection** value) override;
  STDMETHOD(get_Address)(VARIANT* value) override;
  STDMETHOD(get_LastEventTimestampTicks)(DATE* value) override;
  STDMETHOD(get_IsRoaming)(BOOL* value) override;
  STDMETHOD(get_IsLiquidated)(BOOL* value) override;
  STDMETHOD(get_IsBranch)(BOOL* value) override;
  STDMETHOD(get_OrganizationGuid)(BSTR* value) override;
  STDMETHOD(get_Status)(BSTR* value) override;
  STDMETHOD(get_RoamingOperatorInfo)(VARIANT* value) override;
  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_OrganizationId)(BSTR* value) override;
  STDMETHOD(GetStatus)(BSTR* result) override;
  STDMETHOD(AcquireCounteragent)(BSTR comment) override;
  STDMETHOD(BreakWithCounteragent)(BSTR comment) override;
  STDMETHOD(GetCertificates)(IValueCollection** result) override;
  STDMETHOD(get_DepartmentsTree)(IDepartment** value) override;

 private:
  void SendUsageEvent(const char* action) const;
  // The relation as the service now has it, in place of the stored one.
  void Refresh();

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::box::Counteragent> counteragent;
  ATL::CComPtr<IOperatorEdoInfo> roamingOperatorInfo;
  // Null for a box the service never answered: it has no departments.
  ATL::CComPtr<IDepartment> headDepartment;
};
