# Modules that keep side-by-side assemblies as the component does, in a
# directory of their own where the program's manifests find them. The
# program does not link them: it loads them, or the platform does.
set(assembly_dir ${CMAKE_CURRENT_BINARY_DIR}/activation_assemblies)
foreach(module Widgets Gadgets)
  string(TOLOWER ${module} source)
  add_library(test_assembly_${source} MODULE ${dir}/modules/${source}.cpp)
  set_target_properties(test_assembly_${source} PROPERTIES
    PREFIX "" OUTPUT_NAME ${module} LIBRARY_OUTPUT_DIRECTORY ${assembly_dir})
  target_link_libraries(test_assembly_${source} PRIVATE zplatform)
  add_dependencies(${name} test_assembly_${source})
endforeach()
target_compile_definitions(${name} PRIVATE ZENDRA_ASSEMBLY_DIR="${assembly_dir}")
