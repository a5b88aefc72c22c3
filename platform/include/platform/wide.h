#pragma once

// Our wide text is char16_t; the system's calls take their own wide character
// type (wchar_t on Windows, which has char16_t's size and representation
// there). as_wide and as_u16 view one as the other without a copy, and are
// the only place where the two meet.

#if defined(_WIN32)
namespace platform {
using system_wchar = wchar_t;
static_assert(sizeof(wchar_t) == sizeof(char16_t) && alignof(wchar_t) == alignof(char16_t),
              "the system's wide characters are UTF-16 code units");
}  // namespace platform
#else
namespace platform {
using system_wchar = char16_t;
}  // namespace platform
#endif

namespace platform {

inline system_wchar* as_wide(char16_t* s) noexcept { return reinterpret_cast<system_wchar*>(s); }
inline const system_wchar* as_wide(const char16_t* s) noexcept { return reinterpret_cast<const system_wchar*>(s); }
inline system_wchar** as_wide(char16_t** s) noexcept { return reinterpret_cast<system_wchar**>(s); }
inline char16_t* as_u16(system_wchar* s) noexcept { return reinterpret_cast<char16_t*>(s); }
inline const char16_t* as_u16(const system_wchar* s) noexcept { return reinterpret_cast<const char16_t*>(s); }
inline char16_t** as_u16(system_wchar** s) noexcept { return reinterpret_cast<char16_t**>(s); }

}  // namespace platform
