/*
 * Gives the host read and write access to the fields of an event content, its correction bases, a
 * ground and a customs declaration, through views that each hold a shared_ptr to a record and a
 * read-only flag. Each Wrap takes a view from CreateInstance and sets its record and flag. Every
 * member dereferences the record without a check, so a view is usable only as Wrap returns it. Two
 * macros expand each property into a get run through RunMember and a put run through
 * RunContentPut, each tagged with a context text naming class and member.
 */
#include "objects/content/event_content.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/grounds.h"
#include "core/content/old/part/correction_base.h"
#include "core/content/old/part/custom_declaration.h"
#include "core/content/old/part/event_content.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/content_conventions.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::CorrectionBase;
using core::zendra::content::old::part::CustomDeclaration;
using core::zendra::content::old::part::EventContent;
using core::zendra::content::old::part::GroundInfo;

// A text or date property read through the record's getter and written
// through its setter, which raises the field's presence bit.
#define ZENDRA_TEXT(Class, Context, Record, Name)                                                \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                                  \
    return RunMember<Class>(Context, [&] { return ReturnText(Record->Get##Name(), value); });    \
  }                                                                                              \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                                   \
    return RunContentPut<Class>(Context, readOnly, [&] { Record->Set##Name(FromBstr(value)); }); \
  }
// The get turns the record's DateTime into an OLE DATE with ToVariantTime; the put replaces the
// stored date with a core::utils::DateTime built from the DATE.
#define ZENDRA_DATE(Class, Context, Record, Name)                                                                \
  STDMETHODIMP Class::get_##Name(DATE* value) {                                                                  \
    return RunMember<Class>(Context, [&] { return ReturnValue(ToVariantTime(Record->Get##Name()), value); });    \
  }                                                                                                              \
  STDMETHODIMP Class::put_##Name(DATE value) {                                                                   \
    return RunContentPut<Class>(Context, readOnly, [&] { Record->Set##Name(core::utils::DateTime(value, 2)); }); \
  }

ATL::CComPtr<IEventContent> CEventContent::Wrap(std::shared_ptr<EventContent> content, bool readOnly) {
  auto [itf, object] = CreateInstance();
  // The parameter is empty after this move, so the loop below reads the bases through
  // object->content.
  object->content = std::move(content);
  object->readOnly = readOnly;
  // Filled once, in the record's order, so element i views base i; within this class only
  // AddCorrectionBase appends afterwards, to the record and the collection together.
  object->correctionBases = CValueCollection::Create();
  for (const std::shared_ptr<CorrectionBase>& base : object->content->GetCorrectionBases())
    AppendToCollection(object->correctionBases, CCorrectionBase::Wrap(base, readOnly));
  return itf;
}

// Each context text is the macro's second argument, so a failing member reports as, for example,
// EventContent.NotificationDate.
ZENDRA_TEXT(CEventContent, u"EventContent.CostChangeInfo", content, CostChangeInfo)
ZENDRA_TEXT(CEventContent, u"EventContent.TransferDocDetails", content, TransferDocDetails)
ZENDRA_TEXT(CEventContent, u"EventContent.OperationContent", content, OperationContent)
ZENDRA_DATE(CEventContent, u"EventContent.NotificationDate", content, NotificationDate)

STDMETHODIMP CEventContent::get_CorrectionBases(IValueCollection** value) {
  // Hands back the collection built in Wrap, the same object on every call, so bases added later
  // through AddCorrectionBase appear in a collection the host may already hold.
  return ReturnObject(correctionBases.p, value);
}

// The element and its view are added before the out pointer is looked at.
STDMETHODIMP CEventContent::AddCorrectionBase(ICorrectionBase** result) {
  // The record makes the new base, Wrap gives it this view's flag, and AppendToCollection returns
  // the view it appended, so the result and the collection's last element are one object.
  return RunMember<CEventContent>(u"EventContent.AddCorrectionBase", [&] {
    ATL::CComPtr<ICorrectionBase> base =
        AppendToCollection(correctionBases, CCorrectionBase::Wrap(content->AddCorrectionBase(), readOnly));
    return ReturnObject(base.p, result);
  });
}

ATL::CComPtr<ICorrectionBase> CCorrectionBase::Wrap(std::shared_ptr<CorrectionBase> base, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->base = std::move(base);
  return itf;
}

ZENDRA_TEXT(CCorrectionBase, u"CorrectionBase.BaseDocumentName", base, BaseDocumentName)
ZENDRA_TEXT(CCorrectionBase, u"CorrectionBase.BaseDocumentNumber", base, BaseDocumentNumber)
ZENDRA_DATE(CCorrectionBase, u"CorrectionBase.BaseDocumentDate", base, BaseDocumentDate)

STDMETHODIMP CCorrectionBase::get_AdditionalInfo(BSTR* value) {
  // Written out rather than generated by ZENDRA_TEXT, because the macro uses one context text for
  // both get and put and this pair needs two.
  return RunMember<CCorrectionBase>(u"CorrectionBase.AdditionalInfo",
                                    [&] { return ReturnText(base->GetAdditionalInfo(), value); });
}

// The put reports under its own context text, spelt as it has always been.
STDMETHODIMP CCorrectionBase::put_AdditionalInfo(BSTR value) {
  return RunContentPut<CCorrectionBase>(u"CorrectionBase.AdditionlInfo", readOnly,
                                        [&] { base->SetAdditionalInfo(FromBstr(value)); });
}

ATL::CComPtr<IGroundInfo> CGroundInfo::Wrap(std::shared_ptr<GroundInfo> ground, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->ground = std::move(ground);
  return itf;
}

// Returns the view packed by MakeDispatchVariant into a CComVariant for an owner's collection.
ATL::CComVariant CGroundInfo::WrapToVariant(std::shared_ptr<GroundInfo> ground) {
  return MakeDispatchVariant(Wrap(std::move(ground), false));
}

ATL::CComPtr<IGroundInfo> CGroundInfo::WrapAndAppend(IValueCollection* collection, std::shared_ptr<GroundInfo> ground,
                                                     bool readOnly) {
  // AppendToCollection returns the view it appended, so the caller gets the same object that now
  // sits in the collection.
  return AppendToCollection(collection, Wrap(std::move(ground), readOnly));
}

ZENDRA_TEXT(CGroundInfo, u"GroundInfo.Name", ground, Name)
ZENDRA_TEXT(CGroundInfo, u"GroundInfo.Number", ground, Number)
ZENDRA_DATE(CGroundInfo, u"GroundInfo.Date", ground, Date)
ZENDRA_TEXT(CGroundInfo, u"GroundInfo.Info", ground, Info)

ATL::CComPtr<ICustomDeclaration> CCustomDeclaration::Wrap(std::shared_ptr<CustomDeclaration> declaration,
                                                          bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->declaration = std::move(declaration);
  return itf;
}

// Both are text fields handled by the same macro as the other views' texts.
ZENDRA_TEXT(CCustomDeclaration, u"CustomDeclaration.CountryCode", declaration, CountryCode)
ZENDRA_TEXT(CCustomDeclaration, u"CustomDeclaration.DeclarationNumber", declaration, DeclarationNumber)

#undef ZENDRA_TEXT
#undef ZENDRA_DATE
