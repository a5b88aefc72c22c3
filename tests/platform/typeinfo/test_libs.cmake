# The tests' own type library, compiled by the same IDL compiler.
set(ZENDRA_TEST_LIBS "")
zendra_idl(${name} ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.idl)
