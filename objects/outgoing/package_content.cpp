/*
 * Exposes a package's content to the host. CPackageContent holds a collection of items and always
 * reports the fixed type "PackageContent". Each CPackageContentItem pairs a document with a reply.
 * The item's Content and both load methods forward to the reply, so the reply object holds the
 * item's content.
 */
#include "objects/outgoing/package_content.h"

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnVariant;

ATL::CComPtr<IPackageContent> CPackageContent::Wrap(const ATL::CComPtr<IValueCollection>& items) {
  auto [itf, object] = CreateInstance();
  // The collection is shared with the caller, not copied.
  object->items = items;
  return itf;
}

STDMETHODIMP CPackageContent::get_Type(BSTR* value) {
  return addin::details::RunMember<CPackageContent>(u"PackageContent.Type",
                                                    [&] { return ReturnText("PackageContent", value); });
}

// The collection is returned as stored, without a RunMember wrapper.
STDMETHODIMP CPackageContent::get_ContentItems(IValueCollection** value) { return ReturnObject(items.p, value); }

ATL::CComPtr<IPackageContentItem> CPackageContentItem::Wrap(const ATL::CComPtr<IDocumentBase>& document,
                                                            const ATL::CComPtr<IReplyToSend>& reply) {
  auto [itf, object] = CreateInstance();
  object->document = document;
  object->reply = reply;
  return itf;
}

STDMETHODIMP CPackageContentItem::get_Document(IDocumentBase** value) { return ReturnObject(document.p, value); }

// The reply's HRESULT is returned unchanged.
STDMETHODIMP CPackageContentItem::get_Content(VARIANT* value) { return reply->get_Content(value); }

STDMETHODIMP CPackageContentItem::get_Reply(VARIANT* value) {
  return addin::details::RunMember<CPackageContentItem>(u"CPackageContentItem.Reply", [&] {
    // The reply goes back to the host as an IDispatch inside the VARIANT.
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(reply.p)), value);
  });
}

// The loaded content lives in the reply, so Content afterwards shows it.
STDMETHODIMP CPackageContentItem::LoadContentFromFile(BSTR file_path) { return reply->LoadContentFromFile(file_path); }

STDMETHODIMP CPackageContentItem::LoadContentFromBase64(BSTR base64) {
  return reply->LoadContentFromBase64(base64);
}
