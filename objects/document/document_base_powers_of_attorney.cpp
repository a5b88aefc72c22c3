// The powers of attorney attached to the document's signatures and replies.

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/posting/attached_power_of_attorney.h"
#include "core/posting/document/power_of_attorney_operations.h"
#include "objects/document/document_base.h"
#include "objects/poa/attached_power_of_attorney.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// Nothing is kept: every call reads the message anew; each power of attorney
// is fetched only when the host asks its object for it.
STDMETHODIMP CDocumentBase::GetPowersOfAttorney(IValueCollection** result) {
  return RunMember<CDocumentBase>(u"DocumentBase.GetPowersOfAttorney", [&] {
    const auto attached = core::zendra::document::PowerOfAttorneyOperations(boxContext).GetPowersOfAttorney(Document());
    auto [collection, items] = CValueCollection::CreateInstance();
    for (const auto& model : attached) {
      items->Add(ToVariant(ATL::CComPtr<IDispatch>(CAttachedPowerOfAttorney::Wrap(model, boxContext).p)));
    }
    return ReturnObject(collection.p, result);
  });
}
