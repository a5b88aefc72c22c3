#pragma once

// An invitation from the host's box to another organization to become its
// counteragent: addressed by the organization's box or by its INN, with a
// message and, when the task was made with a file, that file as a signed
// invitation document. Sending posts a copy of the invitation, so the task
// keeps what the host set, and gives the counteragent's organization id.

#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}
namespace core::zendra::posting::attachment {
class FriendshipRequestAttachment;
}

class CAcquireCounteragentTask : public ComClassBase<CAcquireCounteragentTask, IAcquireCounteragentTask> {
 public:
  CAcquireCounteragentTask();
  ~CAcquireCounteragentTask();

  // An empty path makes an invitation without a document; any other is read
  // whole here, and a file that cannot be read fails with no task made.
  static ATL::CComPtr<IAcquireCounteragentTask> Create(const std::u16string& path,
                                                       std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_CounteragentBoxId)(BSTR* value) override;
  // Looks the box up at once and takes its organization and INN; no box
  // (also for "") fails and changes nothing.
  STDMETHOD(put_CounteragentBoxId)(BSTR value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  // Another INN forgets the box; the same INN keeps it.
  STDMETHOD(put_Inn)(BSTR value) override;
  STDMETHOD(get_Message)(BSTR* value) override;
  STDMETHOD(put_Message)(BSTR value) override;
  STDMETHOD(get_FileName)(BSTR* value) override;
  STDMETHOD(put_FileName)(BSTR value) override;
  STDMETHOD(get_SignatureRequested)(VARIANT_BOOL* value) override;
  STDMETHOD(put_SignatureRequested)(VARIANT_BOOL value) override;
  // A new view on every read, over the task's one record.
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  // Completes once, with the organization id as VT_BSTR or the failure. The
  // worker takes its own copy of the invitation.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;
  STDMETHOD(Send)(BSTR* result) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<core::zendra::posting::attachment::FriendshipRequestAttachment> invitation;
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorneyToAttach;
};
