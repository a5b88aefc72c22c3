#pragma once

// An external status of a document in full: what the short form shows, and
// its name, description, details, creation time, author and content. The
// details and the author are made once, when the object is made.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/posting/document/document_operations.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document::message {
class ExternalStatusEvent;
}

// QueryInterface answers IExternalStatus, not its base IExternalStatusLite;
// late binding still reaches the base's two members.
class CExternalStatus : public ComClassBase<CExternalStatus, IExternalStatus> {
 public:
  // A failure of the author's lookup (the box's users loaded from the
  // service) leaves here for the caller to report.
  static ATL::CComPtr<IExternalStatus> Wrap(std::shared_ptr<core::zendra::document::message::ExternalStatusEvent> event,
                                            const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_SystemName)(BSTR* value) override;
  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Description)(BSTR* value) override;
  STDMETHOD(get_Details)(IValueCollection** value) override;
  STDMETHOD(get_CreationTime)(DATE* value) override;
  STDMETHOD(get_AuthorEmployee)(VARIANT* value) override;
  STDMETHOD(GetBase64Content)(BSTR* result) override;

  // The status entity's id; in no interface, so the host cannot reach it.
  STDMETHOD(get_Id)(BSTR* value);

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::document::message::ExternalStatusEvent> event;
  ATL::CComPtr<IValueCollection> details;
  ATL::CComPtr<IEmployeeInfo> author;  // null when the box does not know the author
};

// One IExternalStatus per external status event of the list, in its order;
// an event of another kind is left out.
ATL::CComPtr<IValueCollection> MakeExternalStatusCollection(
    const core::zendra::document::EventList& events, const std::shared_ptr<core::zendra::api::BoxContext>& context);
