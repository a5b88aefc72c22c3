#pragma once

// One event of the box's event feed: when it happened, the document it
// concerns, and the event's file and signature, fetched on request.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document::message::old {
class BoxEventRecord;
}

class CBoxEvent : public ComClassBase<CBoxEvent, IBoxEvent> {
 public:
  using Record = core::zendra::document::message::old::BoxEventRecord;

  CBoxEvent();
  ~CBoxEvent();

  static ATL::CComPtr<IBoxEvent> Wrap(Record record, std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Timestamp)(DATE* value) override;
  STDMETHOD(get_eventId)(BSTR* value) override;
  STDMETHOD(get_DocumentId)(BSTR* value) override;
  STDMETHOD(get_DocumentType)(BSTR* value) override;
  STDMETHOD(get_DocumentDirection)(BSTR* value) override;
  STDMETHOD(get_EventType)(BSTR* value) override;
  STDMETHOD(get_CounteragentId)(BSTR* value) override;
  STDMETHOD(GetDocument)(IDocumentBase** result) override;
  STDMETHOD(GetFileContent)(BSTR in_value, BSTR* result) override;
  STDMETHOD(GetSignatureContent)(BSTR in_value, BSTR* result) override;

 private:
  // The usage event of the three methods, sent before their work.
  void SendStatistic(const char* action) const;
  // Downloads the entity of the event's message and writes it as the whole
  // file at `path`. An event without that entity fails with
  // E_ZENDRA_EMPTY_ENTITY_ID before anything is asked or written.
  void SaveEntity(const std::string& entityId, BSTR path) const;

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<const Record> record;  // set by Wrap, never changed
};
