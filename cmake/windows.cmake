# The Windows build (mingw-w64, cmake/toolchains/mingw-*.cmake): the same
# sources over the SDK's headers and import libraries in place of the platform
# layer, the libraries the component links from scripts/windows-deps, and the
# type-library compiler from a native build (ZENDRA_ZIDLC).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

set(ZENDRA_TESTS OFF CACHE BOOL "" FORCE)
set(ZENDRA_BENCH OFF CACHE BOOL "" FORCE)
set(ZENDRA_FUZZ OFF CACHE BOOL "" FORCE)

set(ZENDRA_WINDOWS_DEPS ${CMAKE_SOURCE_DIR}/build/windows-deps/${ZENDRA_MINGW_TRIPLET}/prefix CACHE PATH
  "Prefix of the target's libraries, as scripts/windows-deps makes it")
set(ZENDRA_ZIDLC "" CACHE FILEPATH "The type-library compiler (zidlc) of a native build")
if(NOT EXISTS ${ZENDRA_WINDOWS_DEPS}/lib/libprotobuf-lite.a)
  message(FATAL_ERROR "No libraries for ${ZENDRA_MINGW_TRIPLET} in ${ZENDRA_WINDOWS_DEPS}: run scripts/windows-deps")
endif()
if(NOT EXISTS "${ZENDRA_ZIDLC}")
  message(FATAL_ERROR "ZENDRA_ZIDLC names no zidlc of a native build: \"${ZENDRA_ZIDLC}\"")
endif()

# Wide-character SDK calls; no min/max macros over std::min and std::max;
# Windows 7 and later.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)

# The packages the areas look for, answered from the target's prefix: every
# find_package first looks in the redirects directory.
set(deps ${ZENDRA_WINDOWS_DEPS})
find_program(ZENDRA_HOST_PROTOC protoc REQUIRED)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/protobuf-config.cmake "
if(NOT TARGET protobuf::libprotobuf-lite)
  add_library(protobuf::libprotobuf-lite STATIC IMPORTED)
  set_target_properties(protobuf::libprotobuf-lite PROPERTIES
    IMPORTED_LOCATION ${deps}/lib/libprotobuf-lite.a
    INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)
  add_executable(protobuf::protoc IMPORTED)
  set_target_properties(protobuf::protoc PROPERTIES IMPORTED_LOCATION ${ZENDRA_HOST_PROTOC})
endif()
set(Protobuf_FOUND TRUE)
")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/pugixml-config.cmake "
if(NOT TARGET pugixml::pugixml)
  add_library(pugixml::pugixml STATIC IMPORTED)
  set_target_properties(pugixml::pugixml PROPERTIES
    IMPORTED_LOCATION ${deps}/lib/libpugixml.a
    INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)
endif()
")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)
endif()
")
# Only the platform layer of the Linux build uses the time-zone library.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/date-config.cmake "
if(NOT TARGET date::date)
  add_library(date::date INTERFACE IMPORTED)
  set_target_properties(date::date PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)
  add_library(date::date-tz INTERFACE IMPORTED)
endif()
")
unset(deps)

