#pragma once

// The registrar: runs a registry script (the text of a "REGISTRY" resource)
// to write or remove its keys. A script is a list of roots, each a block of
// keys:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {...} = s 'Description'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Both'
//         }
//       }
//     }
//   }
//
// A key may carry a default value (= s|e|d|b|m 'text'), named values
// (val Name = ...) and sub-keys. On registration a ForceRemove key is deleted
// with its sub-keys before it is written and a Delete key is deleted; on
// removal each key of the script goes, unless NoRemove, when it has no
// sub-keys left (a ForceRemove key with all of them). Each %NAME% of the text
// is replaced before it is read (%% stands for %); names compare without
// regard to case. Per-user registration (AtlSetPerUserRegistration) writes the
// classes root's keys under HKEY_CURRENT_USER\Software\Classes.

#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

namespace ATL {

// Per-user registration for the rest of the process, as selected.
void AtlSetPerUserRegistration(bool per_user) noexcept;
bool AtlGetPerUserRegistration() noexcept;

class CRegObject {
 public:
  HRESULT AddReplacement(const char16_t* key, const char16_t* item);
  HRESULT ClearReplacements() noexcept;

  // Runs the script of resource `id` of type `type` in `module`; the
  // resource's bytes are UTF-8 text.
  HRESULT ResourceRegister(HMODULE module, UINT id, const char16_t* type);
  HRESULT ResourceUnregister(HMODULE module, UINT id, const char16_t* type);

  HRESULT StringRegister(const char16_t* script);
  HRESULT StringUnregister(const char16_t* script);

 private:
  HRESULT Run(std::u16string_view script, bool do_register);
  HRESULT RunResource(HMODULE module, UINT id, const char16_t* type, bool do_register);

  std::vector<std::pair<std::u16string, std::u16string>> replacements_;  // key upper-cased
};

}  // namespace ATL
