/*
 * Builds the host object for one counteragent row and answers its two reads. Wrap stores the INN
 * and a wrapped counteragent once; the getters only hand these stored values out, each inside
 * RunMember under its own member name.
 */
#include "objects/session/counteragent_item.h"

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "objects/session/counteragent_box.h"

using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<ICounteragentItem> CCounteragentItem::Wrap(
    const std::shared_ptr<core::zendra::box::Counteragent>& counteragent,
    const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  auto [itf, object] = CreateInstance();
  // With a null counteragent both fields keep their defaults: an empty INN and a null interface.
  if (counteragent) {
    object->inn = counteragent->GetBox()->GetInn();
    object->counteragent = CCounteragentBox::Wrap(counteragent, context);
  }
  return itf;
}

STDMETHODIMP CCounteragentItem::get_Inn(BSTR* value) {
  return RunMember<CCounteragentItem>(u"CounteragentItem.Inn", [&] { return ReturnText(inn, value); });
}

STDMETHODIMP CCounteragentItem::get_Counteragent(VARIANT* value) {
  return RunMember<CCounteragentItem>(u"CounteragentItem.Counteragent", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(counteragent.p)), value);
  });
}
