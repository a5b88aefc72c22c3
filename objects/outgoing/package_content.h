#pragma once

// The content of a reply made for several documents: a fixed collection of
// items, each pairing one document's object with the reply the task posts
// for it. The items add nothing of their own: what the host sets or loads
// through an item goes to its reply object, and through it to the attachment
// the reply task posts.

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CPackageContent : public ComClassBase<CPackageContent, IPackageContent> {
 public:
  static ATL::CComPtr<IPackageContent> Wrap(const ATL::CComPtr<IValueCollection>& items);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_ContentItems)(IValueCollection** value) override;

 private:
  ATL::CComPtr<IValueCollection> items;
};

class CPackageContentItem : public ComClassBase<CPackageContentItem, IPackageContentItem> {
 public:
  static ATL::CComPtr<IPackageContentItem> Wrap(const ATL::CComPtr<IDocumentBase>& document,
                                                const ATL::CComPtr<IReplyToSend>& reply);

  STDMETHOD(get_Document)(IDocumentBase** value) override;
  // Content and the loads are the reply's own members, errors included.
  STDMETHOD(get_Content)(VARIANT* value) override;
  STDMETHOD(get_Reply)(VARIANT* value) override;
  STDMETHOD(LoadContentFromFile)(BSTR file_path) override;
  STDMETHOD(LoadContentFromBase64)(BSTR base64) override;

 private:
  ATL::CComPtr<IDocumentBase> document;
  ATL::CComPtr<IReplyToSend> reply;
};
