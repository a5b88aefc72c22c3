/*
 * Joins UTF-8 names to a directory's path and creates the directory through its long path. A
 * conversion failure of a name is remapped to std::system_error, so a bad name raises the same
 * error family as the platform's calls.
 */
#include "foundation/core/utils/fs/directory.h"

#include <system_error>

#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/fs/win32_category.h"
#include "foundation/core/utils/fs/windows_path.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/fileapi.h"
#include "platform/win_error.h"

namespace core::utils::fs {

std::u16string Directory::Combine(std::string_view name) const {
  std::u16string wide;
  try {
    wide = zn1cutils::utf8_to_utf16(name);
  } catch (const babel::BabelException&) {
    throw std::system_error(ERROR_NO_UNICODE_TRANSLATION, Win32Category());
  }
  return details::Join(GetPath(), wide);
}

void Directory::Create() const {
  if (CreateDirectoryW(platform::as_wide(GetLongPath().c_str()), nullptr)) return;
  const DWORD error = GetLastError();
  // Any other error raises SystemException naming the long path; an existing item of that name is
  // taken as success.
  if (error != ERROR_ALREADY_EXISTS) ThrowError(error);
}

}  // namespace core::utils::fs
