// The members that send the receipts a document still needs in the
// background, with no power of attorney or with the one the host names.

#include <memory>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "addin/support/async_result.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "objects/document/document_base.h"
#include "objects/document/power_of_attorney_query.h"
#include "objects/poa/power_of_attorney.h"

using addin::details::ReturnObject;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

// Anything but a power-of-attorney object of ours (the default 0, empty, a
// text, a foreign object) takes the sender's default power of attorney.
std::shared_ptr<PowerOfAttorneyToAttach> PowerOfAttorneyFrom(const VARIANT& info) {
  auto attach = std::make_shared<PowerOfAttorneyToAttach>();
  const ATL::CComVariant value = DerefVariant(info);
  if (value.vt == VT_DISPATCH) {
    const ATL::CComPtr<IPowerOfAttorney> chosen = QueryPowerOfAttorney(value.pdispVal);
    if (const auto* object = OwnObject<CPowerOfAttorney>(chosen.p)) {
      attach->SetPowerOfAttorney(object->GetModel());
      return attach;
    }
  }
  attach->SetUseDefault(true);
  return attach;
}

}  // namespace

HRESULT CDocumentBase::StartReceipts(std::shared_ptr<PowerOfAttorneyToAttach> powerOfAttorney,
                                     IAsyncResult** result) {
  auto [completer, pending] = MakeAsyncResult();
  // The worker reads the document again and again: each fresh read becomes
  // this object's document, for as long as the object lives.
  operations->SendReceiptsAsync(Document(), std::move(powerOfAttorney), CompleteWithBool(std::move(completer)),
                                DocumentReplacer());
  ResetCachedChildren();
  return ReturnObject(pending.p, result);
}

STDMETHODIMP CDocumentBase::SendReceiptsAsync(IAsyncResult** result) {
  return Run(u"DocumentBase.SendReceiptsAsync", [&] {
    SendStatistic("SendReceiptsAsync");
    return StartReceipts(nullptr, result);
  });
}

STDMETHODIMP CDocumentBase::SendReceiptsWithPowerOfAttorney(VARIANT poa_info, IAsyncResult** result) {
  return Run(u"DocumentBase.SendReceiptsWithPowerOfAttorney", [&] {
    SendStatistic("SendReceiptsWithPowerOfAttorney");
    return StartReceipts(PowerOfAttorneyFrom(poa_info), result);
  });
}
