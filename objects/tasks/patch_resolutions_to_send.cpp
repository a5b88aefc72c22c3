/*
 * Implements the host wrappers for resolution requests and resolutions over shared core
 * attachments. Each Wrap creates the concrete class's instance and stores the attachment. Each
 * property then reads or writes that attachment inside a local Run that reports failures under the
 * class name and the property. Requests carry a target that is either a department or a user, plus
 * a comment, while resolutions carry only a comment.
 */
#include "objects/tasks/patch_resolutions_to_send.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/posting/attachment/resolution_attachments.h"

using addin::details::ReturnText;

namespace {

// The member's work, its failure reported under "<class>.<property>".
template <class CX, class Work>
HRESULT Run(const char16_t* property, Work&& work) noexcept {
  // The context text, made of CX::kName, a point and the property, is built only when the work
  // throws.
  try {
    return work();
  } catch (...) {
    return CX::ReportError(std::current_exception(), std::u16string(CX::kName) + u"." + property);
  }
}

}  // namespace

template <class CX, class IX>
ATL::CComPtr<IX> ResolutionRequestToSend<CX, IX>::Wrap(std::shared_ptr<Attachment> attachment) {
  // CX::CreateInstance makes the concrete class, so the template members work on whichever of the
  // four instantiated classes is asked for.
  auto [itf, object] = CX::CreateInstance();
  object->attachment = std::move(attachment);
  return itf;
}

template <class CX, class IX>
STDMETHODIMP ResolutionRequestToSend<CX, IX>::put_TargetDepartmentId(BSTR value) {
  return Run<CX>(u"TargetDepartmentId", [&] {
    attachment->SetTargetDepartmentId(FromBstr(value));
    return S_OK;
  });
}

template <class CX, class IX>
STDMETHODIMP ResolutionRequestToSend<CX, IX>::get_TargetDepartmentId(BSTR* value) {
  return Run<CX>(u"TargetDepartmentId", [&] {
    // The attachment keeps one target id along with its type. This getter returns the id only when
    // the type is the department kind, and an empty text for any other type.
    const bool department = attachment->GetTargetType() == Attachment::kTargetDepartment;
    return ReturnText(department ? attachment->GetTargetId() : std::string_view(), value);
  });
}

template <class CX, class IX>
STDMETHODIMP ResolutionRequestToSend<CX, IX>::put_TargetUserId(BSTR value) {
  return Run<CX>(u"TargetUserId", [&] {
    attachment->SetTargetUserId(FromBstr(value));
    return S_OK;
  });
}

template <class CX, class IX>
STDMETHODIMP ResolutionRequestToSend<CX, IX>::get_TargetUserId(BSTR* value) {
  return Run<CX>(u"TargetUserId", [&] {
    // Mirrors the department getter: the text is empty unless the stored target type is the user
    // kind.
    const bool user = attachment->GetTargetType() == Attachment::kTargetUser;
    return ReturnText(user ? attachment->GetTargetId() : std::string_view(), value);
  });
}

template <class CX, class IX>
STDMETHODIMP ResolutionRequestToSend<CX, IX>::put_comment(BSTR value) {
  // The error context reads u"Comment" even though the member is put_comment.
  return Run<CX>(u"Comment", [&] {
    attachment->SetComment(FromBstr(value));
    return S_OK;
  });
}

template <class CX, class IX>
STDMETHODIMP ResolutionRequestToSend<CX, IX>::get_comment(BSTR* value) {
  return Run<CX>(u"Comment", [&] { return ReturnText(attachment->GetComment(), value); });
}

template <class CX, class IX>
ATL::CComPtr<IX> ResolutionToSend<CX, IX>::Wrap(std::shared_ptr<Attachment> attachment) {
  auto [itf, object] = CX::CreateInstance();
  object->attachment = std::move(attachment);
  return itf;
}

template <class CX, class IX>
STDMETHODIMP ResolutionToSend<CX, IX>::get_comment(BSTR* value) {
  return Run<CX>(u"Comment", [&] { return ReturnText(attachment->GetComment(), value); });
}

template <class CX, class IX>
STDMETHODIMP ResolutionToSend<CX, IX>::put_comment(BSTR value) {
  return Run<CX>(u"Comment", [&] {
    attachment->SetComment(FromBstr(value));
    return S_OK;
  });
}

// The template members are defined only in this file, so these four instantiations are the only
// classes that can use them.
template class ResolutionRequestToSend<CApprovementRequestToSend, IApprovementRequestToSend>;
template class ResolutionRequestToSend<CSignatureRequestToSend, ISignatureRequestToSend>;
template class ResolutionToSend<CApprovementToSend, IApprovementToSend>;
template class ResolutionToSend<CDisapprovementToSend, IDisapprovementToSend>;
