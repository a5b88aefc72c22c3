/*
 * Exposes an older-format act of works to the host through three COM views: one per work item, one
 * for the seller's title and one for the buyer's title. Each view holds a shared_ptr to its model
 * record, so a put writes straight into the title and a get reads the current value. Most setters
 * pass the view's readOnly flag to RunContentPut or test it with ThrowIfReadOnly; getters never
 * look at it. The seller view builds its child views and its item collection once in Wrap and
 * hands out those same objects afterwards. AddItem grows the title's item list and that collection
 * together, so their positions stay matched.
 */
#include "objects/content/act_contents.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/act_buyer_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/part/act_item.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"
#include "objects/poa/signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::ActBuyerTitle;
using core::zendra::content::old::ActSellerTitle;
using core::zendra::content::old::part::ActItem;

// The fields are set on the new object before its interface is returned, so the host never
// receives a view without its item. The item is shared rather than copied, so the view and the
// title's list edit one record.
ATL::CComPtr<IActItem> CActItem::Wrap(std::shared_ptr<ActItem> item, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->item = std::move(item);
  return itf;
}

ATL::CComPtr<IActItem> CActItem::WrapAndAppend(IValueCollection* collection, std::shared_ptr<ActItem> item,
                                               bool readOnly) {
  return AppendToCollection(collection, Wrap(std::move(item), readOnly));
}

// A text assigned in place.
#define ZENDRA_ACT_ITEM_TEXT(Name)                                                                      \
  STDMETHODIMP CActItem::put_##Name(BSTR value) {                                                       \
    return RunContentPut<CActItem>(u"ActItem." #Name, readOnly, [&] { item->Name = FromBstr(value); }); \
  }                                                                                                     \
  STDMETHODIMP CActItem::get_##Name(BSTR* value) {                                                      \
    return RunMember<CActItem>(u"ActItem." #Name, [&] { return ReturnText(item->Name, value); });       \
  }

// A number amount: only the five number types, stored as they come.
#define ZENDRA_ACT_ITEM_AMOUNT(Name)                                                             \
  STDMETHODIMP CActItem::put_##Name(VARIANT value) {                                             \
    return RunContentPut<CActItem>(u"ActItem." #Name, readOnly, [&] {                            \
      PutAmount(                                                                                 \
          value, AmountKind::Number, [&](double number) { item->Name = number; }, nullptr);      \
    });                                                                                          \
  }                                                                                              \
  STDMETHODIMP CActItem::get_##Name(VARIANT* value) {                                            \
    return RunMember<CActItem>(u"ActItem." #Name, [&] { return GetAmount(item->Name, value); }); \
  }

// Each line expands to a put/get pair named after the model field. Texts share one pattern, and
// the five amounts go through PutAmount and GetAmount. A new field needs one more line here and
// its declaration in the header.
ZENDRA_ACT_ITEM_TEXT(Name)
ZENDRA_ACT_ITEM_TEXT(Description)
ZENDRA_ACT_ITEM_TEXT(UnitCode)
ZENDRA_ACT_ITEM_TEXT(UnitName)
ZENDRA_ACT_ITEM_AMOUNT(Price)
ZENDRA_ACT_ITEM_AMOUNT(TotalWithVatExcluded)
ZENDRA_ACT_ITEM_AMOUNT(Vat)
ZENDRA_ACT_ITEM_AMOUNT(Total)
ZENDRA_ACT_ITEM_AMOUNT(Quantity)
ZENDRA_ACT_ITEM_TEXT(AdditionalInfo)

#undef ZENDRA_ACT_ITEM_AMOUNT
#undef ZENDRA_ACT_ITEM_TEXT

// The host keeps its own codes on items of received acts too: no read-only test.
STDMETHODIMP CActItem::put_ExternalCode(BSTR value) {
  // Calls RunMember directly instead of RunContentPut, so readOnly is never consulted, and the
  // lambda has to return S_OK itself.
  return RunMember<CActItem>(u"ActItem.ExternalCode", [&] {
    item->ExternalCode = FromBstr(value);
    return S_OK;
  });
}

STDMETHODIMP CActItem::get_ExternalCode(BSTR* value) {
  return RunMember<CActItem>(u"ActItem.ExternalCode", [&] { return ReturnText(item->ExternalCode, value); });
}

ATL::CComPtr<IActSellerContent> CActSellerContent::Wrap(std::shared_ptr<ActSellerTitle> title, bool readOnly) {
  auto [itf, object] = CreateInstance();
  // The flag is stored before the child views are built, and the same flag is passed to each of
  // them, so a read-only title yields read-only parts.
  object->readOnly = readOnly;
  object->title = std::move(title);
  // The children are made from object->title, not from the parameter, because the parameter is
  // empty after the move just above.
  object->signer = CSigner::Wrap(object->title->Signer, readOnly);
  object->attorney = CAttorney::Wrap(object->title->Attorney, readOnly);
  object->official = COfficial::Wrap(object->title->Official, readOnly);
  object->seller = CContentOrganizationInfo::Wrap(object->title->Seller, readOnly);
  // Filled once from the title's current items, in order, so index i of the collection is a view
  // of title->Items[i]. Items pushed onto title->Items by other code after this point do not
  // appear here; only AddItem keeps the two in step.
  object->items = CValueCollection::Create();
  for (const std::shared_ptr<ActItem>& item : object->title->Items)
    AppendToCollection(object->items, CActItem::Wrap(item, readOnly));
  return itf;
}

// Returns a fixed kind name that does not depend on the title's contents; the buyer view returns a
// different one.
STDMETHODIMP CActSellerContent::get_Type(BSTR* value) {
  return RunMember<CActSellerContent>(u"ActSellerContent.Type",
                                      [&] { return ReturnText("XmlAcceptanceCertificateContent", value); });
}

// The seller title's fields are assigned in place; a date replaces the whole
// value (date, time of day and kind).
#define ZENDRA_SELLER_DATE(Name)                                                                         \
  STDMETHODIMP CActSellerContent::put_##Name(DATE value) {                                               \
    return RunContentPut<CActSellerContent>(u"ActSellerContent." #Name, readOnly,                        \
                                            [&] { title->Name = core::utils::DateTime(value, 2); });     \
  }                                                                                                      \
  STDMETHODIMP CActSellerContent::get_##Name(DATE* value) {                                              \
    return RunMember<CActSellerContent>(u"ActSellerContent." #Name,                                      \
                                        [&] { return ReturnValue(ToVariantTime(title->Name), value); }); \
  }

// The BSTR is converted by FromBstr and replaces the field outright; the get returns the stored
// text through ReturnText.
#define ZENDRA_SELLER_TEXT(Name)                                                                                     \
  STDMETHODIMP CActSellerContent::put_##Name(BSTR value) {                                                           \
    return RunContentPut<CActSellerContent>(u"ActSellerContent." #Name, readOnly,                                    \
                                            [&] { title->Name = FromBstr(value); });                                 \
  }                                                                                                                  \
  STDMETHODIMP CActSellerContent::get_##Name(BSTR* value) {                                                          \
    return RunMember<CActSellerContent>(u"ActSellerContent." #Name, [&] { return ReturnText(title->Name, value); }); \
  }

// Date and SignatureDate use the date pair, which is read back through ToVariantTime; the other
// three members are texts.
ZENDRA_SELLER_DATE(Date)
ZENDRA_SELLER_TEXT(Number)
ZENDRA_SELLER_TEXT(Title)
ZENDRA_SELLER_DATE(SignatureDate)
ZENDRA_SELLER_TEXT(AdditionalInfo)

#undef ZENDRA_SELLER_TEXT
#undef ZENDRA_SELLER_DATE

STDMETHODIMP CActSellerContent::get_Signer(ISigner** value) { return ReturnObject(signer.p, value); }
// Each getter returns the child view kept since Wrap instead of creating a new one per call, and
// none of them goes through RunMember.
STDMETHODIMP CActSellerContent::get_Official(IOfficial** value) { return ReturnObject(official.p, value); }
STDMETHODIMP CActSellerContent::get_Attorney(IAttorney** value) { return ReturnObject(attorney.p, value); }
STDMETHODIMP CActSellerContent::get_Seller(IContentOrganizationInfo** value) { return ReturnObject(seller.p, value); }
STDMETHODIMP CActSellerContent::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }

// The item and its view are added before the out pointer is looked at.
STDMETHODIMP CActSellerContent::AddItem(IActItem** result) {
  return RunMember<CActSellerContent>(u"ActSellerContent.AddItem", [&] {
    // Checked before anything is created, so a read-only view adds nothing to either the title or
    // the collection.
    ThrowIfReadOnly(readOnly);
    auto item = std::make_shared<ActItem>();
    // Pushed onto the title before its view is appended, which keeps the title's list and the
    // collection at the same length and order.
    title->Items.push_back(item);
    // The new view carries this content's readOnly flag, the same as the views built in Wrap.
    ATL::CComPtr<IActItem> view = CActItem::WrapAndAppend(items, std::move(item), readOnly);
    return ReturnObject(view.p, result);
  });
}

// Kept for the host's scripts; there is nothing to save.
STDMETHODIMP CActSellerContent::SaveExternalCodes() { return S_OK; }

// Unlike the seller view, the parts come from the title's getters, and there is no organization
// view or item collection. The title is moved in before those getters are called on object->title.
ATL::CComPtr<IActBuyerContent> CActBuyerContent::Wrap(std::shared_ptr<ActBuyerTitle> title, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->title = std::move(title);
  object->signer = CSigner::Wrap(object->title->GetSigner(), readOnly);
  object->attorney = CAttorney::Wrap(object->title->GetAttorney(), readOnly);
  object->official = COfficial::Wrap(object->title->GetOfficial(), readOnly);
  return itf;
}

// A fixed kind name, distinct from the seller view's.
STDMETHODIMP CActBuyerContent::get_Type(BSTR* value) {
  return RunMember<CActBuyerContent>(u"ActBuyerContent.Type",
                                     [&] { return ReturnText("XmlAcceptanceCertificateBuyerTitle", value); });
}

// The buyer title's setters mark the value present.
ZENDRA_CONTENT_TEXT(CActBuyerContent, u"ActBuyerContent.Complaints", title, Complaints)
ZENDRA_CONTENT_DATE(CActBuyerContent, u"ActBuyerContent.SignatureDate", title, SignatureDate)
ZENDRA_CONTENT_TEXT(CActBuyerContent, u"ActBuyerContent.AdditionalInfo", title, AdditionalInfo)

STDMETHODIMP CActBuyerContent::get_Signer(ISigner** value) { return ReturnObject(signer.p, value); }
// These return the views kept since Wrap, the same way the seller view does.
STDMETHODIMP CActBuyerContent::get_Official(IOfficial** value) { return ReturnObject(official.p, value); }
STDMETHODIMP CActBuyerContent::get_Attorney(IAttorney** value) { return ReturnObject(attorney.p, value); }
