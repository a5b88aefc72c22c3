# The x64 DLL under wine (scripts/test cross-builds it before the tests run):
# one program, one test, so that the wine prefix and the registration are made
# once for all its scripts. The loopback service plays the demo's organization.
set(ZENDRA_TEST_LIBS zfoundation)
set(ZENDRA_TEST_AS_ONE ON)
find_program(ZENDRA_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZENDRA_WINE64 wine64)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/demo/organization.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/demo)
target_compile_definitions(${name} PRIVATE
  ZENDRA_WINE64="${ZENDRA_WINE64}"
  ZENDRA_WINDOWS_DLL="${CMAKE_SOURCE_DIR}/build/windows-x64/AddInZendraAPI.dll"
  ZENDRA_WINDOWS_CONVERTER_TABLE="${CMAKE_SOURCE_DIR}/build/windows-x64/converter_table.exe"
  ZENDRA_WINE_PREFIX_DIR="${CMAKE_CURRENT_BINARY_DIR}/wine")
# The host's native path, as a small Windows program in C.
find_program(ZENDRA_MINGW64_GCC x86_64-w64-mingw32-gcc-posix REQUIRED)
set(native_host ${CMAKE_CURRENT_BINARY_DIR}/windows_native_host.exe)
add_custom_command(OUTPUT ${native_host}
  COMMAND ${ZENDRA_MINGW64_GCC} -std=c11 -O1 -Wall -Wextra -Werror -o ${native_host} ${dir}/programs/native_host.c
  DEPENDS ${dir}/programs/native_host.c
  COMMENT "Building the native host for Windows"
  VERBATIM)
add_custom_target(windows_native_host DEPENDS ${native_host})
add_dependencies(${name} windows_native_host)
target_compile_definitions(${name} PRIVATE ZENDRA_NATIVE_HOST="${native_host}")
# Imports a PKCS #12 file into the prefix's personal store for the certificate sign-in.
set(import_pfx ${CMAKE_CURRENT_BINARY_DIR}/windows_import_pfx.exe)
add_custom_command(OUTPUT ${import_pfx}
  COMMAND ${ZENDRA_MINGW64_GCC} -std=c11 -O1 -Wall -Wextra -Werror -o ${import_pfx} ${dir}/programs/import_pfx.c -lcrypt32
  DEPENDS ${dir}/programs/import_pfx.c
  COMMENT "Building the certificate importer for Windows"
  VERBATIM)
add_custom_target(windows_import_pfx DEPENDS ${import_pfx})
add_dependencies(${name} windows_import_pfx)
target_compile_definitions(${name} PRIVATE ZENDRA_IMPORT_PFX="${import_pfx}")
