# A type library of its own for a foreign automation object to describe.
zendra_idl(${name} ${CMAKE_CURRENT_LIST_DIR}/reflection_test.idl)
