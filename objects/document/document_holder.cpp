/*
 * Finds a document object's IDocumentHolder by asking its IZendraOwnObject for
 * IID_IDocumentHolder; every other outcome ends in std::bad_cast.
 */
#include "objects/document/document_holder.h"

#include <typeinfo>

#include "addin/details/own_object.h"

IDocumentHolder& DocumentHolderOf(IUnknown* object) {
  if (object != nullptr) {
    ATL::CComPtr<IZendraOwnObject> own;
    if (SUCCEEDED(object->QueryInterface(IID_IZendraOwnObject, reinterpret_cast<void**>(&own))) && own) {
      if (auto* holder = static_cast<IDocumentHolder*>(own->ObjectOf(IID_IDocumentHolder))) return *holder;
    }
  }
  throw std::bad_cast();
}
