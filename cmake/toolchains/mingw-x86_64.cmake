# Cross-compiles for Windows (x86_64).
set(ZENDRA_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
