# A type library of its own for the skeleton's test classes.
zendra_idl(${name} ${CMAKE_CURRENT_LIST_DIR}/skeleton_test.idl)
