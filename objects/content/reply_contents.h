#pragma once

// The content objects of the replies to a received document: what an
// acceptance, a correction request, a formalized rejection and a revocation
// request say besides their type. Each is a view over the representation
// its reply's attachment generates the reply from, so a comment or signer
// the host writes here is what the service generates the reply's XML from.
// None is read-only.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::content::representation {
class InvoiceCorrectionRequestContentRepresentation;
class SignatureRejectionContentRepresentation;
class RevocationRequestContentRepresentation;
}  // namespace core::zendra::content::representation

// An acceptance signs the entity it answers: its content has only a type.
class CAcceptanceContent : public ComClassBase<CAcceptanceContent, IAcceptanceContent> {
 public:
  static ATL::CComPtr<IAcceptanceContent> Wrap();

  STDMETHOD(get_Type)(BSTR* value) override;
};

class CCorrectionRequestContent : public ComClassBase<CCorrectionRequestContent, ICorrectionRequestContent> {
 public:
  using Representation = core::zendra::content::representation::InvoiceCorrectionRequestContentRepresentation;

  // The context only names the box in the usage event of Signer.
  static ATL::CComPtr<ICorrectionRequestContent> Wrap(const std::shared_ptr<Representation>& representation,
                                                      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;
  // A new signer view over the representation's one signer on every read.
  STDMETHOD(get_Signer)(ISigner** value) override;

 private:
  std::shared_ptr<Representation> representation;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

class CFormalizedRejectionContent : public ComClassBase<CFormalizedRejectionContent, IFormalizedRejectionContent> {
 public:
  using Representation = core::zendra::content::representation::SignatureRejectionContentRepresentation;

  static ATL::CComPtr<IFormalizedRejectionContent> Wrap(const std::shared_ptr<Representation>& representation,
                                                        std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;

 private:
  std::shared_ptr<Representation> representation;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

// Its Signer sends no usage event.
class CRevocationRequestContent : public ComClassBase<CRevocationRequestContent, IRevocationRequestContent> {
 public:
  using Representation = core::zendra::content::representation::RevocationRequestContentRepresentation;

  static ATL::CComPtr<IRevocationRequestContent> Wrap(const std::shared_ptr<Representation>& representation);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;

 private:
  std::shared_ptr<Representation> representation;
};
