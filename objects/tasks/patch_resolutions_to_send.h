#pragma once

// The objects through which the host fills an approval, a disapproval or a
// request for approval or signature before a patch posts it. Each is a view
// over the attachment that the patch item holds: what the host sets is what
// the patch posts. No value is checked here; objections come with the send.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::posting::attachment {
class ResolutionAttachment;
class ResolutionRequestAttachment;
}  // namespace core::zendra::posting::attachment

// The request has one target: the setter called last decides whether it is a
// user or a department, and the other id reads "" from then on.
template <class CX, class IX>
class ResolutionRequestToSend : public ComClassBase<CX, IX> {
 public:
  using Attachment = core::zendra::posting::attachment::ResolutionRequestAttachment;

  static ATL::CComPtr<IX> Wrap(std::shared_ptr<Attachment> attachment);

  STDMETHOD(put_TargetDepartmentId)(BSTR value) override;
  STDMETHOD(get_TargetDepartmentId)(BSTR* value) override;
  STDMETHOD(put_TargetUserId)(BSTR value) override;
  STDMETHOD(get_TargetUserId)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;
  STDMETHOD(get_comment)(BSTR* value) override;

 private:
  std::shared_ptr<Attachment> attachment;
};

template <class CX, class IX>
class ResolutionToSend : public ComClassBase<CX, IX> {
 public:
  using Attachment = core::zendra::posting::attachment::ResolutionAttachment;

  static ATL::CComPtr<IX> Wrap(std::shared_ptr<Attachment> attachment);

  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;

 private:
  std::shared_ptr<Attachment> attachment;
};

class CApprovementRequestToSend
    : public ResolutionRequestToSend<CApprovementRequestToSend, IApprovementRequestToSend> {
 public:
  static constexpr char16_t kName[] = u"ApprovementRequestToSend";
};

class CSignatureRequestToSend : public ResolutionRequestToSend<CSignatureRequestToSend, ISignatureRequestToSend> {
 public:
  static constexpr char16_t kName[] = u"SignatureRequestToSend";
};

class CApprovementToSend : public ResolutionToSend<CApprovementToSend, IApprovementToSend> {
 public:
  static constexpr char16_t kName[] = u"ApprovementToSend";
};

class CDisapprovementToSend : public ResolutionToSend<CDisapprovementToSend, IDisapprovementToSend> {
 public:
  static constexpr char16_t kName[] = u"DisapprovementToSend";
};
