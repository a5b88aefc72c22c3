/*
 * Exposes one event record of the box feed to the host. Wrap stores the record and the box
 * context, and the readers format the record's fields. Each of the three fetching methods first
 * sends a usage event, then works through the context. GetDocument builds a document object from
 * what the service holds now, while the file and signature methods write an entity of the event's
 * message to a host path and return a name text taken from the record.
 */
#include "objects/document/box_event.h"

#include <string>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/domain/document/message/old/box_event_record.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "foundation/errors/errors.h"
#include "objects/document/document_base.h"
#include "objects/session/box_id_text.h"
#include "telemetry/metrics/box_event_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;

CBoxEvent::CBoxEvent() = default;
CBoxEvent::~CBoxEvent() = default;

ATL::CComPtr<IBoxEvent> CBoxEvent::Wrap(Record record, std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  // The record is moved into a const heap copy, so every reader sees the same data for the life of
  // the object.
  object->record = std::make_unique<const Record>(std::move(record));
  return itf;
}

void CBoxEvent::SendStatistic(const char* action) const {
  // Besides the action name, each event carries the context's info and the whole record, so both
  // fields set by Wrap must be present.
  const core::metrics::BoxEventEvent event("BoxEvent", action, context->GetInfo(), *record);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

void CBoxEvent::SaveEntity(const std::string& entityId, BSTR path) const {
  // Checked first, so an empty id never reaches the service and no file is created.
  if (entityId.empty()) throw core::utils::exception::Exception(addin::errors::E_ZENDRA_EMPTY_ENTITY_ID);
  // The host's path ends at its first NUL, whatever the BSTR's length says.
  const std::u16string file = path == nullptr ? std::u16string() : std::u16string(platform::as_u16(path));
  // The message part of the event's document id is paired with the given entity id. The file
  // object is built only when the context calls the callback.
  context->SaveEntityContent(core::zendra::document::DocumentId(record->GetDocumentId().messageId, entityId),
                             [&file] { return core::utils::fs::File(file); }, true);
}

STDMETHODIMP CBoxEvent::get_Timestamp(DATE* value) {
  // The record hands out its UTC time already in local time.
  return RunMember<CBoxEvent>(u"BoxEvent.Timestamp",
                              [&] { return ReturnValue(ToVariantTime(record->GetTimestamp()), value); });
}

STDMETHODIMP CBoxEvent::get_eventId(BSTR* value) {
  return RunMember<CBoxEvent>(u"BoxEvent.EventId", [&] { return ReturnText(record->GetEventId(), value); });
}

STDMETHODIMP CBoxEvent::get_DocumentId(BSTR* value) {
  return RunMember<CBoxEvent>(u"BoxEvent.DocumentId",
                              [&] { return ReturnText(record->GetDocumentId().ToString(), value); });
}

STDMETHODIMP CBoxEvent::get_DocumentType(BSTR* value) {
  return RunMember<CBoxEvent>(u"BoxEvent.DocumentType",
                              [&] { return ReturnText(record->GetDocumentTypeName(), value); });
}

STDMETHODIMP CBoxEvent::get_DocumentDirection(BSTR* value) {
  return RunMember<CBoxEvent>(u"BoxEvent.DocumentDirection", [&] { return ReturnText(record->GetDirection(), value); });
}

STDMETHODIMP CBoxEvent::get_EventType(BSTR* value) {
  return RunMember<CBoxEvent>(u"BoxEvent.EventType", [&] { return ReturnText(record->GetEventType(), value); });
}

STDMETHODIMP CBoxEvent::get_CounteragentId(BSTR* value) {
  return RunMember<CBoxEvent>(u"BoxEvent.CounteragentId",
                              [&] { return ReturnBoxId(record->GetCounteragentBoxId(), true, value); });
}

STDMETHODIMP CBoxEvent::GetDocument(IDocumentBase** result) {
  return RunMember<CBoxEvent>(u"BoxEvent.GetDocument", [&] {
    // The usage event is sent before the lookup, so it is counted even when the document can no
    // longer be found.
    SendStatistic("GetDocument");
    const auto& id = record->GetDocumentId();
    auto document = core::zendra::api::GetDocuments(context).GetByDocumentId(id, false, false);
    // The service no longer holds the document: name the id, as the box's
    // lookup by id does.
    if (!document) throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER, id.ToString());
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return ReturnObject(object.p, result);
  });
}

STDMETHODIMP CBoxEvent::GetFileContent(BSTR in_value, BSTR* result) {
  return RunMember<CBoxEvent>(u"BoxEvent.GetFileContent", [&] {
    // The path length is checked before the usage event and the download, so a path that is too
    // long sends nothing and writes nothing.
    core::utils::fs::CheckPathLength(in_value);
    SendStatistic("GetFileContent");
    SaveEntity(record->GetEntityId(), in_value);
    // The returned text is the record's extra text as it stands; the content itself is what
    // SaveEntity wrote to the path.
    return ReturnText(record->GetExtraText(), result);
  });
}

STDMETHODIMP CBoxEvent::GetSignatureContent(BSTR in_value, BSTR* result) {
  return RunMember<CBoxEvent>(u"BoxEvent.GetSignatureContent", [&] {
    core::utils::fs::CheckPathLength(in_value);
    SendStatistic("GetSignatureContent");
    SaveEntity(record->GetSignatureEntityId(), in_value);
    // The signature name is the same extra text with SGN.sgn appended; for example, an extra text
    // of x_ gives x_SGN.sgn.
    return ReturnText(record->GetExtraText() + "SGN.sgn", result);
  });
}
