#pragma once

// What the two package send tasks share: the message with its poster and the
// collection of its documents, and the members that address, flag, expose
// and send it. CX is the task's class: its kName heads the context texts
// and names the category of its usage events. The whole state is the
// message; every Send posts what it holds then, under the same OperationId,
// and a failed post is reported, never repeated.
//
// While a background send converts the message, the setters and adders of
// the task and of its documents wait on the message's lock.

#include <exception>
#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/details/member_result.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/posting/message_to_post.h"

class CValueCollection;

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting {
namespace attachment {
class SellerTitleAttachment;
}
}  // namespace core::zendra::posting

template <class CX, class IX>
class CPackageSendTaskBase : public ComClassBase<CX, IX> {
 public:
  CPackageSendTaskBase();
  ~CPackageSendTaskBase();

  STDMETHOD(get_OperationId)(BSTR* value) override;
  STDMETHOD(put_OperationId)(BSTR value) override;
  // Looks the box up at once: an unknown or empty id fails and changes
  // nothing; the own box makes the message internal.
  STDMETHOD(get_CounteragentId)(BSTR* value) override;
  STDMETHOD(put_CounteragentId)(BSTR value) override;
  STDMETHOD(get_FromDepartmentId)(BSTR* value) override;
  STDMETHOD(put_FromDepartmentId)(BSTR value) override;
  STDMETHOD(get_ToDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ToDepartmentId)(BSTR value) override;
  STDMETHOD(get_ProxyBoxId)(BSTR* value) override;
  STDMETHOD(put_ProxyBoxId)(BSTR value) override;
  STDMETHOD(get_ProxyDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ProxyDepartmentId)(BSTR value) override;
  STDMETHOD(get_IsDraft)(VARIANT_BOOL* value) override;
  STDMETHOD(put_IsDraft)(VARIANT_BOOL value) override;
  STDMETHOD(get_DelaySend)(VARIANT_BOOL* value) override;
  STDMETHOD(put_DelaySend)(VARIANT_BOOL value) override;
  // Always false; what is put is ignored.
  STDMETHOD(get_UseShelf)(VARIANT_BOOL* value) override;
  STDMETHOD(put_UseShelf)(VARIANT_BOOL value) override;
  // The same collection on every read, in the order of the adds.
  STDMETHOD(get_DocumentsToSend)(IValueCollection** value) override;
  // A new object on every read, over the message's one record.
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  STDMETHOD(Send)(IDocumentPackage** result) override;
  // Completes once, with the package or the post's error.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;

 protected:
  // Makes the message, its poster and the empty collection.
  void Init(std::shared_ptr<core::zendra::api::BoxContext> boxContext);
  // The text of a member's errors: the class name, a point, the member.
  static std::u16string Context(const char16_t* member);
  // The document's object joins the collection, then its attachment the
  // message, under the message's lock: an append that fails leaves no
  // document in the message that the host cannot see.
  void Append(IDispatch* object, std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment> attachment);
  // Runs a member's work. The text of its errors is made only when one is
  // reported, not on every call.
  template <class Work>
  static HRESULT Run(const char16_t* member, Work&& work) noexcept {
    try {
      return work();
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      try {
        return CX::ReportError(error, Context(member));
      } catch (...) {
        return E_OUTOFMEMORY;
      }
    }
  }
  // A change of the message, made under its lock.
  template <class Change>
  HRESULT ChangeMessage(const char16_t* member, Change&& change) noexcept {
    return Run(member, [&] {
      const auto guard = message->Lock();
      change(*message);
      return S_OK;
    });
  }
  HRESULT ReturnFlag(const char16_t* member, bool flag, VARIANT_BOOL* value) noexcept;

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::posting::MessageToPost> message;

 private:
  void SendPostEvent(const char* action) const;

  std::unique_ptr<core::zendra::posting::MessagePoster> poster;
  ATL::CComPtr<IValueCollection> documents;
  CValueCollection* documentList = nullptr;  // the object behind `documents`, alive while it is
};
