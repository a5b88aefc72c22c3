#pragma once

// Where CoGetClassObject, CoCreateInstance, CLSIDFromProgID and
// ProgIDFromCLSID look for classes: a chain of sources asked in the order
// they were added. The process's own registrations (CoRegisterClassObject)
// come first; activation contexts and the registry add theirs behind.

#include <string>
#include <string_view>

#include "platform/unknwn.h"

namespace platform::com {

class ClassSource {
 public:
  // The class object for rclsid answering riid, with a reference for the
  // caller; REGDB_E_CLASSNOTREG when this source does not know the class
  // (the next source is asked), any other failure ends the search.
  virtual HRESULT GetClassObject(REFCLSID rclsid, DWORD context, REFIID riid, void** ppv) = 0;
  virtual bool ClassFromProgId(std::u16string_view prog_id, CLSID* clsid) = 0;
  virtual bool ProgIdFromClass(REFCLSID rclsid, std::u16string* prog_id) = 0;

 protected:
  ~ClassSource() = default;
};

// Appends a source; it must live as long as the process.
void AddClassSource(ClassSource* source);

}  // namespace platform::com
