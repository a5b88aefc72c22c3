#pragma once

// The host application's own ids of documents, kept in the box's key-value
// storage so that every client of the box sees them: the document id's text
// (message id followed by entity id) maps to the host id, and a host id that
// is not empty maps back to the document id's text. No key carries a prefix.

#include <list>
#include <map>
#include <memory>
#include <string>

namespace core::zendra::document {
class Document;
}

namespace core::zendra::api {

class BoxContext;

// Stores each document's host id (empty: reset) in one storage write, then
// sets the documents' copies in the map's order. A host id that has the form
// of a document id (two GUID texts, 72 characters) would overwrite another
// document's entry, so it is refused with E_UNSUPPORTED_PARAMETER before
// anything is sent. A reverse entry that still names a document under its
// old host id is cleared when the document gets another host id or none.
// When two documents get the same host id, its reverse entry names the later.
// A failing storage call leaves the copies unchanged.
void SetOneSDocumentIds(BoxContext& context, const std::map<std::shared_ptr<document::Document>, std::string>& ids);

// Reads the documents' host ids and sets their copies, "" for a document the
// storage does not know. Of documents with the same id only the last in the
// list is updated. A failing read changes no document.
void GetOneSDocumentIds(BoxContext& context, const std::list<std::shared_ptr<document::Document>>& documents);

}  // namespace core::zendra::api
