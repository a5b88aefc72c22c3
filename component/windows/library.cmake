# AddInZendraAPI.dll: the exports of component.def over every area library,
# the resources of component.rc, and the type library widl compiles from the
# IDL for this target. Everything that is not a system DLL links statically.

set(idl ${CMAKE_SOURCE_DIR}/addin/typelib/addin_zendra_api.idl)
set(tlb_dir ${CMAKE_CURRENT_BINARY_DIR}/typelib)
find_program(ZENDRA_WIDL ${ZENDRA_MINGW_TRIPLET}-widl REQUIRED)
if(ZENDRA_MINGW_ARCH STREQUAL "i686")
  set(widl_target --win32)
else()
  set(widl_target --win64)
endif()
# The system's idl files come with the toolchain's source (scripts/windows-deps).
set(widl_includes -I ${ZENDRA_WINDOWS_DEPS}/idl)
add_custom_command(OUTPUT ${tlb_dir}/stdole2.tlb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tlb_dir}
  COMMAND ${ZENDRA_WIDL} ${widl_target} -t -o ${tlb_dir}/stdole2.tlb
    ${CMAKE_SOURCE_DIR}/addin/typelib/windows/stdole2.idl
  DEPENDS ${CMAKE_SOURCE_DIR}/addin/typelib/windows/stdole2.idl
  COMMENT "widl: stand-in stdole2.tlb")
# The checks run programs of a native build (scripts/build-windows).
set(ZENDRA_TLBCHECK "" CACHE FILEPATH "ztlbcheck of a native build")
set(ZENDRA_RESOURCE_CHECK "" CACHE FILEPATH "zresource_check of a native build")
foreach(tool ZENDRA_TLBCHECK ZENDRA_RESOURCE_CHECK)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} names no program of a native build: \"${${tool}}\"")
  endif()
endforeach()
add_custom_command(OUTPUT ${tlb_dir}/addin_zendra_api.tlb
  COMMAND ${ZENDRA_WIDL} ${widl_target} ${widl_includes} -L ${tlb_dir} -t -o ${tlb_dir}/addin_zendra_api.tlb ${idl}
  DEPENDS ${idl} ${tlb_dir}/stdole2.tlb
  COMMENT "widl: addin_zendra_api.tlb")
# widl's library must agree with zidlc's, interface by interface, before the
# DLL carries it.
add_custom_command(OUTPUT ${tlb_dir}/addin_zendra_api.tlb.checked
  COMMAND ${ZENDRA_TLBCHECK} ${idl} ${tlb_dir}/addin_zendra_api.tlb
  COMMAND ${CMAKE_COMMAND} -E touch ${tlb_dir}/addin_zendra_api.tlb.checked
  DEPENDS ${idl} ${tlb_dir}/addin_zendra_api.tlb ${ZENDRA_TLBCHECK}
  COMMENT "Checking addin_zendra_api.tlb against zidlc's library")
add_custom_target(zendra_windows_typelib DEPENDS ${tlb_dir}/addin_zendra_api.tlb ${tlb_dir}/addin_zendra_api.tlb.checked)
file(WRITE ${tlb_dir}/typelib_file.h "#define ZENDRA_TYPE_LIBRARY_FILE \"${tlb_dir}/addin_zendra_api.tlb\"\n")

set(rc ${CMAKE_CURRENT_SOURCE_DIR}/windows/component.rc)
set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
  "${tlb_dir}/addin_zendra_api.tlb;${tlb_dir}/addin_zendra_api.tlb.checked")
add_library(AddInZendraAPI SHARED component.cpp ${rc} ${CMAKE_CURRENT_SOURCE_DIR}/windows/component.def)
add_dependencies(AddInZendraAPI zendra_windows_typelib)
set_target_properties(AddInZendraAPI PROPERTIES PREFIX "" OUTPUT_NAME AddInZendraAPI)
target_include_directories(AddInZendraAPI PRIVATE ${tlb_dir})
target_compile_options(AddInZendraAPI PRIVATE $<$<COMPILE_LANGUAGE:RC>:-c 65001>)
zendra_link_areas_whole(AddInZendraAPI)
target_link_options(AddInZendraAPI PRIVATE -static -static-libgcc -static-libstdc++)
if(ZENDRA_MINGW_ARCH STREQUAL "i686")
  # The .def names the __stdcall exports without their @n suffix.
  target_link_options(AddInZendraAPI PRIVATE "LINKER:--enable-stdcall-fixup")
endif()
# The library at the top of the build folder, stripped of its symbol tables.
set_target_properties(AddInZendraAPI PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(AddInZendraAPI PRIVATE -s)
# Its imports and exports, then its resources read back out of it.
add_custom_command(TARGET AddInZendraAPI POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:AddInZendraAPI> -DOBJDUMP=${CMAKE_OBJDUMP}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_dll.cmake
  COMMAND ${CMAKE_RC_COMPILER} -i $<TARGET_FILE:AddInZendraAPI> -O res -o ${CMAKE_CURRENT_BINARY_DIR}/AddInZendraAPI.res
  COMMAND ${ZENDRA_RESOURCE_CHECK} ${CMAKE_CURRENT_BINARY_DIR}/AddInZendraAPI.res ${tlb_dir}/addin_zendra_api.tlb
  VERBATIM)

# The code-page converter's table of results (tests/windows/programs/converter_table.cpp),
# which the Linux harness runs under wine and compares with the iconv path's.
add_executable(converter_table ${CMAKE_SOURCE_DIR}/tests/windows/programs/converter_table.cpp)
target_include_directories(converter_table PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(converter_table PRIVATE zfoundation)
target_link_options(converter_table PRIVATE -static)
set_target_properties(converter_table PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
