# The check reads the source tree itself.
target_compile_definitions(${name} PRIVATE ZENDRA_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
