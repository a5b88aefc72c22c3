/*
 * Implements the views over the seller and buyer titles of a Torg-12 waybill. Wrap stores the flag
 * and the shared title, then builds every child view once: organizations, officials, signer,
 * attorney, totals, commons and, for the seller, a collection of item views. Macros generate two
 * kinds of member. Date and text members read the model on each get and assign on each put through
 * RunContentPut. Child getters return the stored views. AddItem keeps the seller's item collection
 * in step with the model's lines.
 */
#include "objects/content/torg12_contents.h"

#include <memory>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/torg12_buyer_title.h"
#include "core/content/old/torg12_seller_title.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"
#include "objects/content/torg12_parts.h"
#include "objects/poa/signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::Torg12BuyerTitle;
using core::zendra::content::old::Torg12SellerTitle;
using core::zendra::content::old::part::TorgItem;

// The seller title is a plain record: its fields are read and written in
// place, with no presence flags.
#define ZENDRA_SELLER_TEXT(Name, Field)                                                                              \
  STDMETHODIMP CTorg12SellerContent::get_##Name(BSTR* value) {                                                       \
    return RunMember<CTorg12SellerContent>(u"Torg12SellerContent." #Name, [&] { return ReturnText(Field, value); }); \
  }                                                                                                                  \
  STDMETHODIMP CTorg12SellerContent::put_##Name(BSTR value) {                                                        \
    return RunContentPut<CTorg12SellerContent>(u"Torg12SellerContent." #Name, readOnly,                              \
                                               [&] { Field = FromBstr(value); });                                    \
  }

// The get converts the stored DateTime with ToVariantTime; the put replaces the field with a
// DateTime built from the host's DATE.
#define ZENDRA_SELLER_DATE(Name, Field)                                                               \
  STDMETHODIMP CTorg12SellerContent::get_##Name(DATE* value) {                                        \
    return RunMember<CTorg12SellerContent>(u"Torg12SellerContent." #Name,                             \
                                           [&] { return ReturnValue(ToVariantTime(Field), value); }); \
  }                                                                                                   \
  STDMETHODIMP CTorg12SellerContent::put_##Name(DATE value) {                                         \
    return RunContentPut<CTorg12SellerContent>(u"Torg12SellerContent." #Name, readOnly,               \
                                               [&] { Field = core::utils::DateTime(value, 2); });     \
  }

// A child getter runs no RunMember and reads no model: it returns the view built in Wrap, the same
// object on every call.
#define ZENDRA_CHILD(Class, Interface, Name, member) \
  STDMETHODIMP Class::get_##Name(Interface** value) { return ReturnObject(member.p, value); }

// ---- CTorg12SellerContent

ATL::CComPtr<ITorg12SellerContent> CTorg12SellerContent::Wrap(const std::shared_ptr<Torg12SellerTitle>& model,
                                                              bool readOnly) {
  // CreateInstance gives the interface to return and the object whose fields are filled below.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  // Commons and totals get their own views over the title's parts, with the same flag as the
  // title.
  object->commons = CTorg12Commons::Wrap(model->Commons, readOnly);
  object->totals = CTorg12Totals::Wrap(model->Totals, readOnly);
  // The signer view takes the title's flag, so a read-only title also gives a read-only signer.
  object->signer = CSigner::Wrap(model->Signer, readOnly);
  // Four organization views; the shipper's record is also edited directly by ShipperDepartment and
  // ShipperOkdp.
  object->seller = CContentOrganizationInfo::Wrap(model->Seller, readOnly);
  object->buyer = CContentOrganizationInfo::Wrap(model->Buyer, readOnly);
  object->shipper = CContentOrganizationInfo::Wrap(model->Shipper, readOnly);
  object->consignee = CContentOrganizationInfo::Wrap(model->Consignee, readOnly);
  object->chiefAccountant = COfficial::Wrap(model->ChiefAccountant, readOnly);
  object->supplyAllowedBy = COfficial::Wrap(model->SupplyAllowedBy, readOnly);
  object->supplyPerformedBy = COfficial::Wrap(model->SupplyPerformedBy, readOnly);
  // The item collection gets one view per existing line, in the model's order, each with the
  // title's flag.
  object->items = CValueCollection::Create();
  for (const std::shared_ptr<TorgItem>& item : model->Items)
    AppendToCollection(object->items.p, CTorg12Item::Wrap(item, readOnly));
  return itf;
}

// A fixed type name, the same for every seller title.
STDMETHODIMP CTorg12SellerContent::get_Type(BSTR* value) {
  return RunMember<CTorg12SellerContent>(u"Torg12SellerContent.Type",
                                         [&] { return ReturnText("XmlTorg12Content", value); });
}

// Each seller line below names the member and the model field it reads and writes.
ZENDRA_SELLER_DATE(Date, model->Date)
ZENDRA_SELLER_TEXT(Number, model->Number)
ZENDRA_SELLER_DATE(WaybillDate, model->WaybillDate)
ZENDRA_SELLER_TEXT(WaybillNumber, model->WaybillNumber)
ZENDRA_SELLER_TEXT(OperationCode, model->OperationCode)
ZENDRA_SELLER_TEXT(GroundName, model->Grounds->Name)
ZENDRA_SELLER_DATE(GroundDate, model->Grounds->Date)
ZENDRA_SELLER_TEXT(GroundNumber, model->Grounds->Number)
// The same record as the Shipper child's, in fields that child does not show.
ZENDRA_SELLER_TEXT(ShipperDepartment, model->Shipper->Department)
ZENDRA_SELLER_TEXT(ShipperOkdp, model->Shipper->Okdp)
ZENDRA_SELLER_DATE(SupplyDate, model->SupplyDate)
ZENDRA_SELLER_TEXT(AdditionalInfo, model->AdditionalInfo)

ZENDRA_CHILD(CTorg12SellerContent, IContentOrganizationInfo, Seller, seller)
ZENDRA_CHILD(CTorg12SellerContent, IContentOrganizationInfo, Buyer, buyer)
ZENDRA_CHILD(CTorg12SellerContent, IContentOrganizationInfo, Shipper, shipper)
ZENDRA_CHILD(CTorg12SellerContent, IContentOrganizationInfo, Consignee, consignee)
ZENDRA_CHILD(CTorg12SellerContent, ISigner, Signer, signer)
ZENDRA_CHILD(CTorg12SellerContent, IOfficial, ChiefAccountant, chiefAccountant)
ZENDRA_CHILD(CTorg12SellerContent, IOfficial, SupplyAllowedBy, supplyAllowedBy)
ZENDRA_CHILD(CTorg12SellerContent, IOfficial, SupplyPerformedBy, supplyPerformedBy)
ZENDRA_CHILD(CTorg12SellerContent, ITorg12Totals, Totals, totals)
ZENDRA_CHILD(CTorg12SellerContent, ITorg12Commons, Commons, commons)
ZENDRA_CHILD(CTorg12SellerContent, IValueCollection, Items, items)

// Any number, zero and negative ones too.
STDMETHODIMP CTorg12SellerContent::put_AttachmentSheetsQuantity(INT value) {
  return RunContentPut<CTorg12SellerContent>(u"Torg12SellerContent.AttachmentSheetsQuantity", readOnly,
                                             [&] { model->AttachmentSheetsQuantity = value; });
}

STDMETHODIMP CTorg12SellerContent::get_AttachmentSheetsQuantity(INT* value) {
  // Read without RunMember; ReturnValue alone deals with the out pointer.
  return ReturnValue<INT>(model->AttachmentSheetsQuantity, value);
}

// The model subscribes its commons and totals to the new line; the line and
// its view are added before the out pointer is looked at.
STDMETHODIMP CTorg12SellerContent::AddItem(ITorg12Item** result) {
  return RunMember<CTorg12SellerContent>(u"Torg12SellerContent.AddItem", [&] {
    // The check comes before model->AddItem, so a refused call leaves the model's lines unchanged.
    ThrowIfReadOnly(readOnly);
    // The model creates the line, and AppendToCollection adds its view to the collection and
    // returns it typed as ITorg12Item.
    ATL::CComPtr<ITorg12Item> item = AppendToCollection(items.p, CTorg12Item::Wrap(model->AddItem(), readOnly));
    return ReturnObject(item.p, result);
  });
}

STDMETHODIMP CTorg12SellerContent::SaveExternalCodes() { return S_OK; }

// ---- CTorg12BuyerContent

ATL::CComPtr<ITorg12BuyerContent> CTorg12BuyerContent::Wrap(const std::shared_ptr<Torg12BuyerTitle>& model,
                                                            bool readOnly) {
  // The buyer title gets no item collection, commons or totals, only these four child views.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  // The buyer title's parts are reached through getters rather than fields, each wrapped with the
  // title's flag.
  object->signer = CSigner::Wrap(model->GetSigner(), readOnly);
  object->attorney = CAttorney::Wrap(model->GetAttorney(), readOnly);
  object->accepter = COfficial::Wrap(model->GetAccepter(), readOnly);
  object->receiver = COfficial::Wrap(model->GetReceiver(), readOnly);
  return itf;
}

STDMETHODIMP CTorg12BuyerContent::get_Type(BSTR* value) {
  return RunMember<CTorg12BuyerContent>(u"Torg12BuyerContent.Type",
                                        [&] { return ReturnText("XmlTorg12BuyerTitle", value); });
}

// Generated by the shared content macros from the class, the member name, the model pointer and
// the field.
ZENDRA_CONTENT_DATE(CTorg12BuyerContent, u"Torg12BuyerContent.ShipmentReceiptDate", model, ShipmentReceiptDate)
ZENDRA_CONTENT_TEXT(CTorg12BuyerContent, u"Torg12BuyerContent.AdditionalInfo", model, AdditionalInfo)
ZENDRA_CHILD(CTorg12BuyerContent, IOfficial, Accepter, accepter)
ZENDRA_CHILD(CTorg12BuyerContent, IOfficial, Receiver, receiver)
ZENDRA_CHILD(CTorg12BuyerContent, IAttorney, Attorney, attorney)
ZENDRA_CHILD(CTorg12BuyerContent, ISigner, Signer, signer)
