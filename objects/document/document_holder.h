#pragma once

// How code that gets a document object back from the host reaches the core
// document behind it. Every document class answers the private
// IZendraOwnObject (own_object.h) and hands out its IDocumentHolder for
// IID_IDocumentHolder there; QueryInterface never answers IID_IDocumentHolder
// itself, and nothing is ever cast across a foreign object's vtable.

#include <memory>

#include "platform/guid.h"
#include "platform/unknwn.h"

namespace core::zendra::document {
class Document;
}

// {4F1E3A52-8C07-4D4B-9B0E-2A6C5D7E9F31}: asked of IZendraOwnObject only.
inline constexpr IID IID_IDocumentHolder = {
    0x4f1e3a52u, 0x8c07, 0x4d4b, {0x9b, 0x0e, 0x2a, 0x6c, 0x5d, 0x7e, 0x9f, 0x31}};

class IDocumentHolder {
 public:
  // The document the object shows now: a copy of the pointer, so that it
  // stays valid even if the object's document is replaced meanwhile.
  virtual std::shared_ptr<core::zendra::document::Document> GetDocument() = 0;

 protected:
  ~IDocumentHolder() = default;
};

// The holder behind `object`, valid while the caller holds `object`. A null,
// foreign, or non-document object raises std::bad_cast.
IDocumentHolder& DocumentHolderOf(IUnknown* object);
