# Cross-compiles for Windows (i686) with Debian's mingw-w64 toolchain (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZENDRA_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENDRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENDRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENDRA_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZENDRA_MINGW_TRIPLET})
# Libraries and headers come from the target's own prefix (and the prefixes
# added by CMAKE_PREFIX_PATH), never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
