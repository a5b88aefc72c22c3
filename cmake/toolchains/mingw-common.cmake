# Cross-compiles for Windows with Debian's mingw-w64 toolchain (posix threads);
# the including toolchain file sets ZENDRA_MINGW_ARCH (i686 or x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ZENDRA_MINGW_ARCH})
set(ZENDRA_MINGW_TRIPLET ${ZENDRA_MINGW_ARCH}-w64-mingw32)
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
