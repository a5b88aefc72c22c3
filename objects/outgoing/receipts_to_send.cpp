#include "objects/outgoing/receipts_to_send.h"

#include <utility>

#include "addin/details/member_result.h"
#include "core/posting/attachment/reply_attachments.h"
#include "objects/poa/power_of_attorney_to_attach.h"

ATL::CComPtr<IReceiptsToSend> CReceiptsToSend::Wrap(
    const std::shared_ptr<core::zendra::posting::attachment::ReceiptCollectionAttachment>& receipts,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // Shared by all receipts: a document that needs two must not post the
  // second without the power of attorney the host chose for the first.
  auto model = receipts->GetPowerOfAttorneyToAttach();
  receipts->SetPowerOfAttorneyToAttach(model);
  object->powerOfAttorney = CPowerOfAttorneyToAttach::Wrap(std::move(context), std::move(model));
  return itf;
}

STDMETHODIMP CReceiptsToSend::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return addin::details::ReturnObject(powerOfAttorney.p, value);
}
