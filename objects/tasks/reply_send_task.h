#pragma once

// The host objects that send one kind of reply for one document or for all
// documents of a package. Both rest on one ReplyToSendImpl and differ only
// in how they show its items: CReplySendTask offers one Content object (the
// reply's content for one document, a package content for several),
// CReplySendTask2 a collection with one item per document. Every Send posts
// the whole reply again, under a new operation id; nothing is sent twice by
// the task itself.

#include <list>
#include <memory>
#include <string_view>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "objects/tasks/reply_to_send_impl.h"

class CReplySendTask : public ComClassBase<CReplySendTask, IReplySendTask> {
 public:
  CReplySendTask();
  ~CReplySendTask();

  // Throws what building the reply throws (no document takes it, ...).
  static ATL::CComPtr<IReplySendTask> Create(addin::utils::BoxContextPtr context, addin::utils::ReplyType type,
                                             const addin::utils::DocumentList& documents);
  static ATL::CComPtr<IReplySendTask> Create(addin::utils::BoxContextPtr context, addin::utils::ReplyType type,
                                             std::shared_ptr<core::zendra::document::Document> document);

  // The same object on every read.
  STDMETHOD(get_Content)(IDispatch** value) override;
  // A new object on every read, all over the reply's one holder.
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  STDMETHOD(Send)() override;
  // Completes once, with VT_BOOL -1 or the post's error. The host must not
  // change the reply until then: the worker reads it unlocked.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;
  // Checks nothing: always an empty collection.
  STDMETHOD(ValidateContent)(IValueCollection** result) override;

 private:
  addin::utils::BoxContextPtr context;
  ATL::CComPtr<IDispatch> content;
  std::shared_ptr<addin::utils::ReplyToSendImpl> reply;
};

class CReplySendTask2 : public ComClassBase<CReplySendTask2, IReplySendTask2> {
 public:
  CReplySendTask2();
  ~CReplySendTask2();

  static ATL::CComPtr<IReplySendTask2> Create(addin::utils::BoxContextPtr context, addin::utils::ReplyType type,
                                              const addin::utils::DocumentList& documents);
  static ATL::CComPtr<IReplySendTask2> Create(addin::utils::BoxContextPtr context, addin::utils::ReplyType type,
                                              std::shared_ptr<core::zendra::document::Document> document);

  STDMETHOD(get_ContentItems)(IValueCollection** value) override;
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  STDMETHOD(Send)() override;
  STDMETHOD(SendAsync)(IAsyncResult** result) override;

 private:
  addin::utils::BoxContextPtr context;
  ATL::CComPtr<IValueCollection> contentItems;
  std::shared_ptr<addin::utils::ReplyToSendImpl> reply;
};

// The CreateReplySendTask2 statistic of a document or a package: the type
// text as the host gave it and the documents the task is made for.
void SendCreateReplySendTask2Event(std::string_view category, const addin::utils::BoxContextPtr& context,
                                   std::string_view replyType, const addin::utils::DocumentList& documents);
