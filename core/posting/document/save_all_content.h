#pragma once

// Saving everything the service holds for a document into a directory: the
// content of every named attachment of its entity tree, each signature of
// those attachments, the power of attorney attached to a signature, the
// print form and, when asked, the transfer protocol with its signature.
//
// Files, with F an attachment's file name and n a signature's number among
// that attachment's signatures (from 1):
//   F                         the attachment's content
//   F_n.sgn                   its n-th signature
//   F_n МЧД.xml               the power of attorney of that signature, with
//                             its delegation chain beside it (SavePOA<1>)
//   Протокол.pdf, ПротоколSGN.sgn   the protocol and its signature
//   Печатная форма <title>.pdf      the print form
// Every name is reduced to a plain file name inside the directory (see
// core::utils::fs::File). Names are fixed before anything is written, in
// that order (attachments as the tree is walked, then the protocol, then the
// print form); a name already taken by an earlier file of the same call
// becomes "stem (2).ext", "stem (3).ext", ..., so no file of one call
// replaces another.
//
// The pieces download and write in parallel on the thread pool; one failure
// is rethrown as it came, several as one E_ZENDRA_CLIENT_COMMON_ERROR, and
// only after every piece has finished. Files already written stay.

#include <exception>
#include <functional>
#include <memory>

#include "core/api/box_operations.h"

namespace core::utils::fs {
class Directory;
}
namespace core::zendra::document {
class Document;
}

namespace core::zendra::api {

class BoxContext;

class SaveAllContent {
 public:
  explicit SaveAllContent(std::shared_ptr<BoxContext> context);

  // Writes every file into `directory`, which must exist. The document keeps
  // the message and print form fetched for it. Returns once every task it
  // started has ended; throws when any piece failed.
  void Save(document::Document& document, const utils::fs::Directory& directory, bool withProtocol);

  // Save on a detached thread that owns copies of everything it uses;
  // `completion` is called once on that thread with (true, nothing) or
  // (false, the failure). Only a failure to start the thread reaches the
  // caller, and the completion is then never called.
  void SaveAsync(std::shared_ptr<document::Document> document, utils::fs::Directory directory,
                 std::function<void(bool, std::exception_ptr)> completion, bool withProtocol);

 private:
  std::shared_ptr<BoxContext> context;
  BoxOperations messageOperations;
  BoxOperations contentOperations;
  BoxOperations printFormOperations;
};

}  // namespace core::zendra::api
