#pragma once

// One signature of a document: its certificate, its two dates and the
// employee who made it. The author is looked up once, when the object is made.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document::message {
class Signature;
}

class CSignature : public ComClassBase<CSignature, ISignature> {
 public:
  // A failure of the author's lookup (the box's users loaded from the
  // service) leaves here for the caller to report.
  static ATL::CComPtr<ISignature> Wrap(std::shared_ptr<core::zendra::document::message::Signature> signature,
                                       const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_Certificate)(ICertificateInfo** value) override;
  STDMETHOD(get_SignDate)(DATE* value) override;
  STDMETHOD(get_SignatureAuthenticityDate)(DATE* value) override;
  STDMETHOD(get_AuthorEmployee)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::document::message::Signature> signature;
  ATL::CComPtr<IEmployeeInfo> author;  // null when the box does not know the author
};
