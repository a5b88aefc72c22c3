/*
 * Implements the host-facing views of an acceptance certificate in the 552 format. Each Wrap makes
 * a new COM object, stores the read-only flag and a shared pointer to the model part, then builds
 * every child view and collection at once. Later getters only hand out those stored objects.
 * Scalar members forward to the model's Get/Set pairs through the member macros, each under a
 * context text that RunMember uses when it reports an error. Every Add method checks the flag,
 * lets the model create and append the new part, then wraps that part and appends its view to the
 * matching collection, so both lists stay in the same order.
 */
#include "objects/content/act552_contents.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/act552_buyer_title.h"
#include "core/content/old/act552_seller_title.h"
#include "core/content/old/part/act552_transfer_info.h"
#include "core/content/old/part/act552_work_description.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/event_content.h"
#include "objects/content/item_enum_names.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"
#include "objects/poa/extended_signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::common::ExtendedSigner;
using core::zendra::content::old::Act552BuyerTitle;
using core::zendra::content::old::Act552SellerTitle;
using core::zendra::content::old::part::Act552TransferInfo;
using core::zendra::content::old::part::Act552WorkDescription;
using core::zendra::content::old::part::Act552WorkItem;
using core::zendra::content::old::part::GroundInfo;
using core::zendra::content::old::part::StructedAdditionalInfo;

namespace {

// A new collection of the owner's list, each element made by `wrap`.
template <class List, class WrapToVariant>
ATL::CComPtr<IValueCollection> CollectionOf(const List& list, WrapToVariant&& wrap) {
  // Create returns the interface pointer; OwnObject reaches the CValueCollection behind it so its
  // Add method can be called directly.
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  CValueCollection* items = OwnObject<CValueCollection>(collection.p);
  // Elements are added in the list's order, so element k of the collection is the view of list
  // element k; an empty list gives an empty collection, not a null pointer.
  for (const auto& element : list) items->Add(wrap(element));
  return collection;
}

}  // namespace

// A text amount: a text stored as given, a number with `Precision` decimals
// and without trailing zeros.
#define ZENDRA_TEXT_AMOUNT(Class, Context, Model, Name, Precision)                                                \
  STDMETHODIMP Class::get_##Name(VARIANT* value) {                                                                \
    return RunMember<Class>(Context, [&] { return GetAmount(Model->Get##Name(), value); });                       \
  }                                                                                                               \
  STDMETHODIMP Class::put_##Name(VARIANT value) {                                                                 \
    return RunContentPut<Class>(Context, readOnly, [&] {                                                          \
      PutAmount(                                                                                                  \
          value, AmountKind::Text, nullptr, [&](const std::string& text) { Model->Set##Name(text); }, Precision); \
    });                                                                                                           \
  }

// The flag and the model are stored before any child is built. The children below read
// object->info because the parameter has already been moved from.
ATL::CComPtr<IAct552TransferInfo> CAct552TransferInfo::Wrap(std::shared_ptr<Act552TransferInfo> info, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  // Each structured additional info view gets this view's flag, so a read-only transfer info gives
  // read-only children.
  object->structedAdditionalInfos =
      CollectionOf(object->info->StructedAdditionalInfos, [readOnly](const std::shared_ptr<StructedAdditionalInfo>& i) {
        return CStructedAdditionalInfo::WrapToVariant(i, readOnly);
      });
  return itf;
}

// Each macro line defines the get_/put_ pair the header declares for that member and forwards it
// to the model's Get and Set of the same name; the text is the context passed on for error
// reports.
ZENDRA_CONTENT_TEXT(CAct552TransferInfo, u"Act552TransferInfo.OperationInfo", info, OperationInfo)
ZENDRA_CONTENT_DATE(CAct552TransferInfo, u"Act552TransferInfo.TransferDate", info, TransferDate)
ZENDRA_CONTENT_TEXT(CAct552TransferInfo, u"Act552TransferInfo.CreatedThingInfo", info, CreatedThingInfo)

STDMETHODIMP CAct552TransferInfo::get_CreatedThingTransferDate(DATE* value) {
  // The model's date is converted to an OLE automation DATE through ToVariantTime inside
  // RunMember, so a failure in the conversion is reported under this context.
  return RunMember<CAct552TransferInfo>(u"Act552TransferInfo.CreatedThingTransferDate", [&] {
    return ReturnValue(ToVariantTime(info->GetCreatedThingTransferDate()), value);
  });
}

// The put reports under its own spelling of the class.
STDMETHODIMP CAct552TransferInfo::put_CreatedThingTransferDate(DATE value) {
  // The flag is handed to RunContentPut together with the setter, so the read-only rule is applied
  // there and not inside the lambda.
  return RunContentPut<CAct552TransferInfo>(u"Act552ThransferInfo.CreatedThingTransferDate", readOnly, [&] {
    info->SetCreatedThingTransferDate(core::utils::DateTime(value, 2));
  });
}

// There is no RunMember wrapper here. The collection built in Wrap is handed out as is, so every
// caller gets the same object, including any elements that AddStructedAdditionalInfo appended.
STDMETHODIMP CAct552TransferInfo::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}

STDMETHODIMP CAct552TransferInfo::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CAct552TransferInfo>(u"Act552TransferInfo.AddStructedAdditionalInfo", [&] {
    // The flag is checked before the model is touched, so a read-only view leaves the model's list
    // unchanged.
    ThrowIfReadOnly(readOnly);
    // The model appends the new part and returns it. WrapAndAppend then puts its view at the end
    // of the collection, which keeps the collection and the model list aligned index by index.
    ATL::CComPtr<IStructedAdditionalInfo> view =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, info->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(view.p, result);
  });
}

// This follows the same pattern as the transfer info: the flag and the model are stored first,
// then one view is made per structured additional info, each with the item's flag.
ATL::CComPtr<IAct552WorkItem> CAct552WorkItem::Wrap(std::shared_ptr<Act552WorkItem> item, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->item = std::move(item);
  object->structedAdditionalInfos =
      CollectionOf(object->item->StructedAdditionalInfos, [readOnly](const std::shared_ptr<StructedAdditionalInfo>& i) {
        return CStructedAdditionalInfo::WrapToVariant(i, readOnly);
      });
  return itf;
}

// CollectionOf uses this in the work description's Wrap to fill its items collection.
ATL::CComVariant CAct552WorkItem::WrapToVariant(std::shared_ptr<Act552WorkItem> item, bool readOnly) {
  return MakeDispatchVariant(Wrap(std::move(item), readOnly));
}

// The Add methods call this after the model has appended the item.
ATL::CComPtr<IAct552WorkItem> CAct552WorkItem::WrapAndAppend(IValueCollection* collection,
                                                             std::shared_ptr<Act552WorkItem> item, bool readOnly) {
  return AppendToCollection(collection, Wrap(std::move(item), readOnly));
}

ZENDRA_CONTENT_TEXT(CAct552WorkItem, u"Act552WorkItem.Name", item, Name)
ZENDRA_CONTENT_TEXT(CAct552WorkItem, u"Act552WorkItem.Description", item, Description)
ZENDRA_CONTENT_TEXT(CAct552WorkItem, u"Act552WorkItem.UnitCode", item, UnitCode)
ZENDRA_CONTENT_TEXT(CAct552WorkItem, u"Act552WorkItem.UnitName", item, UnitName)
ZENDRA_TEXT_AMOUNT(CAct552WorkItem, u"Act552WorkItem.Price", item, Price, 11)
ZENDRA_TEXT_AMOUNT(CAct552WorkItem, u"Act552WorkItem.Quantity", item, Quantity, 11)
ZENDRA_TEXT_AMOUNT(CAct552WorkItem, u"Act552WorkItem.SubtotalWithVatExcluded", item, SubtotalWithVatExcluded, 2)
ZENDRA_TEXT_AMOUNT(CAct552WorkItem, u"Act552WorkItem.Vat", item, Vat, 2)
ZENDRA_TEXT_AMOUNT(CAct552WorkItem, u"Act552WorkItem.Subtotal", item, Subtotal, 2)
ZENDRA_CONTENT_ENUM(CAct552WorkItem, u"Act552WorkItem.TaxRate", item, TaxRate)
ZENDRA_CONTENT_TEXT(CAct552WorkItem, u"Act552WorkItem.ItemAccountDebit", item, ItemAccountDebit)
ZENDRA_CONTENT_TEXT(CAct552WorkItem, u"Act552WorkItem.ItemAccountCredit", item, ItemAccountCredit)

STDMETHODIMP CAct552WorkItem::get_StructedAdditionalInfos(IValueCollection** value) {
  // Returns the collection built in Wrap, which AddStructedAdditionalInfo extends.
  return ReturnObject(structedAdditionalInfos.p, value);
}

STDMETHODIMP CAct552WorkItem::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CAct552WorkItem>(u"Act552WorkItem.AddStructedAdditionalInfo", [&] {
    // The steps run in the same order as in the transfer info: flag check, model append, view
    // append, then the out pointer.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IStructedAdditionalInfo> view =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, item->AddStructedAdditionalInfo(), readOnly);
    return ReturnObject(view.p, result);
  });
}

ATL::CComPtr<IAct552WorkDescription> CAct552WorkDescription::Wrap(std::shared_ptr<Act552WorkDescription> work,
                                                                  bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->work = std::move(work);
  // Items take the work's flag. A work that comes from WrapToVariant is wrapped with false, so its
  // items are writable like the work itself.
  object->items = CollectionOf(object->work->Items, [readOnly](const std::shared_ptr<Act552WorkItem>& item) {
    return CAct552WorkItem::WrapToVariant(item, readOnly);
  });
  return itf;
}

ATL::CComVariant CAct552WorkDescription::WrapToVariant(std::shared_ptr<Act552WorkDescription> work) {
  // The flag is fixed at false here, whereas AddWork passes the seller view's flag through
  // WrapAndAppend.
  return MakeDispatchVariant(Wrap(std::move(work), false));
}

ATL::CComPtr<IAct552WorkDescription> CAct552WorkDescription::WrapAndAppend(IValueCollection* collection,
                                                                           std::shared_ptr<Act552WorkDescription> work,
                                                                           bool readOnly) {
  return AppendToCollection(collection, Wrap(std::move(work), readOnly));
}

// The dates go through the date macro, and the three totals below keep up to 2 decimals.
ZENDRA_CONTENT_DATE(CAct552WorkDescription, u"Act552WorkDescription.StartingDate", work, StartingDate)
ZENDRA_CONTENT_DATE(CAct552WorkDescription, u"Act552WorkDescription.CompletionDate", work, CompletionDate)
ZENDRA_TEXT_AMOUNT(CAct552WorkDescription, u"Act552WorkDescription.TotalWithVatExcluded", work, TotalWithVatExcluded, 2)
ZENDRA_TEXT_AMOUNT(CAct552WorkDescription, u"Act552WorkDescription.TotalVat", work, TotalVat, 2)
ZENDRA_TEXT_AMOUNT(CAct552WorkDescription, u"Act552WorkDescription.Total", work, Total, 2)

STDMETHODIMP CAct552WorkDescription::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }

// No total of the work or of the title is recomputed.
STDMETHODIMP CAct552WorkDescription::AddItem(IAct552WorkItem** result) {
  // The flag is checked first. Then the model appends a new item and its view goes to the end of
  // items.
  return RunMember<CAct552WorkDescription>(u"Act552WorkDescription.AddItem", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IAct552WorkItem> view = CAct552WorkItem::WrapAndAppend(items, work->AddItem(), readOnly);
    return ReturnObject(view.p, result);
  });
}

// The buyer's view has one child view, the additional info id, and a collection of signers, all
// made with the view's flag.
ATL::CComPtr<IAct552BuyerContent> CAct552BuyerContent::Wrap(std::shared_ptr<Act552BuyerTitle> title, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->title = std::move(title);
  // The child is built from object->title because the parameter was moved into it above.
  object->additionalInfoId = CAdditionalInfoId::Wrap(object->title->AdditionalInfoId, readOnly);
  object->signers = CollectionOf(object->title->Signers, [readOnly](const std::shared_ptr<ExtendedSigner>& signer) {
    return CExtendedSigner::WrapToVariant(signer, readOnly);
  });
  return itf;
}

STDMETHODIMP CAct552BuyerContent::get_Type(BSTR* value) {
  // The type is a fixed text that does not depend on the title's data. The seller's view returns a
  // different fixed text, so a caller can tell the two titles apart.
  return RunMember<CAct552BuyerContent>(u"Act552BuyerContent.Type",
                                        [&] { return ReturnText("XmlAcceptanceCertificate552BuyerTitle", value); });
}

// Returns the signers collection built in Wrap, which AddSigner extends.
STDMETHODIMP CAct552BuyerContent::get_Signers(IValueCollection** value) { return ReturnObject(signers.p, value); }

ZENDRA_CONTENT_TEXT(CAct552BuyerContent, u"Act552BuyerContent.DocumentCreator", title, DocumentCreator)
ZENDRA_CONTENT_TEXT(CAct552BuyerContent, u"Act552BuyerContent.DocumentCreatorBase", title, DocumentCreatorBase)
ZENDRA_CONTENT_TEXT(CAct552BuyerContent, u"Act552BuyerContent.OperationType", title, OperationType)
ZENDRA_CONTENT_TEXT(CAct552BuyerContent, u"Act552BuyerContent.OperationContent", title, OperationContent)
ZENDRA_CONTENT_DATE(CAct552BuyerContent, u"Act552BuyerContent.AcceptanceDate", title, AcceptanceDate)
ZENDRA_CONTENT_DATE(CAct552BuyerContent, u"Act552BuyerContent.CreatedThingAcceptDate", title, CreatedThingAcceptDate)
ZENDRA_CONTENT_TEXT(CAct552BuyerContent, u"Act552BuyerContent.CreatedThingInfo", title, CreatedThingInfo)

STDMETHODIMP CAct552BuyerContent::get_AdditionalInfoId(IAdditionalInfoId** value) {
  // The view made once in Wrap is returned on every call.
  return ReturnObject(additionalInfoId.p, value);
}

STDMETHODIMP CAct552BuyerContent::AddSigner(IExtendedSigner** result) {
  // The flag is checked, title->AddSigner appends the model part, and then its view is appended to
  // signers.
  return RunMember<CAct552BuyerContent>(u"Act552BuyerContent.AddSigner", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> view = CExtendedSigner::WrapAndAppend(signers, title->AddSigner(), readOnly);
    return ReturnObject(view.p, result);
  });
}

ATL::CComPtr<IAct552SellerContent> CAct552SellerContent::Wrap(std::shared_ptr<Act552SellerTitle> title, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->title = std::move(title);
  // model refers to the title now held by the object, so the children below are built from it and
  // not from the moved-from parameter.
  Act552SellerTitle& model = *object->title;
  // The seller, the buyer, the additional info and the transfer info each get one view with this
  // view's flag.
  object->seller = CExtendedOrganizationInfo::Wrap(model.Seller, readOnly);
  object->buyer = CExtendedOrganizationInfo::Wrap(model.Buyer, readOnly);
  object->additionalInfo = CAdditionalInfoId::Wrap(model.AdditionalInfo, readOnly);
  object->transferInfo = CAct552TransferInfo::Wrap(model.TransferInfo, readOnly);
  object->signers = CollectionOf(model.Signers, [readOnly](const std::shared_ptr<ExtendedSigner>& signer) {
    return CExtendedSigner::WrapToVariant(signer, readOnly);
  });
  // Grounds are wrapped without a flag, and works go through WrapToVariant, which makes them
  // writable. AddGround and AddWork still pass the view's flag for parts added later.
  object->grounds = CollectionOf(
      model.Grounds, [](const std::shared_ptr<GroundInfo>& ground) { return CGroundInfo::WrapToVariant(ground); });
  object->works = CollectionOf(model.Works, [](const std::shared_ptr<Act552WorkDescription>& work) {
    return CAct552WorkDescription::WrapToVariant(work);
  });
  return itf;
}

STDMETHODIMP CAct552SellerContent::get_Type(BSTR* value) {
  // The type is a fixed text, distinct from the buyer view's.
  return RunMember<CAct552SellerContent>(u"Act552SellerContent.Type",
                                         [&] { return ReturnText("XmlAcceptanceCertificate552", value); });
}

// These getters have no RunMember wrapper; they hand out the views and collections built in Wrap.
STDMETHODIMP CAct552SellerContent::get_Seller(IExtendedOrganizationInfo** value) {
  return ReturnObject(seller.p, value);
}
STDMETHODIMP CAct552SellerContent::get_Buyer(IExtendedOrganizationInfo** value) { return ReturnObject(buyer.p, value); }
STDMETHODIMP CAct552SellerContent::get_Signers(IValueCollection** value) { return ReturnObject(signers.p, value); }
STDMETHODIMP CAct552SellerContent::get_Grounds(IValueCollection** value) { return ReturnObject(grounds.p, value); }
STDMETHODIMP CAct552SellerContent::get_Works(IValueCollection** value) { return ReturnObject(works.p, value); }
STDMETHODIMP CAct552SellerContent::get_AdditionalInfo(IAdditionalInfoId** value) {
  return ReturnObject(additionalInfo.p, value);
}
STDMETHODIMP CAct552SellerContent::get_TransferInfo(IAct552TransferInfo** value) {
  return ReturnObject(transferInfo.p, value);
}

// CurrencyRate is a plain text member, not an amount, so no decimal formatting is applied to it.
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.Currency", title, Currency)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.CurrencyRate", title, CurrencyRate)
ZENDRA_CONTENT_DATE(CAct552SellerContent, u"Act552SellerContent.DocumentDate", title, DocumentDate)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.DocumentNumber", title, DocumentNumber)
ZENDRA_CONTENT_DATE(CAct552SellerContent, u"Act552SellerContent.RevisionDate", title, RevisionDate)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.DocumentCreator", title, DocumentCreator)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.DocumentCreatorBase", title, DocumentCreatorBase)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.OperationType", title, OperationType)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.OperationTitle", title, OperationTitle)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.GovernmentContractInfo", title, GovernmentContractInfo)
ZENDRA_CONTENT_TEXT(CAct552SellerContent, u"Act552SellerContent.DocumentName", title, DocumentName)

// The getter reports under its own spelling of the member.
STDMETHODIMP CAct552SellerContent::get_RevisionNumber(BSTR* value) {
  return RunMember<CAct552SellerContent>(u"Act552SellerContent.RevisonNumber",
                                         [&] { return ReturnText(title->GetRevisionNumber(), value); });
}

STDMETHODIMP CAct552SellerContent::put_RevisionNumber(BSTR value) {
  // FromBstr converts the host's text before the model setter is called. As in the amount puts
  // above, the flag goes to RunContentPut.
  return RunContentPut<CAct552SellerContent>(u"Act552SellerContent.RevisionNumber", readOnly,
                                             [&] { title->SetRevisionNumber(FromBstr(value)); });
}

// The title makes and appends each part; its view follows, before the out
// pointer is looked at.
STDMETHODIMP CAct552SellerContent::AddSigner(IExtendedSigner** result) {
  return RunMember<CAct552SellerContent>(u"Act552SellerContent.AddSigner", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> view = CExtendedSigner::WrapAndAppend(signers, title->AddSigner(), readOnly);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CAct552SellerContent::AddGround(IGroundInfo** result) {
  // Grounds added here take the view's flag, unlike the grounds wrapped in Wrap.
  return RunMember<CAct552SellerContent>(u"Act552SellerContent.AddGround", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IGroundInfo> view = CGroundInfo::WrapAndAppend(grounds, title->AddGround(), readOnly);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CAct552SellerContent::AddWork(IAct552WorkDescription** result) {
  // Works added here are wrapped with the view's flag through WrapAndAppend, while works read in
  // Wrap are always writable.
  return RunMember<CAct552SellerContent>(u"Act552SellerContent.AddWork", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IAct552WorkDescription> view =
        CAct552WorkDescription::WrapAndAppend(works, title->AddWork(), readOnly);
    return ReturnObject(view.p, result);
  });
}

#undef ZENDRA_TEXT_AMOUNT
