#pragma once

// The host's handle on the receipts one document still needs: the power of
// attorney that goes with their signatures. The receipts themselves are not
// kept; every one of them shares the one power of attorney this object shows.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting::attachment {
class ReceiptCollectionAttachment;
}

class CReceiptsToSend : public ComClassBase<CReceiptsToSend, IReceiptsToSend> {
 public:
  // Gives the first receipt's power of attorney (a new, empty one when there
  // is no receipt) to every receipt of the collection, and shows it.
  static ATL::CComPtr<IReceiptsToSend> Wrap(
      const std::shared_ptr<core::zendra::posting::attachment::ReceiptCollectionAttachment>& receipts,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;

 private:
  ATL::CComPtr<IPowerOfAttorneyToAttach> powerOfAttorney;
};
