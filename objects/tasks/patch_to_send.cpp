/*
 * Gives the host a view of one core patch. The message id is read from the core patch on each
 * call, and PatchItems wraps the core items with the same context every time it is read.
 */
#include "objects/tasks/patch_to_send.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/posting/patch/patch_to_send.h"
#include "objects/tasks/patch_item.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;

CPatchToSend::CPatchToSend() = default;
CPatchToSend::~CPatchToSend() = default;

// The context is kept so that each item object made in get_PatchItems gets it too.
ATL::CComPtr<IPatchToSend> CPatchToSend::Wrap(std::shared_ptr<core::zendra::patch::PatchToSend> patch,
                                              std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->patch = std::move(patch);
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP CPatchToSend::get_MessageId(BSTR* value) {
  return RunMember<CPatchToSend>(u"PatchToSend.MessageId", [&] { return ReturnText(patch->GetMessageId(), value); });
}

STDMETHODIMP CPatchToSend::get_PatchItems(IValueCollection** value) {
  return RunMember<CPatchToSend>(u"PatchToSend.PatchItems", [&] {
    auto [items, list] = CValueCollection::CreateInstance();
    // Items come in the core patch's order, and a patch with no items gives an empty collection.
    for (const auto& item : patch->GetItems())
      list->Add(ToVariant(ATL::CComPtr<IDispatch>(CPatchItem::Wrap(item, context).p)));
    return ReturnObject(items.p, value);
  });
}
