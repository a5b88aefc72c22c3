# The tests' own type library, compiled by the same IDL compiler.
zendra_idl(${name} ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.idl)
