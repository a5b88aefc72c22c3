# The x64 DLL under wine (scripts/test cross-builds it before the tests run):
# one program, one test, so that the wine prefix and the registration are made
# once for all its scripts. The loopback service plays the demo's organization.
set(ZENDRA_TEST_LIBS zfoundation)
set(ZENDRA_TEST_AS_ONE ON)
find_program(ZENDRA_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZENDRA_WINE64 wine64)
find_program(ZENDRA_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZENDRA_WINESERVER wineserver)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/demo/organization.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/demo)
target_compile_definitions(${name} PRIVATE
  ZENDRA_WINE64="${ZENDRA_WINE64}"
  ZENDRA_WINESERVER="${ZENDRA_WINESERVER}"
  ZENDRA_WINDOWS_DLL="${CMAKE_SOURCE_DIR}/build/windows-x64/AddInZendraAPI.dll"
  ZENDRA_WINDOWS_CONVERTER_TABLE="${CMAKE_SOURCE_DIR}/build/windows-x64/converter_table.exe"
  ZENDRA_WINE_PREFIX_DIR="${CMAKE_CURRENT_BINARY_DIR}/wine")
# Small Windows programs in C that the harness runs under wine (the host's
# native path; the import of a PKCS #12 file into the prefix's personal
# store), each built with the toolchain and its path given to the test.
find_program(ZENDRA_MINGW64_GCC x86_64-w64-mingw32-gcc-posix REQUIRED)
function(zendra_windows_c_program program definition)
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/windows_${program}.exe)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${ZENDRA_MINGW64_GCC} -std=c11 -O1 -Wall -Wextra -Werror -o ${exe} ${dir}/programs/${program}.c ${ARGN}
    DEPENDS ${dir}/programs/${program}.c
    COMMENT "Building ${program}.exe for Windows"
    VERBATIM)
  add_custom_target(windows_${program} DEPENDS ${exe})
  add_dependencies(${name} windows_${program})
  target_compile_definitions(${name} PRIVATE ${definition}="${exe}")
endfunction()
zendra_windows_c_program(native_host ZENDRA_NATIVE_HOST -lole32 -loleaut32 -luuid)
zendra_windows_c_program(import_pfx ZENDRA_IMPORT_PFX -lcrypt32)
