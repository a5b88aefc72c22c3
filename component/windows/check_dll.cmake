# Checks a built AddInZendraAPI.dll (cmake -P, with DLL and OBJDUMP set): it
# imports only from system DLLs (everything else is linked in statically) and
# exports exactly the module's entry points. Prints both lists.
cmake_minimum_required(VERSION 3.20)

set(system_dlls advapi32 crypt32 kernel32 msvcrt ole32 oleaut32 rpcrt4 user32 version winhttp)
set(expected_exports DestroyObject DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer
  DllUnregisterServer GetClassNames GetClassObject SetPlatformCapabilities)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
set(imports "")
set(foreign "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: ([^\n]+)" "\\1" name "${line}")
  string(STRIP "${name}" name)
  list(APPEND imports ${name})
  string(TOLOWER "${name}" lower)
  string(REGEX REPLACE "\\.dll$" "" lower "${lower}")
  if(NOT lower IN_LIST system_dlls)
    list(APPEND foreign ${name})
  endif()
endforeach()

# The name table of the export section: the "[   n] Name" lines that follow
# its "[Ordinal/Name Pointer] Table" line.
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")
set(exports "")
set(in_table FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(in_table TRUE)
  elseif(in_table AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" name)
    list(APPEND exports ${name})
  elseif(in_table)
    set(in_table FALSE)
  endif()
endforeach()
list(SORT exports)

list(JOIN imports ", " import_text)
list(JOIN exports ", " export_text)
message(STATUS "${DLL}\n  imports: ${import_text}\n  exports: ${export_text}")
if(foreign)
  message(FATAL_ERROR "${DLL} imports from DLLs that are not the system's: ${foreign}")
endif()
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "${DLL} exports ${export_text}, not the module's entry points")
endif()
