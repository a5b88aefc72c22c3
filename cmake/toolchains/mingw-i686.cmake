# Cross-compiles for Windows (i686).
set(ZENDRA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
